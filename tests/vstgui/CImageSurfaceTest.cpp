/*
 * Covers an off-screen surface measured in points but stored in pixels: its size at several
 * scales, what its pixels read back as, and its round trip through a PNG file. Drawing goes
 * through the surface's own context, while clearing, reading and saving are calls on the surface
 * itself. Sizes and clip rectangles are given in points, but pixel reads and the saved image count
 * in pixels.
 */
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"

#include "vstgui/DrawingProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using korvane::test::inkCount;
using korvane::test::TemporaryFolder;

TEST(CImageSurfaceTest, PixelsAreThePointsTimesTheScaleRoundedUp)
{
    struct Case
    {
        CCoord width, height;
        double scale;
        int pixelWidth, pixelHeight;
    };
    // A height of 3 at scale 1.5 is 4.5 pixels and becomes 5. A width of 10 at 1.1 must stay 11,
    // and an empty width stays 0.
    const Case cases[] = {{20, 10, 1.0, 20, 10},
                          {20, 10, 2.0, 40, 20},
                          {10, 3, 1.5, 15, 5},
                          {10, 10, 1.1, 11, 11},
                          {0, 5, 2.0, 0, 10}};
    for (const Case& c : cases)
    {
        CImageSurface surface(c.width, c.height, c.scale);
        EXPECT_EQ(surface.getPixelWidth(), c.pixelWidth) << c.width << " at " << c.scale;
        EXPECT_EQ(surface.getPixelHeight(), c.pixelHeight) << c.height << " at " << c.scale;
        EXPECT_EQ(surface.context().getScaleFactor(), c.scale);
        // The clip is in points, so the pixel width is divided back: 15 / 1.5 = 10.
        EXPECT_EQ(surface.context().getClipRect().right, c.pixelWidth / c.scale);
    }
}

TEST(CImageSurfaceTest, StartsTransparentClearsAndReadsUnpremultiplied)
{
    CImageSurface surface(8, 8);
    EXPECT_EQ(inkCount(surface), 0);
    surface.clear(CColor(255, 0, 0, 128));
    const CColor half = surface.pixel(3, 3);
    EXPECT_EQ(half.alpha, 128);
    // Premultiplied storage would hold about 128 for red here; reading divides the alpha out
    // again.
    EXPECT_EQ(half.red, 255);
    EXPECT_EQ(half.green, 0);
    surface.context().setClipRect(CRect(0, 0, 1, 1));
    surface.clear(kGreenCColor);
    EXPECT_EQ(surface.pixel(7, 7), kGreenCColor) << "clearing ignores the clip";
    // Reads just outside the 8 by 8 pixels give transparent black, on either side.
    EXPECT_EQ(surface.pixel(-1, 0), CColor(0, 0, 0, 0));
    EXPECT_EQ(surface.pixel(8, 0), CColor(0, 0, 0, 0));
}

TEST(CImageSurfaceTest, WritesAPngThatLoadsBack)
{
    TemporaryFolder folder;
    CImageSurface surface(12, 7, 2.0);
    surface.context().setFillColor(kMagentaCColor);
    surface.context().drawRect(CRect(0, 0, 12, 7), kDrawFilled);
    ASSERT_TRUE(surface.writePNG(folder.file("out.png")));
    CBitmap back(folder.file("out.png"));
    EXPECT_EQ(back.getWidth(), 24.0);
    EXPECT_EQ(back.getHeight(), 14.0);
    EXPECT_FALSE(surface.writePNG(folder.file("no/such/folder/out.png")));
}

} // namespace
