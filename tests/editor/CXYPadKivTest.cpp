/*
 * Drags the handle of an XY pad and compares three views of its position: the value stored in the
 * pad, the value the listener hears and the pixels drawn. Both coordinates travel packed in one
 * float, which unpack splits again. The pad stores y downwards as it is drawn, while the listener
 * hears, and setValue takes, y upwards. A joystick also refuses positions outside a diamond and
 * keeps the last one it accepted.
 */
#include "editor/CXYPadKiv.h"

#include "Pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using korvane::test::savePicture;

// A 120-point pad at (20, 20) with a 20-point handle: the handle's centre reaches 30..130.
constexpr CRect kPad(20, 20, 140, 140);
constexpr CCoord kHandle = 20;
// The handle's centre travels 100 points from 30, so this is (80 - 30) / 100 = 0.5 on both axes.
constexpr CPoint kCentre(80, 80);
const CColor kBack(20, 24, 32);
const CColor kFrame(120, 130, 150);
const CColor kHandleColour(250, 60, 40);

// The round rect radius serves as the handle's size and the font colour as its colour, so both
// must be set before the pixel checks mean anything.
CXYPadKiv* addPad(ControlFrame& frame, bool joystick)
{
    auto* pad = frame.add(new CXYPadKiv(kPad));
    pad->m_isJoystick = joystick;
    pad->setRoundRectRadius(kHandle);
    pad->setBackColor(kBack);
    pad->setFrameColor(kFrame);
    pad->setFontColor(kHandleColour);
    return pad;
}

struct XY
{
    float x, y;
};

// Two coordinates in one float lose some precision, which is why most results are compared within
// 0.001.
XY unpack(float value)
{
    XY xy{};
    CXYPad::calculateXY(value, xy.x, xy.y);
    return xy;
}

// Where the value heard last puts the pad's point, y up.
XY lastHeard(const RecordingListener& listener)
{
    // -1 lies outside the range 0 to 1, so a listener that heard nothing fails the comparisons
    // instead of passing by chance.
    return listener.changes().empty() ? XY{-1, -1} : unpack(listener.changes().back());
}

bool isHandle(const CColor& pixel)
{
    return pixel.red > 200 && pixel.green < 100 && pixel.blue < 100;
}

TEST(CXYPadKivTest, TrackPadDraggedToItsTopEdgeGivesTheListenerYOneAndDrawsTheHandleAtTheTop)
{
    ControlFrame frame;
    CXYPadKiv* pad = addPad(frame, false);
    frame.driver->mouseDown(kCentre);
    frame.driver->mouseMove(CPoint(80, 20), kLButton);
    frame.driver->mouseMove(CPoint(80, 2), kLButton); // beyond the edge: clamped
    EXPECT_NEAR(lastHeard(frame.listener).x, 0.5f, 0.001f);
    // y is stored as 0 at the top and heard as 1 - 0 = 1.
    EXPECT_NEAR(lastHeard(frame.listener).y, 1.0f, 0.001f);
    EXPECT_NEAR(unpack(pad->getValue()).y, 0.0f, 0.001f) << "stored as drawn, y down";
    frame.driver->mouseUp(CPoint(80, 2));
    EXPECT_TRUE(frame.listener.oneEdit());

    const auto picture = frame.render();
    // The centre stops at row 30, so the 20-point handle covers rows 20 to 40: 22 and 38 are on
    // it, 42 is below it.
    EXPECT_TRUE(isHandle(picture->pixel(80, 22))) << "the handle touches the top";
    EXPECT_TRUE(isHandle(picture->pixel(80, 38)));
    EXPECT_FALSE(isHandle(picture->pixel(80, 42)));
    EXPECT_FALSE(isHandle(picture->pixel(80, 80)));
    savePicture(frame, "xypad_trackpad.png");
}

TEST(CXYPadKivTest, JoystickDraggedOutsideTheDiamondKeepsItsLastInsidePosition)
{
    ControlFrame frame;
    CXYPadKiv* pad = addPad(frame, true);
    frame.driver->mouseDown(kCentre);
    frame.driver->mouseMove(CPoint(80, 40), kLButton);  // x 0.5, y 0.1: inside
    frame.driver->mouseMove(CPoint(130, 30), kLButton); // the top-right corner: outside
    // Clamping alone would give x 0, y 1 here, a corner of the square that the diamond leaves out.
    frame.driver->mouseMove(CPoint(25, 135), kLButton); // the bottom-left corner: outside
    EXPECT_NEAR(unpack(pad->getValue()).x, 0.5f, 0.001f);
    EXPECT_NEAR(unpack(pad->getValue()).y, 0.1f, 0.001f);
    EXPECT_NEAR(lastHeard(frame.listener).y, 0.9f, 0.001f);
    // The press at the centre is the first change and the move to (80, 40) the second.
    EXPECT_EQ(frame.listener.changes().size(), 2u) << "the outside moves change nothing";
    frame.driver->mouseUp(CPoint(25, 135));

    const auto picture = frame.render();
    EXPECT_TRUE(isHandle(picture->pixel(80, 40)));
    EXPECT_FALSE(isHandle(picture->pixel(30, 130)));
    savePicture(frame, "xypad_joystick.png");
}

TEST(CXYPadKivTest, JoystickFirstPressOutsideTheDiamondPutsTheHandleTopLeft)
{
    ControlFrame frame;
    addPad(frame, true);
    // (132 - 30) / 100 is 1.02, clamped to 1 on both axes, which is outside. With no earlier
    // inside position to keep, the pad stays at 0, 0 as drawn, although that point is outside the
    // diamond too.
    frame.driver->mouseDown(CPoint(132, 132));
    EXPECT_NEAR(lastHeard(frame.listener).x, 0.0f, 0.001f);
    // Stored y 0 is heard as 1.
    EXPECT_NEAR(lastHeard(frame.listener).y, 1.0f, 0.001f);
    frame.driver->mouseUp(CPoint(132, 132));
    const auto picture = frame.render();
    EXPECT_TRUE(isHandle(picture->pixel(30, 30)));
    EXPECT_FALSE(isHandle(picture->pixel(130, 130)));
}

TEST(CXYPadKivTest, SetValueFlipsYAndAJoystickIgnoresPositionsOutsideTheClosedDiamond)
{
    struct Case
    {
        const char* name;
        bool joystick;
        XY given;  // y up
        XY stored; // y down
    };
    // The given and stored y add up to 1 where a value is accepted. (0.9, 0.9) is 0.4 + 0.4 = 0.8
    // away from the middle, more than 0.5, so it is refused; (0.25, 0.75) is exactly 0.5 away and
    // is accepted.
    const Case cases[] = {
        {"track pad", false, {0.3f, 0.8f}, {0.3f, 0.2f}},
        {"track pad corner", false, {1.0f, 1.0f}, {1.0f, 0.0f}},
        {"joystick inside", true, {0.5f, 0.8f}, {0.5f, 0.2f}},
        {"joystick outside", true, {0.9f, 0.9f}, {0.4f, 0.6f}},
        {"joystick corner", true, {0.0f, 0.0f}, {0.4f, 0.6f}},
        // A preset's corner or side lies on the diamond's edge: the handle goes there.
        {"joystick top vertex", true, {0.5f, 1.0f}, {0.5f, 0.0f}},
        {"joystick left vertex", true, {0.0f, 0.5f}, {0.0f, 0.5f}},
        {"joystick on a side", true, {0.25f, 0.75f}, {0.25f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXYPadKiv pad(kPad);
        pad.m_isJoystick = c.joystick;
        // A known inside position, stored as 0.4, 0.6. The refused cases must leave just this
        // behind.
        pad.setValue(CXYPad::calculateValue(0.4f, 0.4f));
        pad.setValue(CXYPad::calculateValue(c.given.x, c.given.y));
        EXPECT_NEAR(unpack(pad.getValue()).x, c.stored.x, 0.001f);
        EXPECT_NEAR(unpack(pad.getValue()).y, c.stored.y, 0.001f);
    }
}

TEST(CXYPadKivTest, DiamondHoldsThePointsWithinHalfAWayOfItsMiddle)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    const CXYPadKiv pad(kPad);
    // The distance is |x - 0.5| + |y - 0.5|, at most 0.5 inside. 0.74, 0.74 gives 0.48 and is
    // inside; 0.76, 0.76 gives 0.52 and is not.
    for (const Case& c :
         {Case{0.5f, 0.5f, true}, Case{0.05f, 0.05f, false}, Case{0.9f, 0.5f, true},
          Case{0.5f, 0.95f, true}, Case{0.74f, 0.74f, true}, Case{0.76f, 0.76f, false},
          Case{0.2f, 0.76f, false}, Case{-0.1f, 0.5f, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(pad.insideDiamond(c.x, c.y), c.inside);
    }
}

TEST(CXYPadKivTest, OnlyTheLeftButtonAloneDrags)
{
    ControlFrame frame;
    CXYPadKiv* pad = addPad(frame, false);
    const float before = pad->getValue();
    // The left button is down here, but not alone, so no drag begins.
    frame.driver->mouseDown(kCentre, kLButton | kRButton);
    frame.driver->mouseUp(kCentre, kLButton | kRButton);
    EXPECT_EQ(pad->getValue(), before);
    EXPECT_TRUE(frame.listener.calls.empty());
    // Modifier keys do not matter.
    frame.driver->mouseDown(CPoint(30, 30), kLButton | kShift);
    frame.driver->mouseUp(CPoint(30, 30), kLButton | kShift);
    EXPECT_NEAR(lastHeard(frame.listener).x, 0.0f, 0.001f);
}

TEST(CXYPadKivTest, APadNoLargerThanItsHandleStaysAtTheTopLeft)
{
    ControlFrame frame;
    auto* pad = frame.add(new CXYPadKiv(CRect(10, 10, 20, 20)));
    // Handle and pad are both 10 points wide, which leaves a travel of 10 - 10 = 0. A position
    // divided by that travel would not be a number, so both coordinates must be exactly 0.
    pad->setRoundRectRadius(10);
    frame.driver->mouseDown(CPoint(15, 15));
    frame.driver->mouseUp(CPoint(15, 15));
    EXPECT_EQ(unpack(pad->getValue()).x, 0.0f);
    EXPECT_EQ(unpack(pad->getValue()).y, 0.0f);
}

} // namespace
