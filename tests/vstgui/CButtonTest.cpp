/*
 * Presses, drags and clicks kick and on/off buttons through a ControlFrame's driver, then checks
 * the calls its listener recorded and the pixels of a new render. A button handed to ui.add lives
 * in that frame, so the tests keep a plain pointer to read its state. The value picks what is
 * painted: 0 shows the red first frame, 1 the blue second one.
 */
#include "ControlProbes.h"
#include "DrawingProbe.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CKickButton.h"
#include "platform/vstgui/COnOffButton.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using Kinds = std::vector<std::string>;

const CColor kFirstFrame(200, 0, 0);
const CColor kSecondFrame(0, 0, 200);

// Two frames of 40 x 20 points, red over blue.
CBitmap twoFrames()
{
    CImageSurface strip(40, 40);
    strip.context().setFillColor(kFirstFrame);
    strip.context().drawRect(CRect(0, 0, 40, 20), kDrawFilled);
    strip.context().setFillColor(kSecondFrame);
    strip.context().drawRect(CRect(0, 20, 40, 40), kDrawFilled);
    return CBitmap(strip.surface());
}

// The same size as one frame of the strip, 40 x 20, so a single frame fills the button. kInside is
// its centre.
const CRect kButton(10, 10, 50, 30);
const CPoint kInside(30, 20);

TEST(KickButtonTest, PressAndReleaseNotifyMaxThenMin)
{
    ControlFrame ui;
    auto* button = ui.add(new CKickButton(kButton, nullptr, 7, twoFrames(), 20));
    ui.driver->mouseDown(kInside);
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed"}));
    // The render has to come while the button is still held, because the pressed look ends with
    // the release.
    EXPECT_EQ(ui.render()->pixel(30, 20), kSecondFrame) << "pressed";
    ui.driver->mouseUp(kInside);
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "changed", "end"}));
    EXPECT_EQ(ui.listener.changes(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(ui.render()->pixel(30, 20), kFirstFrame) << "released";
    EXPECT_EQ(button->getValue(), 0.0f);
}

TEST(KickButtonTest, SlidingOffLetsGoAndBackPressesAgain)
{
    ControlFrame ui;
    auto* button = ui.add(new CKickButton(kButton));
    ui.driver->mouseDown(kInside);
    ui.driver->mouseMove({100, 100}, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    ui.driver->mouseMove(kInside, kLButton);
    EXPECT_EQ(button->getValue(), 1.0f);
    ui.driver->mouseMove({100, 100}, kLButton);
    // The slide off has already brought the value to 0, so this release adds no fifth change, just
    // the end of the one edit.
    ui.driver->mouseUp({100, 100});
    EXPECT_EQ(ui.listener.changes(), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(ui.listener.oneEdit());
}

TEST(KickButtonTest, WithoutABitmapFillsInTheStateColour)
{
    ControlFrame ui;
    auto* button = ui.add(new CKickButton(kButton));
    button->setColors(kFirstFrame, kSecondFrame);
    EXPECT_TRUE(korvane::test::coversExactly(*ui.render(), kButton, kFirstFrame));
    ui.driver->mouseDown(kInside);
    EXPECT_TRUE(korvane::test::coversExactly(*ui.render(), kButton, kSecondFrame));
    ui.driver->mouseUp(kInside);
}

TEST(OnOffButtonTest, EachClickTogglesInItsOwnEdit)
{
    ControlFrame ui;
    auto* button = ui.add(new COnOffButton(kButton, nullptr, 3, twoFrames(), 20));
    ui.driver->click(kInside);
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(ui.render()->pixel(30, 20), kSecondFrame);
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "end"}));
    ui.driver->click(kInside);
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(ui.render()->pixel(30, 20), kFirstFrame);
    // A double click is two toggles, not a reset.
    ui.driver->doubleClick(kInside);
    // Starting from off, the two toggles give 1 and then 0, so the button ends up off again.
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(ui.listener.changes(), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST(OnOffButtonTest, ARightClickOrTheWheelLeavesIt)
{
    ControlFrame ui;
    auto* button = ui.add(new COnOffButton(kButton));
    ui.driver->click(kInside, kRButton);
    ui.driver->wheel(kInside, 1.0f);
    EXPECT_FALSE(button->isOn());
    // Not even an empty begin and end pair may reach the listener.
    EXPECT_TRUE(ui.listener.calls.empty());
}

} // namespace
