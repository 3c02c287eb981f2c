/*
 * Draws one fixed panel at both scales through the same point coordinates, adds three lamps taken
 * from a two-resolution film strip, and writes each result as a PNG. Only the surface's scale
 * differs between the two passes, so the pictures should match apart from their sharpness. The
 * automatic checks cover the strip's second resolution, the writing of the file and one corner
 * pixel.
 */
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CImageSurface.h"

#include "vstgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <numbers>

// A small panel drawn with everything the context offers, saved at 1x and 2x under the build
// folder (pictures/) for a person to look at.
namespace
{
using namespace VSTGUI;

#ifndef KORVANE_PICTURE_DIR
// Used when the build does not name a folder; it is relative to the working directory.
#define KORVANE_PICTURE_DIR "pictures"
#endif

// A strip of 3 frames of 16 x 16 points: a lamp off, dim and lit.
CBitmap lampStrip(double pixelsPerPoint)
{
    CImageSurface strip(16, 48, pixelsPerPoint);
    CDrawContext& context = strip.context();
    const CColor colours[] = {CColor(60, 20, 20), CColor(150, 40, 30), CColor(255, 90, 60)};
    for (int k = 0; k < 3; ++k)
    {
        context.setFillColor(colours[k]);
        context.setFrameColor(kBlackCColor);
        // Each ellipse stays 2 points inside its 16-point cell, which keeps its outline out of the
        // neighbouring frames.
        context.drawEllipse(CRect(2, 2 + 16 * k, 14, 14 + 16 * k), kDrawFilledAndStroked);
    }
    return CBitmap(strip.surface());
}

void drawPanel(CDrawContext& context)
{
    // This fill reaches all edges of the 220 x 120 surface, and the rounded panel on top starts at
    // 6 points, so the corner keeps this colour for the test to read.
    context.setFillColor(CColor(40, 44, 52));
    context.drawRect(CRect(0, 0, 220, 120), kDrawFilled);
    context.setFillColor(CColor(58, 64, 76));
    context.setFrameColor(CColor(110, 120, 140));
    context.drawRoundRect(CRect(6, 6, 214, 114), 8, kDrawFilledAndStroked);

    // A knob: body, outline, pointer, label under it.
    context.saveGlobalState();
    // From here to the restore, coordinates are relative to the knob's top left corner. The
    // restore also brings back the earlier line width; without it the lines further down would be
    // shifted by 16 points and drawn 3 points wide.
    context.translate({16, 16});
    context.setFillColor(CColor(200, 200, 210));
    context.setFrameColor(kBlackCColor);
    context.setLineWidth(2);
    context.drawEllipse(CRect(0, 0, 48, 48), kDrawFilledAndStroked);
    // Measured clockwise from straight up: -135 degrees plus 0.7 of a 270-degree sweep gives 54
    // degrees.
    const double angle = -std::numbers::pi * 0.75 + std::numbers::pi * 1.5 * 0.7;
    context.setFrameColor(CColor(220, 60, 40));
    context.setLineWidth(3);
    // Because zero is straight up and y grows downwards, sine drives x and minus cosine drives y.
    // At 54 degrees the tip is near (38.6, 13.4), to the upper right of the centre.
    context.drawLine({24, 24}, {24 + 18 * std::sin(angle), 24 - 18 * std::cos(angle)});
    context.setFontColor(kWhiteCColor);
    context.setFont(CFontDesc("Arial", 11));
    // The box runs from -6 to 54, wider than the knob but with the same middle at 24.
    context.drawString("Cutoff", CRect(-6, 52, 54, 66));
    context.restoreGlobalState();

    // Sharp one-point lines and a frame, a triangle, a clipped label.
    context.setFrameColor(CColor(240, 240, 240));
    context.drawLine({80, 20}, {200, 20});
    context.drawLine({80, 22}, {80, 60});
    context.drawRect(CRect(90, 28, 140, 58));
    context.setFillColor(CColor(80, 180, 120));
    context.drawPolygon({{150, 58}, {175, 28}, {200, 58}}, kDrawFilled);
    context.setFontColor(CColor(255, 220, 120));
    context.setFont(CFontDesc("Arial", 14, kBoldFace));
    context.drawString("Resonance", CRect(80, 66, 200, 84), kLeftText);
    context.setFontColor(CColor(170, 200, 255));
    context.setFont(CFontDesc("Arial", 11, kItalicFace));
    context.drawString("right aligned and clipped text", CRect(80, 88, 200, 104), kRightText);
    context.setFrameColor(CColor(255, 255, 255, 60));
    // A faint outline of the text's own box, so that the place where the text is cut can be seen.
    context.drawRect(CRect(80, 88, 200, 104));
}

TEST(SamplePictureTest, DrawsThePanelAtOneAndTwoTimes)
{
    std::filesystem::create_directories(KORVANE_PICTURE_DIR);
    for (double scale : {1.0, 2.0})
    {
        CImageSurface surface(220, 120, scale);
        drawPanel(surface.context());
        // Lamps from a strip with a 2x variant: frames 0, 1 and 2.
        CBitmap lamps = lampStrip(1.0);
        CBitmap lamps2x = lampStrip(2.0);
        // The 1x surface goes first and the 2x one second; the strip is used in both passes.
        CBitmap strip(lamps.getSurface(), lamps2x.getSurface());
        ASSERT_TRUE(strip.hasHighResolution());
        // Lamps are 16 points wide at a spacing of 18. For k = 2 the target runs from x = 56 to 72
        // and the offset of 32 points down the strip picks the lit frame.
        for (int k = 0; k < 3; ++k)
            surface.context().drawBitmap(strip, CRect(20 + 18 * k, 86, 36 + 18 * k, 102),
                                         CPoint(0, 16 * k));
        const std::string name = std::string(KORVANE_PICTURE_DIR) + "/draw-sample@" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(surface.writePNG(name)) << name;
        EXPECT_EQ(surface.pixel(0, 0), CColor(40, 44, 52));
    }
}

} // namespace
