// The framework's editor on the real processor: knob modes, the timer's ping and redraw, the
// notice after a re-creation, and the update relay of control moves to the plug-in.

#include "EditorKivHarness.h"

#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CXYPad.h"

namespace
{
using namespace korvane::test;
using namespace VSTGUI;
using Steinberg::kResultOk;

// Where relay.uidesc puts its views.
const CPoint kLeaderKnob(30, 30);
const CPoint kSilentKnob(80, 30);
// The index is the parameter's position: entry 0 is the leader knob and entry 1 the silent one, so
// a test can look a knob up by the id it pushed.
const CPoint kKnobs[RelayPlugIn::kCount] = {{30, 30}, {80, 30}, {130, 30}, {180, 30}, {230, 30}};
const CPoint kLeaderEdit(40, 68);

using VST3EditorKivTest = RelayEditorFixture;

// Plug-in modes 0, 1 and 2 fix the knob mode whatever the host says. Mode 3 hands the choice to
// the host: host mode 1 gives relative circular, while 7, which is no VST3 knob mode, ends in
// linear. Any other plug-in number tried here, 4 or -1, is linear too.
TEST_F(VST3EditorKivTest, KnobsTakeThePlugInsModeOrTheHosts)
{
    struct Case
    {
        int plugInMode;
        Steinberg::Vst::KnobMode hostMode;
        CKnobMode expected;
    };
    const Case cases[] = {
        {0, 1, kCircularMode},        {0, 7, kCircularMode}, {1, 1, kRelativCircularMode},
        {1, 7, kRelativCircularMode}, {2, 1, kLinearMode},   {2, 7, kLinearMode},
        {3, 1, kRelativCircularMode}, {3, 7, kLinearMode},   {4, 1, kLinearMode},
        {4, 7, kLinearMode},          {-1, 1, kLinearMode},  {-1, 7, kLinearMode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("plug-in " + std::to_string(c.plugInMode) + ", host " +
                     std::to_string(c.hostMode));
        // Set before the editor opens, so that both settings are in place when the mode is chosen.
        ASSERT_EQ(host.processor->setKnobMode(c.hostMode), Steinberg::kResultTrue);
        open("relay.uidesc", c.plugInMode);
        EXPECT_EQ(editor->getKnobMode(), c.expected);
        EXPECT_EQ(viewAt<CKnob>(kLeaderKnob)->getKnobMode(), c.expected);
        close();
    }
    // The last row leaves 7 as the host's mode. The SDK's EditController keeps that setting in a
    // static, where it would outlive this test's processor.
    host.processor->setKnobMode(Steinberg::Vst::kCircularMode);
}

TEST_F(VST3EditorKivTest, EachTickPingsThePlugInAndRedrawsTheWholeFrame)
{
    open("relay.uidesc");
    EXPECT_EQ(editor->getIdleRate(), 50u);
    EXPECT_EQ(plugIn().codes, (std::vector<uint32_t>{editorOpened}));
    // Empties what opening itself marked for redraw; otherwise the region could not be empty at 49
    // ms and the check would say nothing about the timer.
    editor->getFrame()->takeInvalidRegion();

    driver->advanceTime(49);
    EXPECT_EQ(plugIn().count(editorTimerPing), 0);
    EXPECT_TRUE(editor->getFrame()->getInvalidRegion().isEmpty());
    driver->advanceTime(1);
    EXPECT_EQ(plugIn().codes, (std::vector<uint32_t>{editorOpened, editorTimerPing}));
    EXPECT_EQ(editor->getFrame()->getInvalidRegion().getBounds(), CRect(0, 0, 260, 100));
    // Ticks at 100 and 150 ms, which with the one at 50 ms makes three pings.
    driver->advanceTime(100);
    EXPECT_EQ(plugIn().count(editorTimerPing), 3);
}

TEST_F(VST3EditorKivTest, ARecreatedViewIsAnnouncedOnceAfterTheTick)
{
    open("relay.uidesc");
    // The request alone rebuilds nothing: the codes below show the new view's notice only after
    // the next ping.
    editor->requestRecreateView();
    driver->advanceTime(50);
    // The ping, then the one notice for the new view: a rebuild is no close.
    EXPECT_EQ(plugIn().codes, (std::vector<uint32_t>{editorOpened, editorTimerPing, editorOpened}));
    // A second tick shows that the request was used up: the count stays at two, one from opening
    // and one from the rebuild.
    driver->advanceTime(50);
    close();
    EXPECT_EQ(plugIn().count(editorOpened), 2);
    EXPECT_EQ(plugIn().codes.back(), editorWillClose);
}

TEST_F(VST3EditorKivTest, MovingAControlPushesTheControlsThePlugInNamesAfterItsOwnEdit)
{
    open("relay.uidesc", kLinearMode);
    // 30 points up: a fifth of the range.
    driver->drag({30, 40}, {30, 10}, 1);
    // The pushed controls arrive inside the leader's begin and end, and get no begin or end of
    // their own.
    ASSERT_EQ(handler.kinds(), (std::vector<std::string>{"begin 0", "perform 0", "perform 2",
                                                         "perform 3", "perform 4", "end 0"}));
    const double leader = handler.edits()[1].value;
    EXPECT_NEAR(leader, 0.2, 1e-6);

    // The plug-in heard the leader's own number and plain value, once.
    ASSERT_EQ(plugIn().offers.size(), 1u);
    // The offer carries the control's number, 10, not its parameter position, 0, and the plain
    // value: normalized 0.2 arrives as 2.0.
    EXPECT_EQ(plugIn().offers[0].controlId, 10);
    EXPECT_FALSE(plugIn().offers[0].loadingState);
    EXPECT_NEAR(plugIn().offers[0].value, 2.0f, 1e-4);
    // An accepted offer is released exactly once; a refused one, as the next test shows, not at
    // all.
    EXPECT_EQ(plugIn().releases, 1);

    // The named controls, in list order, the unknown id skipped; each value is the
    // controller's before the host hears it, and the knobs show it.
    const double expected[] = {0.5, 0.25, 1.0};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto position = static_cast<uint32_t>(RelayPlugIn::kFirst + i);
        // The two lists are offset differently: edits holds the begin and the leader's perform
        // first, hence 2 + i, while valuesAtPerform holds performs only, hence 1 + i.
        EXPECT_DOUBLE_EQ(handler.edits()[2 + i].value, expected[i]);
        EXPECT_DOUBLE_EQ(handler.valuesAtPerform[1 + i], expected[i]);
        EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(position), expected[i]);
        EXPECT_FLOAT_EQ(viewAt<CKnob>(kKnobs[position])->getValueNormalized(),
                        static_cast<float>(expected[i]));
    }
}

TEST_F(VST3EditorKivTest, ControlsThePlugInDoesNotAnswerForAreOnlyTheHostsEdits)
{
    struct Case
    {
        const char* name;
        CPoint knob;
        bool withPlugIn;
        std::vector<std::string> kinds;
        size_t offers;
    };
    const Case cases[] = {
        {"answer false, a node left in the list",
         kSilentKnob,
         true,
         {"begin 1", "perform 1", "end 1"},
         1},
        {"editor without a plug-in", kLeaderKnob, false, {"begin 0", "perform 0", "end 0"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        open("relay.uidesc", kLinearMode);
        // Detached only after opening; the fixture still holds the plug-in, so its offers can be
        // counted as zero.
        if (!c.withPlugIn)
            editor->setPlugIn(nullptr);
        handler.clear();
        plugIn().offers.clear();
        // The same 30 points up as the leader's drag in the test before: y runs from 40 to 10 for
        // a knob at 30.
        driver->drag({c.knob.x, c.knob.y + 10}, {c.knob.x, c.knob.y - 20}, 1);
        EXPECT_EQ(handler.kinds(), c.kinds);
        EXPECT_EQ(plugIn().offers.size(), c.offers);
        // Never reset between the rows, so it also shows that the node left behind by the refused
        // offer was not released.
        EXPECT_EQ(plugIn().releases, 0);
        close();
    }
}

// Unlike a drag, a typed value ends its own edit first: the pushed controls follow "end 0". Text
// that cannot be read causes neither an edit nor an offer.
TEST_F(VST3EditorKivTest, ATypedValueIsOfferedToThePlugInOnlyWhenTheControllerReadsIt)
{
    open("relay.uidesc");
    struct Case
    {
        const char* typed;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"abc", {}},
        {"5", {"begin 0", "perform 0", "end 0", "perform 2", "perform 3", "perform 4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        handler.clear();
        plugIn().offers.clear();
        auto* edit = viewAt<CTextEdit>(kLeaderEdit);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(driver->retype(kLeaderEdit, c.typed));
        EXPECT_EQ(handler.kinds(), c.kinds);
        EXPECT_EQ(plugIn().offers.size(), c.kinds.empty() ? 0u : 1u);
        if (!c.kinds.empty())
        {
            // The typed text is a plain value, and the plug-in is offered that 5, not its
            // normalized form.
            EXPECT_NEAR(plugIn().offers[0].value, 5.0f, 1e-4);
        }
        // Refused or read, the field shows the parameter's own text.
        EXPECT_EQ(edit->getText(),
                  parameterText(*host.processor, 0, host.processor->getParamNormalized(0)));
    }
}

// The product's synth on the pad description.
using VST3EditorKivSynthTest = EditorKivFixture;

constexpr Steinberg::Vst::ParamID kJoystickY = 32774;
const CPoint kCutoffKnob(260, 110);
const CPoint kVectorPad(60, 60);

TEST_F(VST3EditorKivSynthTest, AStateRestoredWhileOpenMovesTheControls)
{
    open("pads.uidesc");
    ASSERT_EQ(host.processor->setParamNormalized(kCutoffId, 0.25), kResultOk);
    ASSERT_EQ(host.processor->setParamNormalized(kJoystickY, 0.8), kResultOk);
    // Captured with cutoff 0.25 and joystick 0.8; both are then moved away, so finding them again
    // can only come from the restore.
    const std::vector<unsigned char> saved = host.state();
    host.processor->setParamNormalized(kCutoffId, 0.9);
    host.processor->setParamNormalized(kJoystickY, 0.1);
    // Both views are fetched before the restore and read after it: the open editor's own controls
    // must move, without a rebuild.
    auto* knob = viewAt<CKnob>(kCutoffKnob);
    auto* pad = viewAt<CXYPad>(kVectorPad);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(pad, nullptr);
    ASSERT_FLOAT_EQ(knob->getValueNormalized(), 0.9f);

    // As a host restores a project: the component's state, then the controller's.
    ASSERT_EQ(host.setState(saved), kResultOk);
    ASSERT_EQ(host.setState(saved, true), kResultOk);
    EXPECT_NEAR(knob->getValueNormalized(), 0.25f, 1e-6);
    float x = 0.0f;
    float y = 0.0f;
    CXYPad::calculateXY(pad->getValue(), x, y);
    // The pad packs both axes into one float, so y comes back less exactly than the knob's value
    // and needs the wider tolerance.
    EXPECT_NEAR(y, 0.8f, 1e-3);
}

TEST_F(VST3EditorKivSynthTest, OpensAndClosesManyTimes)
{
    for (int i = 0; i < 100; ++i)
    {
        SCOPED_TRACE(i);
        open("pads.uidesc");
        driver->drag({40, 40}, {70, 50}, 2);
        driver->advanceTime(50);
        // Asked for between the two ticks, so the second one does the rebuild, in rounds 0, 10, 20
        // and so on. Rounds 0, 30, 60 and 90 are also dropped open, right after their rebuild.
        if (i % 10 == 0)
            editor->requestRecreateView();
        driver->advanceTime(50);
        // Some are dropped open, as a host that never calls removed would.
        if (i % 3 != 0)
            close();
        // In every third round this drops the reference without close() having run, so the cleanup
        // rests on the editor's destruction.
        editor = nullptr;
    }
    // No pad of a closed view hears the parameters any more.
    EXPECT_EQ(host.processor->setParamNormalized(kJoystickY, 0.3), kResultOk);
    EXPECT_EQ(host.processor->setParamNormalized(kCutoffId, 0.3), kResultOk);
}

} // namespace
