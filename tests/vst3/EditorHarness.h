#pragma once

// The editor against the real processor: a component handler that writes down the host edits,
// and a fixture that opens a VST3Editor on the test description, headless.

#include "ProcessorHost.h"

#include "platform/vst3/Utf16.h"
#include "platform/vst3/host/OwnInterface.h"
#include "platform/vstgui/CFrameDriver.h"
#include "platform/vstgui/VST3Editor.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#ifndef KORVANE_UIDESC_DIR
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

namespace korvane::test
{

// Parameter ids the test description binds.
constexpr Steinberg::Vst::ParamID kCutoffId = 25;
constexpr Steinberg::Vst::ParamID kWaveformId = 0;
constexpr Steinberg::Vst::ParamID kVolumeId = 42;

struct HostEdit
{
    std::string kind; // "begin", "perform" or "end"
    Steinberg::Vst::ParamID id;
    double value;
};

class RecordingComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        edits.push_back({"begin", id, 0.0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        edits.push_back({"perform", id, value});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        edits.push_back({"end", id, 0.0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return korvane::vst3host::queryOwnInterface<Steinberg::Vst::IComponentHandler>(this, iid,
                                                                                       obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The kinds in order, as "begin 25" and the like.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const HostEdit& e : edits)
            out.push_back(e.kind + " " + std::to_string(e.id));
        return out;
    }

    std::vector<HostEdit> edits;
};

// The processor's own text for a value.
inline std::string parameterText(Steinberg::Vst::IEditController& controller,
                                 Steinberg::Vst::ParamID id, double normalized)
{
    Steinberg::Vst::String128 text{};
    controller.getParamStringByValue(id, normalized, text);
    return Steinberg::Vst::toUtf8(text, std::size(text));
}

// A processor with a recording host and an editor on the test description, open.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.processor->setComponentHandler(&handler);
        editor = makeEditor("Editor");
        ASSERT_EQ(editor->openHeadless(), Steinberg::kResultOk) << editor->getLastError();
        driver = std::make_unique<VSTGUI::CFrameDriver>(*editor->getFrame());
    }
    void TearDown() override
    {
        driver.reset();
        if (editor)
            editor->removed();
        editor = nullptr;
        host.processor->setComponentHandler(nullptr);
    }

    template <typename Editor = VSTGUI::VST3Editor>
    Steinberg::IPtr<Editor> makeEditor(const std::string& templateName)
    {
        auto made = Steinberg::owned(new Editor(host.processor, templateName, "bound.uidesc"));
        made->setResourceFolder(KORVANE_UIDESC_DIR);
        return made;
    }

    // The front-most view at a point of the frame, as a control class.
    template <typename View>
    View* viewAt(VSTGUI::CPoint where) const
    {
        return dynamic_cast<View*>(editor->getFrame()->getViewAt(where, true));
    }

    std::string text(Steinberg::Vst::ParamID id, double normalized) const
    {
        return parameterText(*host.processor, id, normalized);
    }

    ProcessorHost host;
    RecordingComponentHandler handler;
    Steinberg::IPtr<VSTGUI::VST3Editor> editor;
    std::unique_ptr<VSTGUI::CFrameDriver> driver;
};

} // namespace korvane::test
