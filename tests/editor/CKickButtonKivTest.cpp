/*
 * Clicks a simulated mouse on a kick button and checks two things apart: the value the button
 * shows and the values its listener hears. The tests put a fresh button in a ControlFrame, whose
 * driver sends the mouse events and whose listener records the changes. The shown value follows
 * the mouse in the same way whatever the mode, while m_kickMode decides which ends of a press are
 * sent.
 */
#include "editor/CKickButtonKiv.h"

#include "vstgui/ControlProbes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

constexpr CRect kButton(10, 10, 50, 30);
constexpr CPoint kInside(20, 20);
constexpr CPoint kOutside(100, 100);

struct KickCase
{
    const char* name;
    int mode;
    CPoint release;
    std::vector<float> heard; // the values the listener hears, in order
};

// What reaches the listener for one press and release, by mode and by where the release lands.
TEST(CKickButtonKivTest, EachModeTellsThePressTheReleaseOrBoth)
{
    const KickCase cases[] = {
        {"press and release", CKickButtonKiv::kickOnPressAndRelease, kInside, {1.0f, 0.0f}},
        {"release", CKickButtonKiv::kickOnRelease, kInside, {0.0f}},
        {"press", CKickButtonKiv::kickOnPress, kInside, {1.0f}},
        {"release off the button", CKickButtonKiv::kickOnRelease, kOutside, {0.0f}},
        {"press and release off the button",
         CKickButtonKiv::kickOnPressAndRelease,
         kOutside,
         {1.0f, 0.0f}},
    };
    for (const KickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlFrame frame;
        auto* button = frame.add(new CKickButtonKiv(kButton, nullptr, 3, CBitmap(), CPoint()));
        // The constructor takes no mode, so it is set here, before the first mouse event.
        button->m_kickMode = c.mode;
        frame.driver->mouseDown(kInside);
        EXPECT_EQ(button->getValue(), 1.0f) << "pressed while the mouse is down";
        frame.driver->mouseMove(c.release, kLButton);
        frame.driver->mouseUp(c.release);
        EXPECT_EQ(frame.listener.changes(), c.heard);
        // Expected in each mode, even where a single value is sent.
        EXPECT_TRUE(frame.listener.oneEdit());
        EXPECT_EQ(button->getValue(), 0.0f);
    }
}

TEST(CKickButtonKivTest, KickOnPressPushedTwiceSendsOneTwiceAndNeverZero)
{
    ControlFrame frame;
    auto* button = frame.add(new CKickButtonKiv(kButton, nullptr, 3, CBitmap(), CPoint()));
    button->m_kickMode = CKickButtonKiv::kickOnPress;
    for (int push = 0; push < 2; ++push)
    {
        frame.driver->mouseDown(kInside);
        // Sliding off and back only shows the button released and pressed again.
        frame.driver->mouseMove(kOutside, kLButton);
        frame.driver->mouseMove(kInside, kLButton);
        frame.driver->mouseUp(kInside);
    }
    // The return to 0 between the pushes is shown but not sent. A listener that compares with the
    // last value it heard would therefore miss the second push.
    EXPECT_EQ(frame.listener.changes(), (std::vector<float>{1.0f, 1.0f}));
}

TEST(CKickButtonKivTest, SlidingOffShowsTheButtonReleased)
{
    ControlFrame frame;
    auto* button = frame.add(new CKickButtonKiv(kButton, nullptr, 3, CBitmap(), CPoint()));
    // No mode is set, because this test reads the shown value and not what was heard.
    frame.driver->mouseDown(kInside);
    frame.driver->mouseMove(kOutside, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    frame.driver->mouseMove(kInside, kLButton);
    EXPECT_EQ(button->getValue(), 1.0f);
    frame.driver->mouseUp(kInside);
}

TEST(CKickButtonKivTest, OnlyTheLeftButtonPresses)
{
    ControlFrame frame;
    auto* button = frame.add(new CKickButtonKiv(kButton, nullptr, 3, CBitmap(), CPoint()));
    frame.driver->mouseDown(kInside, kRButton);
    frame.driver->mouseUp(kInside, kRButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    // Not even the begin of an edit may reach the listener.
    EXPECT_TRUE(frame.listener.calls.empty());
}

} // namespace
