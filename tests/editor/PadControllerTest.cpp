// The pad sub-controllers: which names make them, a pad's drag as one group edit of two
// parameters, and the parameters moving the pad.

#include "EditorKivHarness.h"

#include "editor/CPadControllerKiv.h"
#include "editor/CProcessorEditorDelegate.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/CXYPad.h"

#include <thread>

namespace
{
using namespace korvane::test;
using namespace VSTGUI;
using Steinberg::kResultOk;
using Steinberg::Vst::ParamID;

// The fixed name VectorJoystick binds to these two. The gesture test spells the same numbers
// inside its expected strings, such as "begin 32773", so both places must change together.
constexpr ParamID kJoystickX = 32773;
constexpr ParamID kJoystickY = 32774;

// Where pads.uidesc puts its views: the pads' handles travel 6 points inside each pad.
const CRect kVectorTravel(16, 16, 104, 104);
// Each travel is 88 points wide and high, so 0.75 across this one lies at 126 + 66 = 192.
const CRect kSecondTravel(126, 16, 214, 104);
const CPoint kScopedKnob(135, 130);
const CPoint kUnboundPad(260, 40);

// Turns a pair of 0 to 1 values into a frame point. Y grows downward with no flip, so (0.75, 0.5)
// in the first travel is (82, 60).
CPoint inTravel(const CRect& travel, double x, double y)
{
    return {travel.left + x * travel.getWidth(), travel.top + y * travel.getHeight()};
}

using PadControllerTest = EditorKivFixture;

TEST_F(PadControllerTest, SubControllerNamesBindPublishedParameters)
{
    struct Case
    {
        const char* name;
        // A framework row must give a PadController that is not a CPadControllerKiv, a kiv row
        // must give the derived class, and a none row must give null.
        enum Made
        {
            none,
            framework,
            kiv
        } made;
        ParamID x, y;
    };
    // A name binds only with X before Y, a number after each, and both parameters published. Text
    // around the pattern is allowed, as in MyJoystick_X25_Y42_Left, and letter case counts.
    const Case cases[] = {
        {"VectorJoystick", Case::framework, kJoystickX, kJoystickY},
        {"Joystick_X12_Y13", Case::kiv, 12, 13},
        {"TrackPad_X3_Y4", Case::kiv, 3, 4},
        {"MyJoystick_X25_Y42_Left", Case::kiv, 25, 42},
        {"Joystick_X7", Case::none, 0, 0},
        {"Joystick_Y2_X1", Case::none, 0, 0},
        {"TrackPad_Y2_X1", Case::none, 0, 0},
        {"TrackPad_X3_Y99999", Case::none, 0, 0}, // not published
        {"Joystick_Xa_Y1", Case::none, 0, 0},
        {"Joystick_X_Y", Case::none, 0, 0},
        {"Pad_X1_Y2", Case::none, 0, 0},
        {"vectorjoystick", Case::none, 0, 0},
        {"", Case::none, 0, 0},
    };
    // This editor is never opened: it supplies the description and stands as the parent
    // controller.
    auto anEditor = makeEditor("pads.uidesc");
    CProcessorEditorDelegate delegate(*host.processor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The caller owns what createSubController returns, so each row's controller is destroyed
        // before the next is made.
        std::unique_ptr<IController> made(
            delegate.createSubController(c.name, anEditor->getUIDescription(), anEditor));
        if (c.made == Case::none)
        {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        // The cast goes to the base class, which both kinds pass; the second cast below tells them
        // apart.
        auto* pad = dynamic_cast<PadController*>(made.get());
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(dynamic_cast<CPadControllerKiv*>(pad) != nullptr, c.made == Case::kiv);
        EXPECT_EQ(pad->getXParameterId(), c.x);
        EXPECT_EQ(pad->getYParameterId(), c.y);
        EXPECT_EQ(pad->getParentController(), anEditor.get());
    }
}

TEST(PadControllerNoPlugInTest, NoPlugInMakesNoController)
{
    // The processor is reference counted, so it ends with release and not with delete.
    auto* processor = new Deva2DEV3::Processor(nullptr);
    CProcessorEditorDelegate delegate(*processor);
    UIDescription description;
    EXPECT_EQ(delegate.createSubController("VectorJoystick", description, nullptr), nullptr);
    processor->release();
}

TEST_F(PadControllerTest, DraggingThePadIsOneGroupEditPerGesture)
{
    open("pads.uidesc");
    const double xBefore = host.processor->getParamNormalized(kJoystickX);
    // One move step, so the gesture has two positions, the press and the move, and each performs x
    // and then y.
    driver->drag(inTravel(kVectorTravel, 0.25, 0.25), inTravel(kVectorTravel, 0.75, 0.5), 1);
    ASSERT_EQ(handler.kinds(),
              (std::vector<std::string>{
                  "startGroup 0", "begin 32773", "begin 32774", "perform 32773", "perform 32774",
                  "perform 32773", "perform 32774", "end 32773", "end 32774", "finishGroup 0"}));
    // x then y per move: the press, then the move.
    const double values[] = {0.25, 0.25, 0.75, 0.5};
    // The performs sit at indices 3 to 6, after the group start and the two begins.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(handler.edits()[3 + i].value, values[i], 1e-6);
    }
    // The host hears each value before the controller takes it.
    EXPECT_DOUBLE_EQ(handler.valuesAtPerform[0], xBefore);
    EXPECT_NEAR(host.processor->getParamNormalized(kJoystickX), 0.75, 1e-6);
    EXPECT_NEAR(host.processor->getParamNormalized(kJoystickY), 0.5, 1e-6);
}

TEST_F(PadControllerTest, TheParametersMoveThePads)
{
    open("pads.uidesc");
    struct Case
    {
        const char* name;
        ParamID id;
        double value;
        CRect travel;
        bool vertical;
    };
    const Case cases[] = {
        {"joystick y to the end", kJoystickY, 1.0, kVectorTravel, true},
        {"joystick x", kJoystickX, 0.125, kVectorTravel, false},
        {"Fc on the second pad's x", kCutoffId, 0.75, kSecondTravel, false},
        {"Volume on its y", kVolumeId, 0.0, kSecondTravel, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CPoint middle = c.travel.getCenter();
        auto* pad = viewAt<CXYPad>(middle);
        ASSERT_NE(pad, nullptr);
        // Rows share pads and earlier rows have moved them, so the starting handle is read anew
        // each time.
        const CPoint before = pad->getHandleCentre();
        ASSERT_EQ(host.processor->setParamNormalized(c.id, c.value), kResultOk);
        const CPoint after = pad->getHandleCentre();
        // The handle is given in the parent view's coordinates while the travels are in the
        // frame's, hence the added origin. Joystick x at 0.125 must then land at 16 + 11 = 27.
        const CPoint parentOrigin = pad->getParentView()->getViewSize().getTopLeft();
        if (c.vertical)
        {
            EXPECT_NEAR(after.y + parentOrigin.y, c.travel.top + c.value * c.travel.getHeight(),
                        0.1);
            // Moving one parameter must leave the other axis exactly where it was.
            EXPECT_DOUBLE_EQ(after.x, before.x);
        }
        else
        {
            EXPECT_NEAR(after.x + parentOrigin.x, c.travel.left + c.value * c.travel.getWidth(),
                        0.1);
            EXPECT_DOUBLE_EQ(after.y, before.y);
        }
    }
    // A parameter set on the controller must not come back to the host as an edit, or automation
    // would echo.
    EXPECT_TRUE(handler.edits().empty());
}

TEST_F(PadControllerTest, OtherControlsInAPadsScopeReachTheEditor)
{
    open("pads.uidesc", kLinearMode);
    // A knob inside a pad's scope keeps its own plain begin and end, with no group around them.
    driver->drag({kScopedKnob.x, kScopedKnob.y + 5}, {kScopedKnob.x, kScopedKnob.y - 25}, 1);
    ASSERT_FALSE(handler.edits().empty());
    EXPECT_EQ(handler.kinds().front(), "begin 0");
    EXPECT_EQ(handler.kinds().back(), "end 0");

    // A pad whose name makes no controller edits nothing.
    handler.clear();
    driver->drag(kUnboundPad, {kUnboundPad.x + 10, kUnboundPad.y + 10}, 2);
    EXPECT_TRUE(handler.edits().empty());
}

TEST_F(PadControllerTest, AChangeFromAnotherThreadWaitsForTheTick)
{
    open("pads.uidesc");
    auto* pad = viewAt<CXYPad>(kVectorTravel.getCenter());
    const float before = pad->getValue();
    std::thread other([this] { host.processor->setParamNormalized(kJoystickY, 1.0); });
    // The join comes first, so the change is complete and an unmoved pad shows that the update was
    // deferred, not that the thread was late.
    other.join();
    EXPECT_EQ(pad->getValue(), before);
    // One idle period runs the timer once on this thread, which delivers the waiting change to the
    // pad.
    driver->advanceTime(editor->getIdleRate());
    float x = 0.0f;
    float y = 0.0f;
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_FLOAT_EQ(y, 1.0f);
}

} // namespace
