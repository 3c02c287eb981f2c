/*
 * Runs createFrameworkCustomView on hand-made nodes and checks which view comes back, or which
 * request reaches the plug-in instead. The fixture joins a processor hosting FactoryPlugIn, a
 * parsed description with colours and control tags, and an editor that acts as listener and image
 * source. Names the factory knows turn into buttons, pads, units views or meters; other names
 * travel as a customViewRequest, which the plug-in copies so that the test can read it after the
 * call. The last test opens a real editor on a description written to disk, where parameter
 * changes have to reach the views.
 */
#include "editor/CustomViewFactory.h"

#include "editor/CKickButtonKiv.h"
#include "editor/CTextEditKiv.h"
#include "editor/CTextLabelKiv.h"
#include "editor/CVuMeterKiv.h"
#include "editor/CXYPadKiv.h"
#include "vst3/EditorHarness.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/UIAttributes.h"
#include "platform/vstgui/UIDescription.h"
#include "platform/vstgui/VST3Editor.h"
#include "platform/vstgui/VST3EditorDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#ifndef KORVANE_UIDESC_DIR
// A relative fallback that is resolved from the working directory, so a build that runs the tests
// from elsewhere has to define the macro itself.
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

namespace
{
using namespace VSTGUI;
using korvane::test::ProcessorHost;

// A plug-in with a units control, an output meter and a meter-less control, which writes down
// the custom view requests it gets and answers them with the view it is given.
class FactoryPlugIn final : public CPlugIn
{
public:
    // These follow the order of the append() calls in buildControls(). The description's control
    // tags 0, 1 and 2 are these positions, not the ids 1, 2 and 3 of the specs, so reordering the
    // controls means changing the tags too.
    enum Position : int32_t
    {
        kCutoff,
        kOutMeter,
        kLedLevel,
    };

    FactoryPlugIn() { buildControls(); }

    // The constructor has filled the list already, so a later call from the host finds controls
    // and leaves them alone; appending again would double them.
    bool buildControls() override
    {
        if (m_controls.count() > 0)
            return true;
        CControlSpec cutoff;
        cutoff.id = 1;
        cutoff.dataType = dataFloat;
        cutoff.floatTarget = &m_cutoff;
        cutoff.displayName = "Cutoff";
        // The blanks and the tab are deliberate: the units views are expected to show a bare "dB".
        cutoff.units = "  dB \t";
        m_controls.append(cutoff);
        CControlSpec meter;
        meter.kind = kindMeter;
        meter.id = 2;
        // This source sets the meter apart from LedLevel, which has a float target instead; the
        // ballistics test relies on the difference.
        meter.meterSource = &m_level;
        meter.displayName = "OutMeter";
        m_controls.append(meter);
        CControlSpec led;
        led.id = 3;
        led.dataType = dataFloat;
        led.floatTarget = &m_ledLevel;
        led.displayName = "LedLevel";
        m_controls.append(led);
        finishControls();
        return true;
    }

    // Copies the texts and colours while the call lasts, because the pointers kept in seen dangle
    // afterwards. Messages with another code return null and are not counted in requests.
    void* onEditorMessage(EditorMessage* message) override
    {
        if (message->code != customViewRequest)
            return nullptr;
        seen = *message;
        viewName = message->viewName;
        bitmapName = message->bitmapName;
        handleBitmapName = message->handleBitmapName;
        offBitmapName = message->offBitmapName;
        orientation = message->orientation;
        backColor = colour(message->backColor);
        frameColor = colour(message->frameColor);
        fontColor = colour(message->fontColor);
        ++requests;
        // Handing the view over clears answer, so a second request gets null rather than a view
        // that already has an owner.
        return std::exchange(answer, nullptr);
    }

    // Keeps a null colour apart from a white one: an absent attribute arrives as null, an
    // unresolved colour name as white.
    static std::optional<CColor> colour(const CColor* c)
    {
        return c ? std::optional<CColor>(*c) : std::nullopt;
    }

    int requests = 0;
    CView* answer = nullptr; // handed over at the next request
    EditorMessage seen;      // its pointers are not valid after the call
    std::string viewName, bitmapName, handleBitmapName, offBitmapName, orientation;
    std::optional<CColor> backColor, frameColor, fontColor;

private:
    // The control specs hold the addresses of these floats, so they have to live as long as the
    // controls do.
    float m_cutoff = 0.0f;
    float m_level = 0.0f;
    float m_ledLevel = 0.0f;
};

CPlugIn* makeFactoryPlugIn()
{
    return new FactoryPlugIn;
}

// Views are reference counted, so a ViewPtr gives back its one reference with forget() where a
// plain delete would bypass the count.
struct Forget
{
    void operator()(CView* view) const
    {
        if (view)
            view->forget();
    }
};
using ViewPtr = std::unique_ptr<CView, Forget>;

// The colour expected where a node's colour is absent or cannot be resolved.
const CColor kWhite(255, 255, 255, 255);
// The description's "accent", #FF8000: FF is 255, 80 is 128 and 00 is 0.
const CColor kAccent(255, 128, 0);

// Gives each test a fresh plug-in, description and editor, so request counts start at zero. The
// editor is never opened here; it serves as the listener and as the holder of the resource folder.
class CustomViewFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Far" is tag 300, well past the plug-in's three controls, so the name resolves to a
        // number that has no descriptor behind it.
        ASSERT_TRUE(description.parseString(R"(<vstgui-ui-description version="1">
          <colors><color name="accent" rgb="#FF8000"/></colors>
          <control-tags>
            <control-tag name="Cutoff" tag="0"/>
            <control-tag name="OutMeter" tag="1"/>
            <control-tag name="LedLevel" tag="2"/>
            <control-tag name="Far" tag="300"/>
          </control-tags>
        </vstgui-ui-description>)"))
            << description.lastError();
        editor->setResourceFolder(KORVANE_UIDESC_DIR);
    }

    // Calls the factory with a node made of the given attributes. A null onEditor means the
    // fixture's editor, so a call without any editor has to go to createFrameworkCustomView
    // directly.
    ViewPtr make(std::string_view name,
                 std::initializer_list<std::pair<const char*, const char*>> attributes,
                 VST3Editor* onEditor = nullptr)
    {
        UIAttributes node;
        for (const auto& [key, value] : attributes)
            node.setAttribute(key, value);
        return ViewPtr(createFrameworkCustomView(*host.processor, name, node, description,
                                                 onEditor ? onEditor : editor.get()));
    }
    template <typename View>
    static View* as(const ViewPtr& view)
    {
        // Gives null both for a missing view and for one of another class, so a single ASSERT_NE
        // in the test covers both.
        return dynamic_cast<View*>(view.get());
    }
    // The cast holds because host was built with makeFactoryPlugIn, which creates nothing else.
    FactoryPlugIn& plugIn() { return *static_cast<FactoryPlugIn*>(host.processor->plugIn()); }
    IControlListener* editorListener() { return editor.get(); }

    // The order of these members matters: the editor is built from host.processor, so host has to
    // come first, and it is destroyed last.
    ProcessorHost host{&makeFactoryPlugIn};
    UIDescription description;
    Steinberg::IPtr<VST3Editor> editor =
        Steinberg::owned(new VST3Editor(host.processor, "Editor", "bound.uidesc"));
};

TEST_F(CustomViewFactoryTest, KickButtonNamesMakeTheSameButtonInTheirModes)
{
    // The suffix picks the moment of the kick: U is release, D is press and DU is both. A name
    // without a suffix behaves like U.
    const std::pair<const char*, int> cases[] = {
        {"MarlixKickButton", CKickButtonKiv::kickOnRelease},
        {"MarlixKickButtonU", CKickButtonKiv::kickOnRelease},
        {"MarlixKickButtonDU", CKickButtonKiv::kickOnPressAndRelease},
        {"MarlixKickButtonD", CKickButtonKiv::kickOnPress},
    };
    for (const auto& [name, mode] : cases)
    {
        SCOPED_TRACE(name);
        const ViewPtr view = make(name, {{"size", "40,20"},
                                         {"origin", "5,6"},
                                         {"bitmap", "bitmaps/halves"},
                                         {"control-tag", "Cutoff"},
                                         {"background-offset", "0,0"}});
        auto* button = as<CKickButtonKiv>(view);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_kickMode, mode);
        EXPECT_EQ(button->getTag(), 0);
        EXPECT_EQ(button->getListener(), editorListener());
        // Origin 5,6 plus size 40,20 puts the right edge at 45 and the bottom at 26.
        EXPECT_EQ(button->getViewSize(), CRect(5, 6, 45, 26));
    }
    // A known name is built by the factory alone, and the plug-in is not asked.
    EXPECT_EQ(plugIn().requests, 0);
}

TEST_F(CustomViewFactoryTest, PairsAreBaseTenIntegersSplitAtTheFirstComma)
{
    struct Case
    {
        const char* size;
        const char* origin;
        CRect rect;
    };
    // Each number is read up to the first character that does not fit, and blanks before it are
    // skipped. "7.9,3x" gives 7 and 3; "-2,1,9" splits into "-2" and "1,9" and gives -2 and 1. The
    // rectangle then runs from -2,1 to -2 + 7 = 5 and 1 + 3 = 4.
    const Case cases[] = {
        {"50", "10,20", CRect(10, 20, 10, 20)}, // no comma: 0, 0
        {"30, 40", " 5,6", CRect(5, 6, 35, 46)},
        {"7.9,3x", "-2,1,9", CRect(-2, 1, 5, 4)},
        {"", "", CRect()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.size << " / " << c.origin);
        const ViewPtr view = make("TrackPad", {{"size", c.size}, {"origin", c.origin}});
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewSize(), c.rect);
    }
}

TEST_F(CustomViewFactoryTest, PadsTakeColoursWidthsAndOnlyTheExactFlagTrue)
{
    struct Case
    {
        const char* name;
        const char* roundRect;
        const char* noFrame;
        const char* backColour;
        int32_t style;
        CColor back;
    };
    // A flag counts when its text is exactly "true": "TRUE", "True" and "yes" leave the style bit
    // clear. So the first case has the round rectangle alone and the second has no frame alone.
    // "#102030" is read as hex pairs, 16, 32 and 48, and a name the description lacks ends up
    // white.
    const Case cases[] = {
        {"TrackPad", "true", "TRUE", "accent", kRoundRectStyle, kAccent},
        {"Joystick", "yes", "true", "#102030", kNoFrame, CColor(16, 32, 48)},
        {"TrackPad", "", "True", "no such colour", 0, kWhite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.noFrame);
        const ViewPtr view = make(c.name, {{"size", "100,100"},
                                           {"origin", "0,0"},
                                           {"back-color", c.backColour},
                                           {"frame-color", "accent"},
                                           {"frame-width", "3"},
                                           {"round-rect-radius", "16"},
                                           {"style-round-rect", c.roundRect},
                                           {"style-no-frame", c.noFrame}});
        auto* pad = as<CXYPadKiv>(view);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->m_isJoystick, std::string(c.name) == "Joystick");
        EXPECT_EQ(pad->getStyle(), c.style);
        EXPECT_EQ(pad->getBackColor(), c.back);
        EXPECT_EQ(pad->getFrameColor(), kAccent);
        EXPECT_EQ(pad->getFontColor(), kWhite) << "absent: opaque white";
        EXPECT_EQ(pad->getFrameWidth(), 3);
        EXPECT_EQ(pad->getRoundRectRadius(), 16);
        EXPECT_EQ(pad->getListener(), nullptr) << "its sub-controller binds it";
    }
}

TEST_F(CustomViewFactoryTest, UnitsViewsShowTheDescriptorsUnitsTrimmed)
{
    const ViewPtr label =
        make("UnitsLabel",
             {{"size", "60,16"}, {"origin", "0,0"}, {"title", "Level"}, {"control-tag", "Cutoff"}});
    auto* labelKiv = as<CTextLabelKiv>(label);
    ASSERT_NE(labelKiv, nullptr);
    // The title given at construction shows as it is; the units join with the next setText().
    EXPECT_EQ(labelKiv->getText(), "Level");
    labelKiv->setText("-6.00");
    EXPECT_EQ(labelKiv->getText(), "-6.00 dB");

    const ViewPtr edit = make("UnitsEdit", {{"size", "60,16"},
                                            {"origin", "0,0"},
                                            {"title", "x"},
                                            {"bitmap", "bitmaps/halves"},
                                            {"control-tag", "Cutoff"}});
    auto* editKiv = as<CTextEditKiv>(edit);
    ASSERT_NE(editKiv, nullptr);
    EXPECT_EQ(editKiv->m_units, "dB");
    EXPECT_EQ(editKiv->getTag(), 0);
    EXPECT_EQ(editKiv->getListener(), editorListener());
    EXPECT_TRUE(editKiv->getBackground().isLoaded());

    // Without a descriptor there are no units to show, so no label is made. "Far" gets as far as
    // 300 and fails there, since the controls end at position 2.
    for (const char* tag : {"Far", "", "-5"})
    {
        SCOPED_TRACE(tag);
        EXPECT_EQ(make("UnitsLabel", {{"control-tag", tag}}), nullptr) << "no descriptor there";
    }
}

TEST_F(CustomViewFactoryTest, MeterNamesGiveTheirKindDirectionAndFilmStrip)
{
    struct Case
    {
        const char* name;
        bool analog;
        bool inverted;
        double frameHeight, zeroFrame;
    };
    // An analog name carries its film strip: the digits after H are the frame height and those
    // after Z the zero frame, so H30_Z10 gives 30 and 10. An analog name without them gets 0 and
    // 0, while the plain meters have 65 and 52.
    const Case cases[] = {
        {"AnalogMeterView_H65_Z52", true, false, 65, 52},
        {"InvertedAnalogMeterView_H30_Z10", true, true, 30, 10},
        {"AnalogMeterViewX", true, false, 0, 0},
        {"MeterView", false, false, 65, 52},
        {"InvertedMeterView", false, true, 65, 52},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The off-bitmap attribute is present but names a picture that does not load. That is
        // enough for a meter to be made, with an empty off bitmap; a node without the attribute
        // gets none.
        const ViewPtr view = make(c.name, {{"size", "10,100"},
                                           {"origin", "0,0"},
                                           {"bitmap", "bitmaps/halves"},
                                           {"off-bitmap", "bitmaps/absent"},
                                           {"num-led", "80"}});
        auto* meter = as<CVuMeterKiv>(view);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->m_analog, c.analog);
        EXPECT_EQ(meter->m_inverted, c.inverted);
        EXPECT_EQ(meter->m_frameHeight, c.frameHeight);
        EXPECT_EQ(meter->m_zeroFrame, c.zeroFrame);
        // num-led serves twice, as the number of frames in the film strip and as the number of
        // LEDs.
        EXPECT_EQ(meter->m_frameCount, 80);
        EXPECT_EQ(meter->getNbLed(), 80);
        EXPECT_EQ(meter->getOrientation(), kVertical);
        EXPECT_TRUE(meter->getOnBitmap().isLoaded());
        EXPECT_FALSE(meter->getOffBitmap().isLoaded());
        EXPECT_EQ(meter->getTag(), -1) << "the node's class gives the tag";
    }
    EXPECT_EQ(plugIn().requests, 0);
}

TEST_F(CustomViewFactoryTest, AMeterMissingARequiredAttributeBecomesARequest)
{
    for (const char* name : {"AnalogMeterView_H65_Z52", "MeterView"})
    {
        SCOPED_TRACE(name);
        // The node has everything but off-bitmap. The factory then treats the known name like an
        // unknown one and asks the plug-in, whose answer is null here.
        const ViewPtr view =
            make(name, {{"size", "10,100"}, {"origin", "0,0"}, {"bitmap", "b"}, {"num-led", "8"}});
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(plugIn().viewName, name);
    }
    // One request for each of the two names; the count runs on because both use the same plug-in.
    EXPECT_EQ(plugIn().requests, 2);
}

// With ballistics a level falls slowly between redraws; without, the meter follows at once.
TEST_F(CustomViewFactoryTest, MetersTakeTheBallisticsOfTheDescriptorNamedByTheirTag)
{
    struct Case
    {
        const char* name;
        const char* tag;
        bool ballistics;
    };
    // A plain meter takes ballistics from whichever descriptor its tag finds, even LedLevel. An
    // analog meter also wants that descriptor to have a meter source, so LedLevel gives it none.
    // The trailing blank in "Cutoff " matters: tag names are compared untrimmed, so no descriptor
    // is found.
    const Case cases[] = {
        {"MeterView", "LedLevel", true},
        {"MeterView", "OutMeter", true},
        {"AnalogMeterView_H65_Z52", "OutMeter", true},
        {"AnalogMeterView_H65_Z52", "LedLevel", false}, // no meter source
        {"MeterView", "Cutoff ", false},
        {"MeterView", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.name << " '" << c.tag << "'");
        const ViewPtr view = make(c.name, {{"size", "10,100"},
                                           {"origin", "0,0"},
                                           {"bitmap", "bitmaps/halves"},
                                           {"off-bitmap", "bitmaps/halves"},
                                           {"num-led", "10"},
                                           {"control-tag", c.tag}});
        auto* meter = as<CVuMeterKiv>(view);
        ASSERT_NE(meter, nullptr);
        // A full level, then silence: with the descriptor's 500 ms release the level lingers.
        meter->m_detector.detect(1.0f);
        const float after = meter->m_detector.detect(0.0f);
        if (c.ballistics)
            EXPECT_GT(after, 0.5f);
        else
            EXPECT_EQ(after, 0.0f);
    }
}

TEST_F(CustomViewFactoryTest, OtherNamesReachThePlugInAsACustomViewRequest)
{
    auto* answer = new CView(CRect(0, 0, 1, 1));
    plugIn().answer = answer;
    // The processor keeps one message record and uses it for each request. Stale values are put in
    // first, to show that a new request clears them; editorView just needs some non-null pointer,
    // and the record's own address will do.
    EditorMessage& record = host.processor->editorMessage();
    record.editorView = &record;
    record.width = 5;
    const ViewPtr view = make("TextEdit2", {{"size", "120,18"},
                                            {"origin", "10,300"},
                                            {"control-tag", "OutMeter"},
                                            {"background-offset", "3,4"},
                                            {"bitmap", "field"},
                                            {"handle-bitmap", "knob"},
                                            {"off-bitmap", "dark"},
                                            {"orientation", "horizontal"},
                                            {"back-color", "accent"},
                                            {"frame-color", "no such colour"},
                                            {"frame-width", "2"},
                                            {"round-rect-radius", "6"},
                                            {"height-of-one-image", "18"},
                                            {"sub-pixmaps", "x"},
                                            {"style-round-rect", "true"},
                                            {"style-no-frame", "TRUE"}});
    // The answer comes back as the same object, and view now owns its reference.
    EXPECT_EQ(view.get(), answer) << "the plug-in's view is the answer";
    const FactoryPlugIn& p = plugIn();
    ASSERT_EQ(p.requests, 1);
    EXPECT_EQ(p.seen.code, customViewRequest);
    EXPECT_EQ(p.viewName, "TextEdit2");
    EXPECT_EQ(p.seen.tag, 1);
    EXPECT_EQ(p.seen.listener, editorListener());
    // Origin 10,300 and size 120,18 are turned into edges: right is 10 + 120 = 130 and bottom is
    // 300 + 18 = 318.
    EXPECT_EQ(p.seen.left, 10);
    EXPECT_EQ(p.seen.top, 300);
    EXPECT_EQ(p.seen.right, 130);
    EXPECT_EQ(p.seen.bottom, 318);
    EXPECT_EQ(p.seen.offsetX, 3);
    EXPECT_EQ(p.seen.offsetY, 4);
    // The node names bitmaps without an extension, and the request carries them with ".png" added.
    EXPECT_EQ(p.bitmapName, "field.png");
    EXPECT_EQ(p.handleBitmapName, "knob.png");
    EXPECT_EQ(p.offBitmapName, "") << "only without a handle bitmap";
    EXPECT_EQ(p.orientation, "horizontal");
    EXPECT_EQ(p.backColor, kAccent);
    // A plug-in can tell the two cases apart: a colour that was named but not found arrives as
    // white, one that was not named arrives as a null pointer.
    EXPECT_EQ(p.frameColor, kWhite) << "unresolved";
    EXPECT_EQ(p.fontColor, std::nullopt) << "absent";
    EXPECT_EQ(p.seen.frameWidth, 2);
    EXPECT_EQ(p.seen.roundRectRadius, 6);
    EXPECT_EQ(p.seen.heightOfOneImage, 18);
    // "x" holds no digits and so counts as 0.
    EXPECT_EQ(p.seen.subPixmaps, 0);
    EXPECT_TRUE(p.seen.roundRect);
    EXPECT_FALSE(p.seen.noFrame);
    EXPECT_EQ(std::string(p.seen.auxText), "");
    // From here on the checks are for fields no attribute sets; editorView and width held stale
    // values before the call and must be empty again.
    EXPECT_EQ(p.seen.editorView, nullptr);
    EXPECT_EQ(p.seen.parentWindow, nullptr);
    EXPECT_EQ(p.seen.bundleRef, nullptr);
    EXPECT_FALSE(p.seen.customViewWanted);
    EXPECT_EQ(p.seen.width, 0);
    // The record outlives the call; its texts and colours must not point at what died.
    EXPECT_EQ(std::string(record.viewName), "");
    EXPECT_EQ(record.backColor, nullptr);
}

TEST_F(CustomViewFactoryTest, ARequestWithoutTagOrEditorKeepsTheEarlierTagAndHasNoListener)
{
    // The tag is the exception to the clearing of the record: a node that names no tag leaves the
    // earlier number standing, so a plug-in may see the tag of a previous request.
    host.processor->editorMessage().tag = 77;
    const ViewPtr view = make("Badge", {{"off-bitmap", "dark"}, {"control-tag", ""}});
    EXPECT_EQ(view, nullptr);
    const FactoryPlugIn& p = plugIn();
    EXPECT_EQ(p.seen.tag, 77);
    EXPECT_EQ(p.seen.listener, nullptr);
    // With no handle bitmap on the node, the off bitmap is passed on, extension included.
    EXPECT_EQ(p.offBitmapName, "dark.png");
    EXPECT_EQ(p.bitmapName, "");
    EXPECT_EQ(p.seen.right, 0) << "absent size and origin count as 0,0";

    UIAttributes tagged;
    tagged.setAttribute("control-tag", "Cutoff");
    // make() would put the fixture's editor in place of null, so the factory is called directly.
    const ViewPtr withoutEditor(
        createFrameworkCustomView(*host.processor, "Badge", tagged, description, nullptr));
    EXPECT_EQ(plugIn().seen.tag, 0);
    EXPECT_EQ(plugIn().seen.listener, nullptr) << "no editor, no listener";
}

TEST_F(CustomViewFactoryTest, AnEmptyNameMakesNothingAndAsksNobody)
{
    EXPECT_EQ(make("", {{"size", "10,10"}}), nullptr);
    EXPECT_EQ(plugIn().requests, 0);
}

// Builds the framework's custom views for an editor, as the processor's delegate does.
class FactoryDelegate final : public VST3EditorDelegate
{
public:
    // Keeps a reference, so the processor has to outlive the delegate.
    explicit FactoryDelegate(Deva2DEV3::Processor& processor) : m_processor(processor) {}
    CView* createCustomView(std::string_view name, const UIAttributes& attributes,
                            const UIDescription& description, VST3Editor* editor) override
    {
        return createFrameworkCustomView(m_processor, name, attributes, description, editor);
    }

private:
    Deva2DEV3::Processor& m_processor;
};

// 10 by 80 is the size of the meter in the panel description.
void writePicture(const std::filesystem::path& path, const CColor& colour)
{
    CImageSurface surface(10, 80);
    surface.clear(colour);
    ASSERT_TRUE(surface.writePNG(path.string()));
}

// The factory gives meters and units labels no tag: the class named beside the custom view
// name binds them to their parameters in an open editor.
TEST_F(CustomViewFactoryTest, TheNodesClassBindsMetersAndUnitsLabelsInAnOpenEditor)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "panel";
    std::filesystem::create_directories(folder);
    writePicture(folder / "on.png", CColor(40, 230, 90));
    writePicture(folder / "off.png", CColor(90, 20, 20));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the editor reads the file.
    std::ofstream(folder / "panel.uidesc") << R"(<vstgui-ui-description version="1">
      <control-tags>
        <control-tag name="Cutoff" tag="0"/>
        <control-tag name="OutMeter" tag="1"/>
      </control-tags>
      <template name="Editor" size="200, 100">
        <view class="CTextLabel" custom-view-name="UnitsLabel" origin="10, 10" size="80, 16"
              title="x" control-tag="Cutoff"/>
        <view class="CVuMeter" custom-view-name="MeterView" origin="100, 10" size="10, 80"
              bitmap="on" off-bitmap="off" num-led="8" control-tag="OutMeter"/>
      </template>
    </vstgui-ui-description>)";
    FactoryDelegate delegate(*host.processor);
    const auto panel = Steinberg::owned(new VST3Editor(host.processor, "Editor", "panel.uidesc"));
    panel->setResourceFolder(folder.string());
    // The views are built while the editor opens, so the delegate has to be in place before
    // openHeadless(); set later, it would not be asked for the custom views.
    panel->setDelegate(&delegate);
    ASSERT_EQ(panel->openHeadless(), Steinberg::kResultOk) << panel->getLastError();

    // The frame's first view is the template's container, and its children stand in the order of
    // the description: label first, meter second. These pointers are borrowed from the open editor
    // and are not forgotten here.
    auto* root = dynamic_cast<CViewContainer*>(panel->getFrame()->getView(0));
    ASSERT_NE(root, nullptr);
    auto* label = dynamic_cast<CTextLabelKiv*>(root->getView(0));
    auto* meter = dynamic_cast<CVuMeterKiv*>(root->getView(1));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(label->getTag(), 0);
    EXPECT_EQ(meter->getTag(), 1);
    // Parameter numbers here are the control tags, 0 for the label and 1 for the meter. Both views
    // can follow the change only if the tag from their node has reached them.
    host.processor->setParamNormalized(0, 0.25);
    host.processor->setParamNormalized(1, 0.75);
    // The expected text is built from the parameter's own display text, so the check covers the
    // added units and not the number format.
    EXPECT_EQ(label->getText(), korvane::test::parameterText(*host.processor, 0, 0.25) + " dB");
    EXPECT_FLOAT_EQ(meter->getValueNormalized(), 0.75f);
    // Closes what openHeadless() opened while the delegate and the processor are still alive.
    panel->removed();
}

} // namespace
