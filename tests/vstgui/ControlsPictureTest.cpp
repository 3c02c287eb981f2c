/*
 * Draws a film strip at both scales, joins the two into one bitmap, fills a 340 x 210 frame with
 * controls at fixed values and renders it to a PNG at each scale. The test only checks that the
 * file was written and that one corner pixel has the background colour; the rest is left to the
 * eye. The joined strip is made before the frames and outlives them, because the film-strip knob
 * draws from it.
 */
#include "platform/vstgui/CAnimKnob.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CKickButton.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CSlider.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CVuMeter.h"
#include "platform/vstgui/CXYPad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

// One of every control on a panel, saved at 1x and 2x under the build folder (pictures/) for a
// person to look at.
namespace
{
using namespace VSTGUI;

#ifndef KORVANE_PICTURE_DIR
// A fallback for builds that do not define the folder; being relative, it depends on the working
// directory.
#define KORVANE_PICTURE_DIR "pictures"
#endif

// A film strip of 31 frames of a 40-point ring filling up clockwise.
CBitmap ringStrip(double scale)
{
    constexpr int kFrames = 31;
    // Frames are stacked downwards, so the strip is 40 points wide and 40 * 31 = 1240 points high.
    CImageSurface strip(40, 40.0 * kFrames, scale);
    CDrawContext& context = strip.context();
    for (int k = 0; k < kFrames; ++k)
    {
        const CCoord top = 40.0 * k;
        context.setFillColor(CColor(50, 54, 64));
        context.drawEllipse(CRect(2, top + 2, 38, top + 38), kDrawFilled);
        // 31 frames make 30 steps, hence the division by kFrames - 1: frame 0 is at 135 degrees,
        // frame 15 at 270 and frame 30 at 405. With y growing downwards that runs from lower left
        // over straight up to lower right.
        const double degrees = 135.0 + 270.0 * k / (kFrames - 1);
        const double radians = degrees * std::numbers::pi / 180.0;
        context.setFrameColor(CColor(255, 180, 60));
        context.setLineWidth(3);
        // The line is 15 points long and 3 wide inside a disc of radius 18, so it cannot spill
        // into the neighbouring frame.
        context.drawLine({20, top + 20},
                         {20 + 15 * std::cos(radians), top + 20 + 15 * std::sin(radians)});
    }
    return CBitmap(strip.surface());
}

void addControls(CFrame& frame, CBitmap& strip)
{
    auto* knob = new CKnob(CRect(10, 10, 60, 60));
    knob->setValue(0.3f);
    frame.addView(knob);
    // 31 and 40 repeat the frame count and frame height of ringStrip and have to change together
    // with it.
    auto* anim = new CAnimKnob(CRect(70, 15, 110, 55), nullptr, 1, 31, 40, strip);
    anim->setValue(0.7f);
    frame.addView(anim);
    frame.addView(new CKickButton(CRect(120, 20, 160, 40)));
    auto* onOff = new COnOffButton(CRect(170, 20, 210, 40));
    onOff->setValue(1.0f);
    frame.addView(onOff);

    auto* slider = new CSlider(CRect(10, 75, 150, 91));
    slider->setValue(0.6f);
    frame.addView(slider);
    auto* vertical = new CSlider(CRect(220, 10, 236, 110), nullptr, 2, kVertical);
    vertical->setValue(0.25f);
    frame.addView(vertical);
    auto* menu = new COptionMenu(CRect(10, 100, 150, 122));
    for (const char* name : {"Saw", "Square", "Triangle"})
        menu->addEntry(name);
    menu->setCurrent(1);
    frame.addView(menu);

    auto* display = new CParamDisplay(CRect(10, 130, 80, 150));
    display->setValue(0.42f);
    frame.addView(display);
    auto* label = new CTextLabel(CRect(90, 130, 150, 150), "Cutoff");
    label->setStyle(kNoFrame);
    frame.addView(label);
    auto* edit = new CTextEdit(CRect(10, 158, 150, 178), nullptr, 3, "Init patch");
    edit->setStyle(kRoundRectStyle);
    frame.addView(edit);
    frame.setFocusView(edit);

    auto* pad = new CXYPad(CRect(160, 120, 240, 200));
    // The pad holds both coordinates in one float, so 0.7 and 0.3 are packed before they are set.
    pad->setValue(CXYPad::calculateValue(0.7f, 0.3f));
    frame.addView(pad);
    auto* meter = new CVuMeter(CRect(250, 10, 264, 110), 12);
    meter->setValue(0.66f);
    frame.addView(meter);
    auto* bar = new CVuMeter(CRect(250, 120, 330, 132), 10, kHorizontal);
    bar->setValue(0.8f);
    frame.addView(bar);
}

TEST(ControlsPictureTest, DrawsEveryControlAtOneAndTwoTimes)
{
    std::filesystem::create_directories(KORVANE_PICTURE_DIR);
    CBitmap strip1 = ringStrip(1.0);
    CBitmap strip2 = ringStrip(2.0);
    CBitmap strip(strip1.getSurface(), strip2.getSurface());
    for (double scale : {1.0, 2.0})
    {
        // A new frame for each scale makes both pictures start from the same control state.
        CFrame frame(CRect(0, 0, 340, 210));
        frame.setBackgroundColor(CColor(40, 44, 52));
        addControls(frame, strip);
        CImageSurface surface(340, 210, scale);
        frame.drawAll(surface.context());
        // The cast gives "1" and "2" in the name, where std::to_string of a double would give
        // "1.000000".
        const std::string name = std::string(KORVANE_PICTURE_DIR) + "/controls@" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(surface.writePNG(name)) << name;
        // The controls start at 10 points from the left and top, so this corner shows bare
        // background.
        EXPECT_EQ(surface.pixel(0, 0), CColor(40, 44, 52));
    }
}

} // namespace
