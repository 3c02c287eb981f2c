#include "EditorKivHarness.h"

#include "support/FileBytes.h"
#include "vst3/PrivateBank.h"

#include "editor/CKickButtonKiv.h"
#include "editor/CXYPadKiv.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CTextEdit.h"
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <string>

// The product's editor, "Marlix.uidesc" from the built bundle on the real synth, driven the way
// a user works the preset section: load, name and save, and the maintenance text.

#ifndef KORVANE_ART_DIR
#error "KORVANE_ART_DIR must name the folder with the bundle's resources"
#endif

namespace
{
using namespace VSTGUI;
using korvane::test::EditorKivFixture;
using korvane::test::PrivateBank;
namespace Id = QuorControlId;
using Steinberg::Vst::ParamID;

constexpr CPoint kNameField(835, 197);
constexpr CPoint kVectorPadCentre(817, 638);
// The first (-60 dB) and last (0 dB) LEDs of the left output meter.
constexpr CPoint kMeterFloorLed(358, 746);
constexpr CPoint kMeterTopLed(590, 746);

ParamID positionOf(int id)
{
    return findQuorControlById(id)->position;
}

class MarlixEditorTest : public EditorKivFixture
{
protected:
    void SetUp() override
    {
        EditorKivFixture::SetUp();
        editor = makeEditor("Marlix.uidesc");
        editor->setResourceFolder(KORVANE_ART_DIR);
        editor->m_knobMode = synth().m_knobMode;
        ASSERT_EQ(editor->openHeadless(), Steinberg::kResultOk) << editor->getLastError();
        driver = std::make_unique<CFrameDriver>(*editor->getFrame());
    }

    CQuorSynth& synth() { return static_cast<CQuorSynth&>(*host.processor->plugIn()); }

    // The centre, in frame coordinates, of the kick button bound to a control.
    CPoint button(int id) const
    {
        const CView* found = find(editor->getFrame(), static_cast<int32_t>(positionOf(id)));
        EXPECT_NE(found, nullptr) << "no button for control " << id;
        if (!found)
            return {};
        // A view's size is in its parent's coordinates, which its localToFrame takes.
        CPoint centre = found->getViewSize().getCenter();
        return found->localToFrame(centre);
    }

    void typeName(const std::string& name) { ASSERT_TRUE(driver->retype(kNameField, name)); }

    // A click as long as a few blocks, as a hand makes it. Like a host, this one hands each
    // edit it hears to the processor in its next block: that is where a button's file work
    // starts.
    void press(CPoint at)
    {
        handler.clear();
        driver->mouseDown(at);
        processHeardEdits();
        driver->mouseUp(at);
        processHeardEdits();
    }
    void processHeardEdits()
    {
        for (const auto& e : handler.edits())
            if (e.kind == "perform")
                host.changes.add(e.id, {{0, e.value}});
        handler.clear();
        host.process(16);
    }

    // The name of a record as the bank file holds it (the audio thread's saves are written by
    // the bank worker, straight to the file).
    std::string nameOnDisk(int record)
    {
        synth().m_bankWorker.flush();
        const auto bytes =
            korvane::test::recordInFile<CPresetBank::kRecordBytes>(bank.path, record);
        return std::string(bytes.begin(), bytes.begin() + 16);
    }

    std::string nameField() const
    {
        auto* field = dynamic_cast<CTextEdit*>(editor->getFrame()->getViewAt(kNameField, true));
        return field ? field->getText() : std::string("(no field)");
    }

    PrivateBank bank{synth()};

private:
    static const CView* find(const CView* view, int32_t tag)
    {
        if (const auto* kick = dynamic_cast<const CKickButtonKiv*>(view);
            kick && kick->getTag() == tag)
            return kick;
        if (const auto* container = dynamic_cast<const CViewContainer*>(view))
            for (int32_t i = 0; i < container->getNbViews(); ++i)
                if (const CView* found = find(container->getView(i), tag))
                    return found;
        return nullptr;
    }
};

TEST_F(MarlixEditorTest, TheLoadButtonPushesThePresetThenReleasesItself)
{
    const ParamID cutoff = positionOf(Id::m_dFcControl);
    const ParamID load = positionOf(Id::m_loadPR);
    host.processor->setParamNormalized(cutoff, 0.9);
    handler.clear();

    driver->click(button(Id::m_loadPR));
    const auto& edits = handler.edits();
    ASSERT_GE(edits.size(), 4u);
    EXPECT_EQ(edits.front().kind, "begin");
    EXPECT_EQ(edits.front().id, load);
    EXPECT_EQ(edits[1].kind, "perform");
    EXPECT_EQ(edits[1].id, load);
    EXPECT_EQ(edits[1].value, 1.0) << "the press reaches the host";
    // Then the record's controls, the button's own release last of them.
    const auto lastPerform = std::find_if(edits.rbegin(), edits.rend(),
                                          [](const auto& e) { return e.kind == "perform"; });
    ASSERT_NE(lastPerform, edits.rend());
    EXPECT_EQ(lastPerform->id, load);
    EXPECT_EQ(lastPerform->value, 0.0);
    EXPECT_EQ(edits.back().kind, "end");
    bool cutoffPushed = false;
    for (const auto& e : edits)
        cutoffPushed = cutoffPushed || (e.kind == "perform" && e.id == cutoff);
    EXPECT_TRUE(cutoffPushed);
    EXPECT_NE(host.processor->getParamNormalized(cutoff), 0.9) << "the record's cutoff";
    EXPECT_EQ(host.processor->getParamNormalized(load), 0.0);
}

TEST_F(MarlixEditorTest, ANameTypedAndSavedLandsInTheRecord)
{
    host.processor->setParamNormalized(
        positionOf(Id::m_PresetNumber),
        host.processor->plainParamToNormalized(positionOf(Id::m_PresetNumber), 9.0));
    host.process(16);
    driver->advanceTime(50);
    EXPECT_EQ(nameField(), "9 file error");

    typeName("Warm Pad");
    driver->advanceTime(50); // the ping hands the field's text to the audio thread's saves
    press(button(Id::m_savePR));
    EXPECT_EQ(nameOnDisk(9), "Warm Pad        ");
}

TEST_F(MarlixEditorTest, TheMaintenanceTextClearsTheBankAtTheNextPing)
{
    typeName("Keep me");
    driver->advanceTime(50);
    press(button(Id::m_savePR));
    ASSERT_EQ(nameOnDisk(1), "Keep me         ");

    typeName("CLEARBANKS7193");
    driver->advanceTime(50);
    EXPECT_EQ(nameField(), "****");
    EXPECT_EQ(nameOnDisk(1).substr(0, 12), "1 file error");
}

TEST_F(MarlixEditorTest, TheVectorPadFollowsItsParametersWithYUp)
{
    auto* pad = dynamic_cast<CXYPadKiv*>(editor->getFrame()->getViewAt(kVectorPadCentre, true));
    ASSERT_NE(pad, nullptr);
    const struct
    {
        double x, y;          // the joystick parameters
        float shownX, shownY; // the handle, y downward
    } cases[] = {{0.5, 1.0, 0.5f, 0.0f}, {0.5, 0.0, 0.5f, 1.0f}, {0.25, 0.5, 0.25f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        host.processor->setParamNormalized(CPlugIn::kJoystickXId, c.x);
        host.processor->setParamNormalized(CPlugIn::kJoystickYId, c.y);
        float x = 0.0f;
        float y = 0.0f;
        CXYPad::calculateXY(pad->getValue(), x, y);
        EXPECT_NEAR(x, c.shownX, 1e-3);
        EXPECT_NEAR(y, c.shownY, 1e-3);
    }
}

TEST_F(MarlixEditorTest, TheOutputMetersLightWhileANotePlays)
{
    const auto lit = [this](CPoint led)
    {
        driver->advanceTime(50); // the ping that moves the meters
        CImageSurface picture(editor->getFrame()->getWidth(), editor->getFrame()->getHeight());
        editor->getFrame()->drawAll(picture.context());
        return picture.pixel(static_cast<int>(led.x), static_cast<int>(led.y)).green > 150;
    };
    host.process(256);
    EXPECT_FALSE(lit(kMeterFloorLed)) << "silence";

    host.events.noteOn(0, 60, 0.8f);
    for (int block = 0; block < 8; ++block)
        host.process(256);
    EXPECT_TRUE(lit(kMeterFloorLed)) << "the default patch playing";
    EXPECT_FALSE(lit(kMeterTopLed)) << "the default patch stays below 0 dB";

    close();
    EXPECT_FALSE(synth().m_outputLevel.wanted()) << "no editor: nothing measured";
}

} // namespace
