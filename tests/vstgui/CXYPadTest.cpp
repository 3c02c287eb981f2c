/*
 * Checks that two coordinates from 0 to 1 survive being packed into the single float a control
 * holds, and that dragging sets them. The tests unpack with calculateXY and allow an error of
 * 0.001, since packing can cost some precision. The drag tests also look at the handle's centre,
 * which travels over a smaller square than the pad and so sets the scale between points and
 * values.
 */
#include "ControlProbes.h"

#include "platform/vstgui/CXYPad.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

TEST(XYPadTest, PackingRoundTripsEveryThousandth)
{
    float worst = 0.0f;
    // The uneven steps sample the grid without trying every pair. They end at 994 and 999, so the
    // value 1 itself is left to the corner test.
    for (int i = 0; i <= 1000; i += 7)
        for (int j = 0; j <= 1000; j += 3)
        {
            const float x = i / 1000.0f, y = j / 1000.0f;
            // Starts outside the valid range, so an output that was never written shows up as a
            // large error.
            float outX = -1.0f, outY = -1.0f;
            CXYPad::calculateXY(CXYPad::calculateValue(x, y), outX, outY);
            worst = std::max({worst, std::abs(outX - x), std::abs(outY - y)});
        }
    EXPECT_LE(worst, 0.001f);
}

TEST(XYPadTest, PackingKeepsTheCorners)
{
    struct Case
    {
        float x, y;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}, Case{0.5f, 0.5f}})
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        CXYPad pad(CRect(0, 0, 100, 100));
        // Goes through the control's own value, so storing the packed number must not damage it
        // either.
        pad.setValue(CXYPad::calculateValue(c.x, c.y));
        float x = -1, y = -1;
        CXYPad::calculateXY(pad.getValue(), x, y);
        EXPECT_NEAR(x, c.x, 0.001f);
        EXPECT_NEAR(y, c.y, 0.001f);
    }
    float x = -1, y = -1;
    // Clamping each coordinate before packing keeps one from spilling into the other: -3 becomes 0
    // and 7 becomes 1.
    CXYPad::calculateXY(CXYPad::calculateValue(-3.0f, 7.0f), x, y);
    EXPECT_EQ(x, 0.0f) << "out of range is clamped";
    EXPECT_NEAR(y, 1.0f, 0.001f);
}

// The pad fills (50, 50)-(150, 150); the handle's centre travels over (56, 56)-(144, 144).
TEST(XYPadTest, DragMovesTheHandleAndPacksBothCoordinates)
{
    const CColor handle(0, 255, 0);
    ControlFrame ui;
    auto* pad = ui.add(new CXYPad(CRect(50, 50, 150, 150)));
    pad->setColors(kBlackCColor, kBlackCColor, handle);
    // Taken before the drag, to check later that the old place no longer shows the handle.
    const CPoint before = pad->getHandleCentre();
    ui.driver->drag({100, 100}, {122, 78}, 5);
    EXPECT_TRUE(ui.listener.oneEdit());
    float x = -1, y = -1;
    CXYPad::calculateXY(pad->getValue(), x, y);
    // The centre travels 144 - 56 = 88 points, so 122 gives (122 - 56) / 88 = 0.75 and 78 gives
    // (78 - 56) / 88 = 0.25.
    EXPECT_NEAR(x, 66.0f / 88.0f, 0.001f);
    EXPECT_NEAR(y, 22.0f / 88.0f, 0.001f);
    EXPECT_NEAR(pad->getHandleCentre().x, 122, 0.1);
    EXPECT_NEAR(pad->getHandleCentre().y, 78, 0.1);
    auto picture = ui.render();
    EXPECT_EQ(picture->pixel(122, 78), handle);
    EXPECT_NE(picture->pixel(static_cast<int>(before.x), static_cast<int>(before.y)), handle);
}

TEST(XYPadTest, TheHandleStaysInside)
{
    ControlFrame ui;
    auto* pad = ui.add(new CXYPad(CRect(50, 50, 150, 150)));
    // Ends outside the pad to the left and below, so the centre stops at the ends of its travel,
    // 56 and 144, which stand for 0 and 1.
    ui.driver->drag({100, 100}, {0, 299}, 3);
    EXPECT_EQ(pad->getHandleCentre(), CPoint(56, 144));
    float x = -1, y = -1;
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 1.0f, 0.001f);
}

} // namespace
