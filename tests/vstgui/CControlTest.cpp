/*
 * Checks what knobs, sliders and an XY pad share as controls: how edits are bracketed, when the
 * listener is told, how values are kept in range, and how reset gestures and the wheel act. Some
 * tests call a control directly, others send input through a ControlFrame's driver, which reaches
 * the control under the mouse. The listener's record is the main evidence: a gesture should show
 * up as one begin, its changes and one end.
 */
#include "ControlProbes.h"

#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/CSlider.h"
#include "platform/vstgui/CXYPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using Kinds = std::vector<std::string>;

// Edits nest as if counted: the depth goes 1, 2, 1, 0 and the listener hears just the outermost
// begin and end. The endEdit calls before the first begin and after the last end have nothing to
// close and are ignored.
TEST(ControlTest, NestedEditsReachTheListenerOnce)
{
    RecordingListener listener;
    CKnob knob(CRect(0, 0, 50, 50), &listener);
    knob.endEdit();
    knob.beginEdit();
    knob.beginEdit();
    EXPECT_TRUE(knob.isEditing());
    knob.endEdit();
    EXPECT_TRUE(knob.isEditing());
    knob.endEdit();
    knob.endEdit();
    EXPECT_FALSE(knob.isEditing());
    EXPECT_EQ(listener.kinds(), (Kinds{"begin", "end"}));
}

TEST(ControlTest, ListenerHearsOnlyOfChangesItDoesNotKnow)
{
    ControlFrame ui;
    auto* knob = ui.add(new CKnob(CRect(0, 0, 100, 100)));
    knob->setKnobMode(kLinearMode);
    knob->setValue(0.4f);
    knob->valueChanged();
    EXPECT_TRUE(ui.listener.calls.empty()) << "the owner set it";
    // Up 30 points and back: the last move returns to 0.4, which is told as a change from 0.6.
    ui.driver->mouseDown({50, 50});
    ui.driver->mouseMove({50, 20}, kLButton);
    // A second move to the same point gives the same value, so it must not be reported as another
    // change.
    ui.driver->mouseMove({50, 20}, kLButton);
    ui.driver->mouseMove({50, 50}, kLButton);
    ui.driver->mouseUp({50, 50});
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "changed", "end"}));
    EXPECT_NEAR(ui.listener.changes().back(), 0.4f, 1e-5);
}

TEST(ControlTest, ValuesStayInTheRange)
{
    CKnob knob(CRect(0, 0, 50, 50));
    knob.setMax(10.0f);
    knob.setMin(2.0f);
    knob.setValue(11.0f);
    EXPECT_FLOAT_EQ(knob.getValue(), 10.0f);
    // NaN fails every comparison, so a plain clamp could let it through. The old value has to
    // stay.
    knob.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(knob.getValue(), 10.0f);
    // A quarter of the way from 2 to 10: 2 + 0.25 * 8 = 4.
    knob.setValueNormalized(0.25f);
    EXPECT_FLOAT_EQ(knob.getValue(), 4.0f);
    knob.setMax(3.0f);
    EXPECT_FLOAT_EQ(knob.getValue(), 3.0f) << "a shrinking range takes the value along";
    // A minimum above the maximum pushes the maximum up to 5. The range then has no width, and the
    // normalized value is 0 instead of a division by zero.
    knob.setMin(5.0f);
    EXPECT_FLOAT_EQ(knob.getMax(), 5.0f);
    EXPECT_FLOAT_EQ(knob.getValueNormalized(), 0.0f) << "an empty range";
}

TEST(ControlTest, RemovalInTheMiddleOfADragEndsTheEdit)
{
    ControlFrame ui;
    auto* knob = ui.add(new CKnob(CRect(0, 0, 100, 100)));
    knob->setKnobMode(kLinearMode);
    ui.driver->mouseDown({50, 50});
    ui.driver->mouseMove({50, 40}, kLButton);
    // The end must come from the removal itself, since the later move and release no longer reach
    // the knob. The pointer is not used after this.
    ui.frame->removeView(knob);
    ui.driver->mouseMove({50, 30}, kLButton);
    ui.driver->mouseUp({50, 30});
    EXPECT_TRUE(ui.listener.oneEdit());
}

struct ResetCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<CControl*()> make;
    std::function<void(CFrameDriver&)> gesture;
};

// Lies inside the bounds of all the controls made below: the centre of the knob and the pad, and
// on the slider's middle line.
const CPoint kPress(60, 60);

CControl* linearKnob()
{
    auto* knob = new CKnob(CRect(10, 10, 110, 110));
    knob->setKnobMode(kLinearMode);
    return knob;
}

class ResetToDefaultTest : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P(ResetToDefaultTest, PutsTheDefaultBackInOneEdit)
{
    ControlFrame ui;
    CControl* control = ui.add(GetParam().make());
    control->setDefaultValue(0.25f);
    // Has to differ from the default, or the reset would change nothing and report no change.
    control->setValue(0.9f);
    GetParam().gesture(*ui.driver);
    EXPECT_FLOAT_EQ(control->getValue(), 0.25f);
    // Only the resetting press is looked at: a double click's first click may move the value.
    const std::vector<ListenerCall>& calls = ui.listener.calls;
    // Stops here if there are too few calls, because stepping back three from the end would leave
    // the vector.
    ASSERT_GE(calls.size(), 3u);
    const std::vector<ListenerCall> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last[0].kind, "begin");
    EXPECT_EQ(last[1].kind, "changed");
    EXPECT_FLOAT_EQ(last[1].value, 0.25f);
    EXPECT_EQ(last[2].kind, "end");
    EXPECT_FALSE(control->isEditing());
}

std::string resetName(const ::testing::TestParamInfo<ResetCase>& param)
{
    return param.param.name;
}

void doubleClick(CFrameDriver& driver)
{
    driver.doubleClick(kPress);
}

void controlClick(CFrameDriver& driver)
{
    driver.click(kPress, CButtonState(kLButton | kControl));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ResetToDefaultTest,
    ::testing::Values(ResetCase{"KnobDoubleClick", linearKnob, doubleClick},
                      ResetCase{"KnobControlClick", linearKnob, controlClick},
                      ResetCase{"SliderDoubleClick",
                                [] { return new CSlider(CRect(10, 50, 210, 70)); }, doubleClick},
                      ResetCase{"SliderControlClick",
                                [] { return new CSlider(CRect(10, 50, 210, 70)); }, controlClick},
                      ResetCase{"XYPadDoubleClick",
                                []
                                {
                                    auto* pad = new CXYPad(CRect(10, 10, 110, 110));
                                    pad->setMax(1.0f);
                                    return pad;
                                },
                                doubleClick}),
    resetName);

// With a range of 10, one unit of wheel distance moves the value by 1, and by 0.1 with shift. In
// the last case 9.5 + 3 = 12.5 is held at 10.
TEST(ControlWheelTest, StepsATenthOfTheRangeAndFinerWithShift)
{
    struct Case
    {
        const char* name;
        float start;
        float distance;
        CButtonState buttons;
        float expected;
    };
    for (const Case& c :
         {Case{"up", 5.0f, 1.0f, {}, 6.0f}, Case{"down two", 5.0f, -2.0f, {}, 3.0f},
          Case{"shift", 5.0f, 1.0f, kShift, 5.1f}, Case{"clamps", 9.5f, 3.0f, {}, 10.0f}})
    {
        SCOPED_TRACE(c.name);
        ControlFrame ui;
        auto* knob = ui.add(new CKnob(CRect(0, 0, 100, 100)));
        knob->setMax(10.0f);
        knob->setValue(c.start);
        EXPECT_TRUE(ui.driver->wheel({50, 50}, c.distance, c.buttons));
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5);
        // A turn of the wheel has no press or release, so it must open and close its own edit.
        EXPECT_TRUE(ui.listener.oneEdit());
    }
}

TEST(ControlWheelTest, TakesTheIncrementItIsGiven)
{
    ControlFrame ui;
    auto* slider = ui.add(new CSlider(CRect(0, 0, 200, 20)));
    slider->setValue(0.5f);
    slider->setWheelInc(0.01f);
    ui.driver->wheel({100, 10}, 1.0f);
    // One unit of distance now adds 0.01, not a tenth of the range.
    EXPECT_NEAR(slider->getValue(), 0.51f, 1e-6);
}

} // namespace
