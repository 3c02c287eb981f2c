/*
 * Checks how pictures are loaded from PNG files or cairo surfaces and how they are drawn. The
 * file-based tests write solid colours into a temporary folder, load them through CBitmap, draw
 * into an in-memory surface and compare its pixels. Rectangles and offsets are in points, while
 * pixel() counts device pixels, so at scale 2 one point covers two pixels each way. A second
 * picture of twice the size may stand beside the first, and it is drawn at scales above one
 * without changing the size in points.
 */
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CImageSurface.h"

#include "vstgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <vector>

namespace
{
using namespace VSTGUI;
using korvane::test::coversExactly;
using korvane::test::inkCount;
using korvane::test::TemporaryFolder;

constexpr CColor kClear(0, 0, 0, 0);

// A PNG of solid frames stacked from the top, each width x height pixels.
void writeStrip(const std::string& path, int width, int height, const std::vector<CColor>& frames)
{
    // One surface holds all frames, so four frames of height 8 make a picture 32 pixels high, with
    // frame k starting at row 8 * k.
    CImageSurface strip(width, height * static_cast<CCoord>(frames.size()));
    for (std::size_t k = 0; k < frames.size(); ++k)
    {
        strip.context().setFillColor(frames[k]);
        strip.context().drawRect(
            CRect(0, height * static_cast<CCoord>(k), width, height * static_cast<CCoord>(k + 1)),
            kDrawFilled);
    }
    ASSERT_TRUE(strip.writePNG(path));
}

TEST(CBitmapTest, LoadsAPngWithItsSizeInPoints)
{
    TemporaryFolder folder;
    writeStrip(folder.file("knob.png"), 10, 8, {kRedCColor, kGreenCColor});
    CBitmap bitmap(folder.file("knob.png"));
    ASSERT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 10.0);
    // The height is that of the whole strip, two frames of 8; the bitmap itself knows nothing of
    // frames.
    EXPECT_EQ(bitmap.getHeight(), 16.0);
    EXPECT_FALSE(bitmap.hasHighResolution());

    CBitmap copy(bitmap);
    // Moves from the copy, so the original stays usable for the comparison below.
    CBitmap moved(std::move(copy));
    EXPECT_TRUE(moved.isLoaded());
    EXPECT_EQ(moved.getSurface(), bitmap.getSurface()) << "copies share the picture";
}

TEST(CBitmapTest, DrawsFrameKOfAStripAtBothScales)
{
    TemporaryFolder folder;
    const std::vector<CColor> frames = {kRedCColor, kGreenCColor, kBlueCColor, kYellowCColor};
    writeStrip(folder.file("strip.png"), 10, 8, frames);
    CBitmap strip(folder.file("strip.png"));
    ASSERT_TRUE(strip.isLoaded());
    for (double scale : {1.0, 2.0})
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", frame " << k);
            CImageSurface surface(30, 30, scale);
            const CRect place(5, 7, 15, 15);
            // The rectangle has the size of one frame and the offset selects which: for k = 2 it
            // starts at 16 and shows rows 16 to 23.
            surface.context().drawBitmap(strip, place, CPoint(0, 8.0 * k));
            // Exactly the frame's colour over exactly the rectangle: at 2x, where the 1x
            // picture is scaled up, no row of a neighbouring frame blends in either.
            EXPECT_TRUE(coversExactly(surface, place, frames[k]));
        }
}

TEST(CBitmapTest, DrawsOnlyWhereTheBitmapIsInsideTheRect)
{
    TemporaryFolder folder;
    writeStrip(folder.file("small.png"), 6, 4, {kRedCColor});
    CBitmap bitmap(folder.file("small.png"));
    CImageSurface surface(30, 30);
    // Rect bigger than the rest of the bitmap from the offset: only the 4 x 3 that remain.
    surface.context().drawBitmap(bitmap, CRect(10, 10, 30, 30), CPoint(2, 1));
    EXPECT_TRUE(coversExactly(surface, CRect(10, 10, 14, 13), kRedCColor));
}

TEST(CBitmapTest, OpacityHalfOverBlackGivesHalfTheColour)
{
    TemporaryFolder folder;
    writeStrip(folder.file("white.png"), 10, 10, {CColor(200, 100, 255)});
    CBitmap bitmap(folder.file("white.png"));
    CImageSurface surface(20, 20);
    surface.clear(kBlackCColor);
    surface.context().drawBitmap(bitmap, CRect(0, 0, 10, 10), {}, 0.5f);
    const CColor got = surface.pixel(5, 5);
    // Half of 200 over black is 100, half of 100 is 50 and half of 255 about 128. The tolerance of
    // 2 covers rounding in 8-bit channels.
    EXPECT_NEAR(got.red, 100, 2);
    EXPECT_NEAR(got.green, 50, 2);
    EXPECT_NEAR(got.blue, 128, 2);
    EXPECT_EQ(got.alpha, 255);
    // Outside the drawn rectangle nothing changes. The same pixel serves the next check, so it has
    // to be black beforehand.
    EXPECT_EQ(surface.pixel(15, 15), kBlackCColor);

    surface.context().drawBitmap(bitmap, CRect(10, 10, 20, 20), {}, 0.0f);
    EXPECT_EQ(surface.pixel(15, 15), kBlackCColor) << "opacity 0 draws nothing";
}

TEST(CBitmapTest, MissingOrUnreadableFileGivesAnEmptyBitmapThatDrawsNothing)
{
    TemporaryFolder folder;
    {
        // The inner block closes the stream, so the text is in the file before the bitmap tries to
        // read it.
        std::ofstream text(folder.file("not-a.png"));
        text << "this is no PNG";
    }
    std::ofstream(folder.file("empty.png")).close();
    for (const std::string& path :
         {folder.file("missing.png"), folder.file("not-a.png"), folder.file("empty.png"),
          folder.path().string(), std::string()})
    {
        SCOPED_TRACE(path);
        CBitmap bitmap(path);
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0.0);
        EXPECT_EQ(bitmap.getHeight(), 0.0);
        CImageSurface surface(20, 20, 2.0);
        surface.clear(kGreyCColor);
        surface.context().drawBitmap(bitmap, CRect(0, 0, 20, 20));
        // The grey laid down first must be intact everywhere, so an empty bitmap neither paints
        // nor erases.
        EXPECT_TRUE(coversExactly(surface, CRect(0, 0, 20, 20), kGreyCColor));
    }
    CBitmap none;
    EXPECT_FALSE(none.isLoaded());
    EXPECT_FALSE(CBitmap(nullptr).isLoaded());
}

TEST(CBitmapTest, TheTwoTimesFileIsUsedAboveScaleOne)
{
    TemporaryFolder folder;
    // The two files differ in colour, so the result shows which of them was drawn.
    writeStrip(folder.file("led.png"), 10, 10, {kRedCColor});
    writeStrip(folder.file("led@2x.png"), 20, 20, {kBlueCColor});
    // Only the plain path is given; the larger file is found by the name that highResolutionPath
    // builds, with @2x before the extension.
    CBitmap bitmap(folder.file("led.png"));
    ASSERT_TRUE(bitmap.hasHighResolution());
    EXPECT_EQ(bitmap.getWidth(), 10.0) << "the size stays the 1x one, in points";

    CImageSurface one(20, 20, 1.0);
    one.context().drawBitmap(bitmap, CRect(5, 5, 15, 15));
    EXPECT_TRUE(coversExactly(one, CRect(5, 5, 15, 15), kRedCColor));
    CImageSurface two(20, 20, 2.0);
    two.context().drawBitmap(bitmap, CRect(5, 5, 15, 15));
    EXPECT_TRUE(coversExactly(two, CRect(5, 5, 15, 15), kBlueCColor));
    EXPECT_EQ(CBitmap::highResolutionPath("dir/led.png"), "dir/led@2x.png");
}

TEST(CBitmapTest, TheTwoTimesPixelsLandOneToOne)
{
    // Columns alternating black and white at 2x resolution come out unblurred at scale 2,
    // frame 1 of the 2x strip included.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    // Twice 4 is 8 on both sides, as a matching variant must be. The small image stays unpainted,
    // so the stripes can only come from this one.
    cairo_surface_t* image2x = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(image2x);
    for (int x = 0; x < 8; ++x)
    {
        // x % 2 is 0 or 1 for all three channels, giving black in even columns and white in odd
        // ones.
        cairo_set_source_rgb(cr, x % 2, x % 2, x % 2);
        cairo_rectangle(cr, x, 0, 1, 8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    CBitmap bitmap(image, image2x);
    // The bitmap is drawn after both surfaces are released here, so it must hold references of its
    // own.
    cairo_surface_destroy(image);
    cairo_surface_destroy(image2x);
    ASSERT_TRUE(bitmap.hasHighResolution());

    CImageSurface surface(10, 10, 2.0);
    // The offset is in points too: 2 points down is row 4 of the larger image. The 4 by 2 point
    // rectangle covers pixels 6 to 13 across and 6 to 9 down, and since it starts at an even
    // column, source and target columns agree in parity.
    surface.context().drawBitmap(bitmap, CRect(3, 3, 7, 5), CPoint(0, 2));
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 14; ++x)
            EXPECT_EQ(surface.pixel(x, y), x % 2 ? kWhiteCColor : kBlackCColor) << x << "," << y;
    // The loop has checked the 32 pixels inside the rectangle; this count shows there is no ink
    // outside it.
    EXPECT_EQ(inkCount(surface), 4 * 8);
}

TEST(CBitmapTest, ATwoTimesVariantOfTheWrongSizeIsLeftOut)
{
    TemporaryFolder folder;
    writeStrip(folder.file("odd.png"), 10, 10, {kRedCColor});
    // The height of 20 fits but the width of 19 is not twice 10, and one wrong side is enough to
    // refuse the variant.
    writeStrip(folder.file("odd@2x.png"), 19, 20, {kBlueCColor});
    CBitmap bitmap(folder.file("odd.png"));
    EXPECT_TRUE(bitmap.isLoaded());
    EXPECT_FALSE(bitmap.hasHighResolution());
    CImageSurface two(20, 20, 2.0);
    two.context().drawBitmap(bitmap, CRect(0, 0, 10, 10));
    // Red proves that the plain picture was scaled up instead.
    EXPECT_EQ(two.pixel(10, 10), kRedCColor);
}

} // namespace
