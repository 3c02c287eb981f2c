/*
 * Connects a processor, a recording host and an editor so that a test can act on the editor and
 * read what reached either side. The fixture builds the processor around the plug-in its maker
 * function returns, attaches the recording handler in SetUp, and leaves it to the test to call
 * open(), which creates the editor and a driver on its frame. Edits reported to the host then land
 * in the handler's list, while the relay plug-in logs the messages and control offers it receives.
 * Teardown runs the other way: driver, editor, then handler.
 */
#pragma once

// The framework's editor against the real processor: a host that also records group edits, a
// small plug-in that answers every editor message, and a fixture opening a VST3EditorKiv on a
// test description, headless.

#include "vst3/EditorHarness.h"

#include "editor/VST3EditorKiv.h"
#include "frame/CPlugIn.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane::test
{

// The recording host with group edits ("startGroup 0", "finishGroup 0" among the edits), and
// the controller's value of a parameter at the moment the host hears its performEdit.
class GroupRecordingHandler final : public Steinberg::Vst::IComponentHandler,
                                    public Steinberg::Vst::IComponentHandler2
{
public:
    using ParamID = Steinberg::Vst::ParamID;
    using tresult = Steinberg::tresult;

    explicit GroupRecordingHandler(Steinberg::Vst::EditController& controller)
        : m_controller(controller)
    {
    }

    tresult PLUGIN_API beginEdit(ParamID id) override { return recorder.beginEdit(id); }
    tresult PLUGIN_API performEdit(ParamID id, Steinberg::Vst::ParamValue value) override
    {
        // Read before the edit is forwarded, so entry n belongs to the nth performEdit. It equals
        // the reported value only if the controller was already updated when the host was told.
        valuesAtPerform.push_back(m_controller.getParamNormalized(id));
        return recorder.performEdit(id, value);
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return recorder.endEdit(id); }
    tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        return recorder.restartComponent(flags);
    }
    tresult PLUGIN_API setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API startGroupEdit() override
    {
        // Group marks go into the same list as the single edits, so a test sees their order
        // relative to beginEdit, performEdit and endEdit. The id 0 and value 0.0 are fillers.
        recorder.edits.push_back({"startGroup", 0, 0.0});
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API finishGroupEdit() override
    {
        recorder.edits.push_back({"finishGroup", 0, 0.0});
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // Both bases derive from FUnknown, so a direct cast to it would be ambiguous; the
        // IComponentHandler base answers for it. Each macro returns from the function on a match,
        // so the lines below them run only for other interfaces.
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid,
                        Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler2::iid,
                        Steinberg::Vst::IComponentHandler2)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The fixture holds the handler as a plain member, so references are not counted and a release
    // must not delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::string> kinds() const { return recorder.kinds(); }
    std::vector<HostEdit>& edits() { return recorder.edits; }
    void clear()
    {
        // Both lists are emptied together, or the values would no longer line up with the
        // performEdit entries.
        recorder.edits.clear();
        valuesAtPerform.clear();
    }

    RecordingComponentHandler recorder;
    std::vector<double> valuesAtPerform;

private:
    Steinberg::Vst::EditController& m_controller;
};

// Five controls of range 0..10 whose ids (10 to 14) differ from their list positions. Moving the
// leader makes the plug-in name the other three (and an id it does not have); the silent one
// leaves a node in the list but answers false. It writes down every editor message.
class RelayPlugIn final : public CPlugIn
{
public:
    // A position indexes names and values and, added to kIdBase, gives the control id: kSecond is
    // position 3 and id 13. Code that mixes up ids and positions therefore hits the wrong control
    // or none.
    enum Position : uint32_t
    {
        kLeader,
        kSilent,
        kFirst,
        kSecond,
        kThird,
        kCount
    };
    static constexpr uint32_t kIdBase = 10;
    static constexpr int kUnknownId = 99;

    struct Offer
    {
        int controlId;
        bool loadingState;
        float value;
    };

    RelayPlugIn()
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        m_hasEditor = true;
        buildControls();
    }

    bool buildControls() override
    {
        // The constructor has already built the controls, so a later call must not append the same
        // five again.
        if (m_controls.count() > 0)
            return true;
        const char* names[kCount] = {"Leader", "Silent", "First", "Second", "Third"};
        for (uint32_t position = 0; position < kCount; ++position)
            m_controls.append(
                boundControl(kIdBase + position, names[position], &values[position], 0.0f, 10.0f));
        finishControls();
        return true;
    }

    bool collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState,
                               float value) override
    {
        // Logged before any decision, so offers answered with false are counted too.
        offers.push_back({controlId, loadingState, value});
        if (controlId == static_cast<int>(kIdBase + kSilent))
        {
            *list = new ControlUpdate{static_cast<int>(kIdBase + kFirst), 1.0f, nullptr};
            // The node is already in the list here, so a test can tell whether the caller goes by
            // the answer or by the list, and whether it still releases the node.
            return false;
        }
        if (controlId != static_cast<int>(kIdBase + kLeader))
            return false;
        // In list order: 5 → 0.5, skipped, 2.5 → 0.25, 10 → 1.
        ControlUpdate* third =
            new ControlUpdate{static_cast<int>(kIdBase + kThird), 10.0f, nullptr};
        // Built from the tail, as each node needs the pointer to its successor. The caller walks
        // ids 12, 99, 13, 14, so the unknown id sits in the middle and must not stop the two after
        // it.
        ControlUpdate* second = new ControlUpdate{static_cast<int>(kIdBase + kSecond), 2.5f, third};
        ControlUpdate* unknown = new ControlUpdate{kUnknownId, 1.0f, second};
        *list = new ControlUpdate{static_cast<int>(kIdBase + kFirst), 5.0f, unknown};
        return true;
    }

    void releaseControlUpdates(ControlUpdate** list) override
    {
        // Counted here and then left to the base class, so a test can compare the number of
        // releases with the number of offers.
        ++releases;
        CPlugIn::releaseControlUpdates(list);
    }

    void* onEditorMessage(EditorMessage* msg) override
    {
        codes.push_back(msg->code);
        switch (msg->code)
        {
        case customEditorQuery:
            msg->customViewWanted = wantsCustomView;
            break;
        case customEditorOpen:
            // Copied before width and height are filled in, so it keeps the message as the editor
            // sent it, also when the open is refused.
            opening = *msg;
            if (!acceptsOpen)
                return nullptr;
            msg->width = openWidth;
            msg->height = openHeight;
            // An accepted open is the one message answered with a non-null pointer.
            return this;
        case customEditorClose:
            closing = *msg;
            break;
        case parameterChanged:
            changedIds.push_back(msg->parameterId);
            changedValues.push_back(msg->value);
            break;
        default:
            break;
        }
        return nullptr;
    }

    int count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : codes)
            n += c == code ? 1 : 0;
        return n;
    }

    float values[kCount] = {};
    std::vector<Offer> offers;
    int releases = 0;
    std::vector<uint32_t> codes;
    bool wantsCustomView = false;
    bool acceptsOpen = true;
    int32_t openWidth = 320;
    int32_t openHeight = 200;
    EditorMessage opening;
    EditorMessage closing;
    std::vector<int32_t> changedIds;
    std::vector<double> changedValues;
};

inline CPlugIn* makeRelayPlugIn()
{
    return new RelayPlugIn;
}

// A processor with a group-recording host and, once open() is called, a VST3EditorKiv on a
// test description bound to its plug-in.
class EditorKivFixture : public ::testing::Test
{
protected:
    explicit EditorKivFixture(CPlugIn* (*makePlugIn)() = &makeQuorSynth) : host(makePlugIn) {}

    void SetUp() override { host.processor->setComponentHandler(&handler); }
    // The handler member is destroyed before the host, so the processor has to let go of it here.
    // The editor is closed and dropped first, while the handler is still attached.
    void TearDown() override
    {
        close();
        editor = nullptr;
        host.processor->setComponentHandler(nullptr);
    }

    // Returns an editor that is set up but not yet open, so a test can still change it. The smart
    // pointer takes over the reference that new created.
    Steinberg::IPtr<VST3EditorKiv> makeEditor(const std::string& file,
                                              const std::string& templateName = "Editor")
    {
        auto made = Steinberg::owned(new VST3EditorKiv(host.processor, templateName, file));
        made->setResourceFolder(KORVANE_UIDESC_DIR);
        made->setPlugIn(host.processor->plugIn());
        return made;
    }
    // A failed assertion returns from this function only: the driver stays null and the calling
    // test runs on unless it checks for the failure.
    void open(const std::string& file, int knobMode = 3)
    {
        editor = makeEditor(file);
        editor->m_knobMode = knobMode;
        ASSERT_EQ(editor->openHeadless(), Steinberg::kResultOk) << editor->getLastError();
        driver = std::make_unique<VSTGUI::CFrameDriver>(*editor->getFrame());
    }
    void close()
    {
        // The driver was built on the editor's frame, so it goes before the editor is closed. A
        // test may call close() itself, as TearDown's second call finds no driver and checks
        // isOpen() first.
        driver.reset();
        if (editor && editor->isOpen())
            editor->removed();
    }

    // The front-most view at a point of the frame, as a control class.
    template <typename View>
    View* viewAt(VSTGUI::CPoint where) const
    {
        // Null when the view there is of another class; the editor must be open.
        return dynamic_cast<View*>(editor->getFrame()->getViewAt(where, true));
    }

    // Declared before the handler, whose initializer dereferences host.processor.
    ProcessorHost host;
    GroupRecordingHandler handler{*host.processor};
    Steinberg::IPtr<VST3EditorKiv> editor;
    std::unique_ptr<VSTGUI::CFrameDriver> driver;
};

// The same with the relay plug-in.
class RelayEditorFixture : public EditorKivFixture
{
protected:
    RelayEditorFixture() : EditorKivFixture(&makeRelayPlugIn) {}
    // The cast holds because this fixture's constructor fixes the maker to makeRelayPlugIn.
    RelayPlugIn& plugIn() { return static_cast<RelayPlugIn&>(*host.processor->plugIn()); }
};

} // namespace korvane::test
