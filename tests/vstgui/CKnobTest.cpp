#include "ControlProbes.h"
#include "DrawingProbe.h"

#include "platform/vstgui/CAnimKnob.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

// The knob fills (100, 100)-(200, 200); its centre is (150, 150). With the default angles the
// minimum points down-left, the middle up and the maximum down-right.
const CRect kKnobRect(100, 100, 200, 200);
const CPoint kCentre(150, 150);

struct DragCase
{
    const char* name;
    CKnobMode mode;
    float startValue;
    std::vector<CPoint> path; // press at the first point, move through the rest, release
    CButtonState buttons;
    float expected;
};

// A point at radius 40 around the centre, at an angle in degrees (clockwise from the right).
CPoint around(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {kCentre.x + 40 * std::cos(radians), kCentre.y + 40 * std::sin(radians)};
}

// A quarter turn clockwise from the right to the bottom, in small steps.
std::vector<CPoint> quarterTurn()
{
    std::vector<CPoint> path;
    for (int degrees = 0; degrees <= 90; degrees += 10)
        path.push_back(around(degrees));
    return path;
}

std::string caseName(const ::testing::TestParamInfo<DragCase>& param)
{
    return param.param.name;
}

class KnobDragTest : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(KnobDragTest, GivesTheValueInOneEdit)
{
    const DragCase& c = GetParam();
    ControlFrame ui;
    auto* knob = ui.add(new CKnob(kKnobRect));
    knob->setKnobMode(c.mode);
    knob->setValue(c.startValue);

    ui.driver->mouseDown(c.path.front(), CButtonState(kLButton) | c.buttons.raw());
    for (size_t i = 1; i < c.path.size(); ++i)
        ui.driver->mouseMove(c.path[i], CButtonState(kLButton) | c.buttons.raw());
    ui.driver->mouseUp(c.path.back());

    EXPECT_NEAR(knob->getValue(), c.expected, 1e-4);
    EXPECT_TRUE(ui.listener.oneEdit());
    ASSERT_FALSE(ui.listener.changes().empty());
    EXPECT_NEAR(ui.listener.changes().back(), c.expected, 1e-4);
    EXPECT_FALSE(knob->isEditing());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KnobDragTest,
    ::testing::Values(
        // Absolute: the press alone takes the angle (top = the middle), the move to the right
        // (225 of 270 degrees from the start) sets 0.8333.
        DragCase{"CircularFollowsTheAngle",
                 kCircularMode,
                 0.1f,
                 {{150, 110}, {190, 150}},
                 {},
                 225.0f / 270.0f},
        DragCase{"CircularPressAlone", kCircularMode, 0.1f, {{150, 110}}, {}, 0.5f},
        // In the gap at the bottom the nearer end wins.
        DragCase{"CircularGapRightOfBottomGivesMax",
                 kCircularMode,
                 0.5f,
                 {{150, 110}, {155, 190}},
                 {},
                 1.0f},
        DragCase{"CircularGapLeftOfBottomGivesMin",
                 kCircularMode,
                 0.5f,
                 {{150, 110}, {145, 190}},
                 {},
                 0.0f},
        // Relative: a quarter turn adds 90 / 270 wherever it starts.
        DragCase{"RelativeCircularAddsTheTurn",
                 kRelativCircularMode,
                 0.2f,
                 quarterTurn(),
                 {},
                 0.2f + 90.0f / 270.0f},
        DragCase{"RelativeCircularFine", kRelativCircularMode, 0.2f, quarterTurn(), kShift,
                 0.2f + 9.0f / 270.0f},
        // Circular with shift turns finely too, instead of jumping to the mouse.
        DragCase{"CircularFine", kCircularMode, 0.2f, quarterTurn(), kShift, 0.2f + 9.0f / 270.0f},
        // Linear: 150 points for the range, up or right.
        DragCase{"LinearUp", kLinearMode, 0.2f, {{150, 150}, {150, 120}, {150, 75}}, {}, 0.7f},
        DragCase{"LinearRight", kLinearMode, 0.2f, {{150, 150}, {225, 150}}, {}, 0.7f},
        DragCase{"LinearDownClamps", kLinearMode, 0.2f, {{150, 150}, {150, 290}}, {}, 0.0f},
        DragCase{"LinearFine", kLinearMode, 0.2f, {{150, 150}, {150, 75}}, kShift, 0.25f}),
    caseName);

TEST(KnobTest, RangeOtherThanZeroToOneScalesTheDrag)
{
    ControlFrame ui;
    auto* knob = ui.add(new CKnob(kKnobRect));
    knob->setKnobMode(kLinearMode);
    knob->setMin(20.0f);
    knob->setMax(20000.0f);
    knob->setValue(20.0f);
    ui.driver->drag({150, 150}, {150, 75}, 3);
    EXPECT_NEAR(knob->getValue(), 20.0f + 0.5f * 19980.0f, 0.5f);
}

TEST(KnobTest, MovesAndReleaseWithoutAPressAreIgnored)
{
    ControlFrame ui;
    auto* knob = ui.add(new CKnob(kKnobRect));
    knob->setValue(0.3f);
    ui.driver->mouseMove({190, 150}, kLButton);
    ui.driver->mouseUp({190, 150});
    ui.driver->mouseDown({150, 110}, kRButton);
    ui.driver->mouseMove({190, 150}, kRButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
    EXPECT_TRUE(ui.listener.calls.empty());
}

// Pixels along the pointer: the pointer lies at the value's angle and nowhere else.
class KnobPointerTest : public ::testing::TestWithParam<double>
{
};

TEST_P(KnobPointerTest, PointsAtTheValuesAngle)
{
    const double scale = GetParam();
    const CColor pointer(255, 0, 0);
    const CColor body(0, 0, 255);
    struct Case
    {
        float value;
        double degrees;
    };
    const double candidates[] = {135, 270, 45};
    for (const Case& c : {Case{0.0f, 135}, Case{0.5f, 270}, Case{1.0f, 45}})
    {
        SCOPED_TRACE(c.value);
        ControlFrame ui;
        auto* knob = ui.add(new CKnob(kKnobRect));
        knob->setColors(body, kBlackCColor, pointer);
        knob->setValue(c.value);
        auto picture = ui.render(scale);
        for (double degrees : candidates)
        {
            const double radians = degrees * std::numbers::pi / 180.0;
            // Halfway along the pointer, which runs from 0.2 to 0.85 of the radius 50.
            const int x = static_cast<int>((kCentre.x + 26 * std::cos(radians)) * scale);
            const int y = static_cast<int>((kCentre.y + 26 * std::sin(radians)) * scale);
            EXPECT_EQ(picture->pixel(x, y), degrees == c.degrees ? pointer : body)
                << "at " << degrees << " degrees";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, KnobPointerTest, ::testing::Values(1.0, 2.0),
                         korvane::test::scaleName);

// A strip of frames 40 points tall, each filled with its own grey.
CBitmap numberedStrip(int frames)
{
    CImageSurface strip(40, 40.0 * frames);
    for (int k = 0; k < frames; ++k)
    {
        strip.context().setFillColor(CColor(static_cast<uint8_t>(40 * k), 0, 0));
        strip.context().drawRect(CRect(0, 40.0 * k, 40, 40.0 * (k + 1)), kDrawFilled);
    }
    return CBitmap(strip.surface());
}

TEST(AnimKnobTest, ShowsTheFrameOfTheRoundedValue)
{
    const CBitmap strip = numberedStrip(5);
    struct Case
    {
        float value;
        int frame;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.12f, 0}, Case{0.13f, 1}, Case{0.5f, 2},
                          Case{0.74f, 3}, Case{0.9f, 4}, Case{1.0f, 4}})
    {
        SCOPED_TRACE(c.value);
        ControlFrame ui;
        auto* knob = ui.add(new CAnimKnob(CRect(10, 10, 50, 50), nullptr, 1, 5, 40, strip));
        knob->setValue(c.value);
        auto picture = ui.render();
        EXPECT_EQ(picture->pixel(30, 30), CColor(static_cast<uint8_t>(40 * c.frame), 0, 0));
        EXPECT_EQ(picture->pixel(30, 52).alpha, 0) << "nothing below the knob";
    }
}

TEST(AnimKnobTest, CountsTheFramesWhenNotTold)
{
    CAnimKnob knob(CRect(0, 0, 40, 40), nullptr, 1, 0, 40, numberedStrip(7));
    EXPECT_EQ(knob.getNumSubPixmaps(), 7);
    knob.setValue(1.0f);
    EXPECT_EQ(knob.getFrameIndex(), 6);
}

TEST(AnimKnobTest, WithoutABitmapDrawsNothing)
{
    ControlFrame ui;
    auto* knob = ui.add(new CAnimKnob(CRect(10, 10, 50, 50), nullptr, 1, 0, 0, CBitmap()));
    knob->setValue(0.7f);
    EXPECT_EQ(knob->getFrameIndex(), 0);
    EXPECT_EQ(korvane::test::inkCount(*ui.render()), 0);
}

} // namespace
