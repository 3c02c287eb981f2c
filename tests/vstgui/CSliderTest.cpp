/*
 * Checks a slider in both directions: how a drag becomes a value, and where the handle is drawn
 * for a value. Both rest on the same geometry, in which the handle's middle can travel the
 * slider's length less the handle's length. The drag cases run through one parameterised test,
 * which also demands that a whole drag is reported as one edit. The drawing tests set the value
 * directly and probe pixels or the handle's rectangle.
 */
#include "ControlProbes.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CSlider.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

// Horizontal: (0, 0)-(212, 20), the handle 12 long, so 200 points of travel and the handle's
// middle at 6 + 200 * value. Vertical: (300, 0)-(320, 212), the minimum at the bottom.
struct SliderCase
{
    const char* name;
    CControlOrientation orientation;
    CPoint press;
    CPoint release;
    CButtonState buttons;
    float expected;
};

class SliderDragTest : public ::testing::TestWithParam<SliderCase>
{
};

TEST_P(SliderDragTest, MovesTheHandleWithTheMouse)
{
    const SliderCase& c = GetParam();
    ControlFrame ui;
    const CRect rect =
        c.orientation == kHorizontal ? CRect(0, 0, 212, 20) : CRect(300, 0, 320, 212);
    auto* slider = ui.add(new CSlider(rect, nullptr, 1, c.orientation));
    // Starting at 0.5 puts the handle's middle at 6 + 200 * 0.5 = 106, and the press points of the
    // cases are chosen around that.
    slider->setValue(0.5f);
    ui.driver->drag(c.press, c.release, 4, CButtonState(kLButton) | c.buttons.raw());
    EXPECT_NEAR(slider->getValue(), c.expected, 1e-4);
    EXPECT_TRUE(ui.listener.oneEdit());
}

std::string sliderName(const ::testing::TestParamInfo<SliderCase>& param)
{
    return param.param.name;
}

// A drag of 50 points is 50 / 200 = 0.25 of the range, and shift divides that by ten, giving
// 0.025. Past the end, 294 points would add 1.47, so the value is held at 1. The jump to 56 gives
// (56 - 6) / 200 = 0.25 without any movement. Vertically, moving up raises the value.
INSTANTIATE_TEST_SUITE_P(
    Drags, SliderDragTest,
    ::testing::Values(
        // Grabbed off-centre at 110 (the middle is at 106): the grab point is kept.
        SliderCase{"HorizontalGrab", kHorizontal, {110, 10}, {160, 10}, {}, 0.75f},
        SliderCase{"HorizontalPastTheEnd", kHorizontal, {106, 10}, {400, 10}, {}, 1.0f},
        // Beside the handle the middle jumps to the mouse first.
        SliderCase{"HorizontalJump", kHorizontal, {56, 10}, {56, 10}, {}, 0.25f},
        SliderCase{"HorizontalFine", kHorizontal, {106, 10}, {156, 10}, kShift, 0.525f},
        SliderCase{"VerticalUp", kVertical, {310, 106}, {310, 56}, {}, 0.75f},
        SliderCase{"VerticalFineDown", kVertical, {310, 106}, {310, 206}, kShift, 0.45f}),
    sliderName);

TEST(SliderTest, DrawsTheHandleWhereTheValueIs)
{
    const CColor handle(255, 255, 0);
    for (float value : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(value);
        ControlFrame ui;
        auto* slider = ui.add(new CSlider(CRect(0, 0, 212, 20)));
        slider->setColors(kBlackCColor, kBlackCColor, handle);
        slider->setValue(value);
        auto picture = ui.render();
        const int middle = static_cast<int>(6 + 200 * value);
        EXPECT_EQ(picture->pixel(middle, 10), handle);
        // The handle reaches 6 points to each side of its middle, so 8 points away is just outside
        // it.
        EXPECT_NE(picture->pixel(middle + 8, 10), handle);
        EXPECT_NE(picture->pixel(middle - 8, 10), handle);
    }
}

TEST(SliderTest, AHandleBitmapSetsTheTravel)
{
    CImageSurface knobImage(20, 20);
    knobImage.clear(kRedCColor);
    ControlFrame ui;
    auto* slider = ui.add(new CSlider(CRect(0, 0, 220, 20)));
    slider->setHandleBitmap(CBitmap(knobImage.surface()));
    slider->setValue(1.0f);
    // A 20-point bitmap replaces the 12-point handle: 220 - 20 leaves 200 of travel, so at the
    // maximum the handle starts at 200 rather than 208.
    EXPECT_EQ(slider->getHandleRect(), CRect(200, 0, 220, 20));
    EXPECT_EQ(ui.render()->pixel(210, 10), kRedCColor);
}

} // namespace
