/*
 * Draws on image surfaces in memory and reads the pixels back to pin down where CDrawContext puts
 * ink. Drawing calls take points while pixel() takes device pixels, so the tests multiply point
 * positions by the scale before probing. The ScaledDrawing tests run at 1x and 2x and expect the
 * same shape in points at both. The others cover the starting state, a borrowed cairo context,
 * antialiasing and degenerate shapes.
 */
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CImageSurface.h"

#include "vstgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace
{
using namespace VSTGUI;
using korvane::test::coversExactly;
using korvane::test::inkBounds;
using korvane::test::inkCount;
using korvane::test::inked;

// What a pixel reads as when nothing was drawn on it.
constexpr CColor kClear(0, 0, 0, 0);

// Other tests here lean on these defaults. For example, EvenLineWidthsAreSharpToo expects black
// without setting a frame colour, and FilledAndStrokedRectHasFrameOverFill counts on a line width
// of 1.
TEST(CDrawContextTest, StartsWithTheDocumentedState)
{
    CImageSurface surface(20, 20);
    CDrawContext& context = surface.context();
    EXPECT_EQ(context.getFrameColor(), kBlackCColor);
    EXPECT_EQ(context.getFillColor(), kWhiteCColor);
    EXPECT_EQ(context.getFontColor(), kBlackCColor);
    EXPECT_EQ(context.getLineWidth(), 1.0);
    EXPECT_TRUE(context.getAntialias());
    EXPECT_EQ(context.getFont(), CFontDesc("Sans", 12));
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 20, 20));
    EXPECT_EQ(context.getScaleFactor(), 1.0);
}

TEST(CDrawContextTest, LeavesTheCairoContextAsItFoundIt)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cairo = cairo_create(target);
    {
        // Scoped in its own block so that the destructor runs before the checks. It has to undo
        // the 2x scale, the translation, the clip and the save that is still open.
        CDrawContext context(cairo, 2.0);
        context.saveGlobalState(); // left unbalanced on purpose
        context.translate({3, 4});
        context.setClipRect(CRect(0, 0, 5, 5));
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    // An xx of 1 shows the 2x scale is gone, and an x0 of 0 shows the translation is. The clip is
    // back to the full width of 40 instead of 5 points.
    EXPECT_EQ(matrix.xx, 1.0);
    EXPECT_EQ(matrix.x0, 0.0);
    double x1, y1, x2, y2;
    cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2 - x1, 40.0);
    // Cairo records a restore without a matching save as an error on the context, so this also
    // catches one restore too many.
    EXPECT_EQ(cairo_status(cairo), CAIRO_STATUS_SUCCESS);
    // The context holds its own reference to the surface, so both have to be released.
    cairo_destroy(cairo);
    cairo_surface_destroy(target);
}

// The parameter is the number of device pixels per point.
class ScaledDrawing : public ::testing::TestWithParam<double>
{
protected:
    double scale() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDrawing, ::testing::Values(1.0, 2.0),
                         korvane::test::scaleName);

// The right and bottom edges are exclusive: 7 x 5 points, which is 35 pixels at 1x and 140 at 2x.
TEST_P(ScaledDrawing, FilledRectCoversExactlyItsPixels)
{
    CImageSurface surface(20, 16, scale());
    surface.context().setFillColor(kRedCColor);
    surface.context().drawRect(CRect(3, 4, 10, 9), kDrawFilled);
    EXPECT_TRUE(coversExactly(surface, CRect(3, 4, 10, 9), kRedCColor));
}

TEST_P(ScaledDrawing, OnePointLinesAreSharpAndCoverThePointsUpToTheirEnd)
{
    // One pixel wide at 1x, two at 2x: the same as the one-point-high rectangle.
    CImageSurface horizontal(20, 16, scale());
    horizontal.context().setFrameColor(kBlueCColor);
    horizontal.context().drawLine({2, 5}, {12, 5});
    // A stroke centred on y = 5 would half cover rows 4 and 5 at 1x. The line is expected wholly
    // in the point below its coordinate, and at 2x too, where it fills pixel rows 10 and 11.
    // Column 12, the end point, stays empty.
    EXPECT_TRUE(coversExactly(horizontal, CRect(2, 5, 12, 6), kBlueCColor));

    CImageSurface vertical(20, 16, scale());
    vertical.context().setFrameColor(kBlueCColor);
    vertical.context().drawLine({7, 1}, {7, 11});
    EXPECT_TRUE(coversExactly(vertical, CRect(7, 1, 8, 11), kBlueCColor));
}

TEST_P(ScaledDrawing, EvenLineWidthsAreSharpToo)
{
    CImageSurface surface(20, 16, scale());
    surface.context().setLineWidth(2);
    surface.context().drawLine({2, 5}, {12, 5});
    // An even width is centred on the coordinate without a shift, one point to each side: y = 5
    // covers 4 to 6.
    EXPECT_TRUE(coversExactly(surface, CRect(2, 4, 12, 6), kBlackCColor));
}

TEST_P(ScaledDrawing, StrokedRectOutlineLiesInsideTheRect)
{
    for (CCoord width : {1.0, 2.0, 3.0})
    {
        SCOPED_TRACE(width);
        CImageSurface surface(20, 16, scale());
        surface.context().setLineWidth(width);
        surface.context().setFrameColor(kGreenCColor);
        surface.context().drawRect(CRect(2, 3, 14, 13));
        const double s = scale();
        for (int y = 0; y < surface.getPixelHeight(); ++y)
            for (int x = 0; x < surface.getPixelWidth(); ++x)
            {
                // The centre of the pixel in points, so that a test never falls on an edge. Pixel
                // 5 at 2x gives 5.5 / 2 = 2.75.
                const CPoint p((x + 0.5) / s, (y + 0.5) / s);
                CRect inner(2, 3, 14, 13);
                // What is left after taking the line width off each side. For a width of 3 the
                // hollow part is (5, 6)-(11, 10).
                inner.inset(width, width);
                const bool ring = CRect(2, 3, 14, 13).pointInside(p) && !inner.pointInside(p);
                // Asserts instead of expecting, so that a wrong outline ends the test at its first
                // bad pixel and does not report hundreds.
                ASSERT_EQ(surface.pixel(x, y), ring ? kGreenCColor : kClear) << x << "," << y;
            }
    }
}

TEST_P(ScaledDrawing, FilledAndStrokedRectHasFrameOverFill)
{
    CImageSurface surface(20, 16, scale());
    CDrawContext& context = surface.context();
    context.setFillColor(kYellowCColor);
    context.setFrameColor(kBlueCColor);
    context.drawRect(CRect(2, 2, 12, 12), kDrawFilledAndStroked);
    const int s = static_cast<int>(scale());
    // The frame is one point wide, so at 2x it takes pixel columns 4 and 5 and the fill starts at
    // 6. On the right, 12 * s - 1 is the last column inside and 12 * s the first one outside.
    EXPECT_EQ(surface.pixel(2 * s, 6 * s), kBlueCColor);
    EXPECT_EQ(surface.pixel(12 * s - 1, 6 * s), kBlueCColor);
    EXPECT_EQ(surface.pixel(3 * s, 6 * s), kYellowCColor);
    EXPECT_EQ(surface.pixel(6 * s, 6 * s), kYellowCColor);
    EXPECT_EQ(surface.pixel(12 * s, 6 * s), kClear);
}

TEST(CDrawContextTest, AntialiasOffPaintsOnlyWholePixels)
{
    auto countPartial = [](bool antialias)
    {
        CImageSurface surface(30, 30);
        surface.context().setAntialias(antialias);
        surface.context().setLineWidth(2);
        surface.context().drawLine({1, 2}, {27, 19});
        surface.context().drawEllipse(CRect(3, 3, 25, 28), kDrawFilled);
        int partial = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const uint8_t a = surface.pixel(x, y).alpha;
                partial += (a != 0 && a != 255) ? 1 : 0;
            }
        // Without this, a context that painted nothing would pass the check for no partial pixels.
        EXPECT_GT(inkCount(surface), 100);
        return partial;
    };
    EXPECT_EQ(countPartial(false), 0);
    EXPECT_GT(countPartial(true), 10) << "smoothed edges have partial coverage";
}

TEST_P(ScaledDrawing, ClipStopsDrawingAndNests)
{
    CImageSurface surface(30, 30, scale());
    CDrawContext& context = surface.context();
    context.setFillColor(kRedCColor);
    context.setClipRect(CRect(5, 5, 20, 20));
    EXPECT_EQ(context.getClipRect(), CRect(5, 5, 20, 20));
    context.setClipRect(CRect(10, 0, 30, 15));
    EXPECT_EQ(context.getClipRect(), CRect(10, 5, 20, 15)) << "a clip intersects the one before";
    context.drawRect(CRect(0, 0, 30, 30), kDrawFilled);
    EXPECT_TRUE(coversExactly(surface, CRect(10, 5, 20, 15), kRedCColor));
}

TEST_P(ScaledDrawing, TranslateMovesDrawingAndTheClip)
{
    CImageSurface surface(30, 30, scale());
    CDrawContext& context = surface.context();
    context.setClipRect(CRect(0, 0, 20, 20));
    context.translate({5, 3});
    context.translate({1, 1});
    EXPECT_EQ(context.getOrigin(), CPoint(6, 4));
    // The clip stays put on the surface, so its coordinates move the other way: (0, 0)-(20, 20)
    // less the origin (6, 4).
    EXPECT_EQ(context.getClipRect(), CRect(-6, -4, 14, 16));
    context.setFillColor(kBlueCColor);
    context.drawRect(CRect(0, 0, 4, 2), kDrawFilled);
    EXPECT_TRUE(coversExactly(surface, CRect(6, 4, 10, 6), kBlueCColor));
    // The clip set before the translation still holds, where it was.
    context.drawRect(CRect(10, 10, 40, 40), kDrawFilled);
    // The rectangle starts at (16, 14) on the surface and would reach past 40, but the clip still
    // ends at 20. The probe at 21 is therefore empty and the one at 19 painted.
    EXPECT_FALSE(inked(surface, static_cast<int>(21 * scale()), static_cast<int>(21 * scale())));
    EXPECT_TRUE(inked(surface, static_cast<int>(19 * scale()), static_cast<int>(19 * scale())));
}

TEST_P(ScaledDrawing, RestoreBringsBackColoursClipOriginAndWidth)
{
    CImageSurface surface(30, 30, scale());
    CDrawContext& context = surface.context();
    context.setFillColor(kRedCColor);
    context.setClipRect(CRect(0, 0, 20, 20));
    context.saveGlobalState();
    context.setFillColor(kBlueCColor);
    context.setFrameColor(kGreenCColor);
    context.setLineWidth(4);
    context.setAntialias(false);
    context.setFont(CFontDesc("Serif", 30, kBoldFace));
    context.translate({2, 2});
    // Given after the translation by (2, 2), so this clip lies at (2, 2)-(5, 5) on the surface.
    // That is why the probe at 3 below is blue and the one at 6 is clear.
    context.setClipRect(CRect(0, 0, 3, 3));
    context.drawRect(CRect(0, 0, 30, 30), kDrawFilled);
    context.restoreGlobalState();

    EXPECT_EQ(context.getFillColor(), kRedCColor);
    EXPECT_EQ(context.getFrameColor(), kBlackCColor);
    EXPECT_EQ(context.getLineWidth(), 1.0);
    EXPECT_TRUE(context.getAntialias());
    EXPECT_EQ(context.getFont(), CFontDesc());
    EXPECT_EQ(context.getOrigin(), CPoint());
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 20, 20));
    // Drawn without setting anything again, so its colour, place and clipped edge at 20 all come
    // from the restored state.
    context.drawRect(CRect(10, 10, 25, 25), kDrawFilled);
    const int s = static_cast<int>(scale());
    EXPECT_EQ(surface.pixel(3 * s, 3 * s), kBlueCColor) << "drawn inside the inner clip";
    EXPECT_EQ(surface.pixel(6 * s, 6 * s), kClear) << "outside the inner clip";
    EXPECT_EQ(surface.pixel(15 * s, 15 * s), kRedCColor) << "red again, in the outer clip";
    EXPECT_EQ(surface.pixel(22 * s, 22 * s), kClear) << "outside the outer clip";
    context.restoreGlobalState(); // one too many: ignored
    EXPECT_EQ(context.getFillColor(), kRedCColor);
}

TEST_P(ScaledDrawing, EllipseAndRoundRectLeaveTheCornerPixels)
{
    const int s = static_cast<int>(scale());
    const int last = 20 * s - 1;
    for (CDrawStyle style : {kDrawFilled, kDrawStroked})
    {
        CImageSurface ellipse(20, 20, scale());
        ellipse.context().setFillColor(kRedCColor);
        ellipse.context().drawEllipse(CRect(0, 0, 20, 20), style);
        CImageSurface round(20, 20, scale());
        round.context().setFillColor(kRedCColor);
        round.context().drawRoundRect(CRect(0, 0, 20, 20), 6, style);
        for (const CImageSurface* surface : {&ellipse, &round})
        {
            SCOPED_TRACE(surface == &ellipse ? "ellipse" : "round rect");
            SCOPED_TRACE(style == kDrawFilled ? "filled" : "stroked");
            EXPECT_FALSE(inked(*surface, 0, 0));
            EXPECT_FALSE(inked(*surface, last, 0));
            EXPECT_FALSE(inked(*surface, 0, last));
            EXPECT_FALSE(inked(*surface, last, last));
            // The middles of the sides are painted, the centre only when filled.
            EXPECT_GT(surface->pixel(10 * s, 0).alpha, 200);
            EXPECT_GT(surface->pixel(0, 10 * s).alpha, 200);
            EXPECT_GT(surface->pixel(last, 10 * s).alpha, 200);
            EXPECT_GT(surface->pixel(10 * s, last).alpha, 200);
            EXPECT_EQ(inked(*surface, 10 * s, 10 * s), style == kDrawFilled);
            EXPECT_TRUE(inkBounds(*surface) == CRect(0, 0, 20 * s, 20 * s));
        }
    }
    // The round rect's straight sides are flat: the whole edge row between the corners.
    CImageSurface round(20, 20, scale());
    round.context().drawRoundRect(CRect(0, 0, 20, 20), 6, kDrawFilled);
    // With a radius of 6, the corners take the first and last 6 of the 20 points, which leaves 6
    // to 14 straight.
    for (int x = 6 * s; x < 14 * s; ++x)
        EXPECT_EQ(round.pixel(x, 0).alpha, 255) << x;
}

TEST_P(ScaledDrawing, PolygonFillsTheInsideOfATriangle)
{
    CImageSurface surface(30, 30, scale());
    const int s = static_cast<int>(scale());
    surface.context().setFillColor(kGreenCColor);
    surface.context().drawPolygon({{0, 0}, {20, 0}, {0, 20}}, kDrawFilled);
    // The slanted side is the line x + y = 20. (8, 8) adds up to 16 and lies inside, (12, 12) to
    // 24 and lies outside.
    EXPECT_EQ(surface.pixel(3 * s, 3 * s), kGreenCColor);
    EXPECT_EQ(surface.pixel(8 * s, 8 * s), kGreenCColor);
    EXPECT_EQ(surface.pixel(12 * s, 12 * s), kClear) << "beyond the hypotenuse";
    EXPECT_EQ(surface.pixel(25 * s, 2 * s), kClear);

    CImageSurface outline(30, 30, scale());
    outline.context().drawPolygon({{0, 0}, {20, 0}, {0, 20}});
    EXPECT_EQ(outline.pixel(5 * s, 5 * s), kClear) << "a stroked polygon is hollow";
    EXPECT_EQ(outline.pixel(10 * s, 0), kBlackCColor) << "sharp top edge";
    // The left edge runs from the last point back to the first, which the list does not repeat, so
    // the stroke has to close the polygon itself.
    EXPECT_EQ(outline.pixel(0, 10 * s), kBlackCColor) << "sharp left edge";
    EXPECT_EQ(outline.pixel(10 * s, 1 * s), kClear);
}

TEST(CDrawContextTest, ZeroSizedAndDegenerateShapesDrawNothing)
{
    CImageSurface surface(20, 20);
    CDrawContext& context = surface.context();
    context.drawEllipse(CRect(5, 5, 5, 15), kDrawFilledAndStroked);
    context.drawRect(CRect(5, 5, 15, 5), kDrawFilled);
    context.drawRoundRect(CRect(5, 5, 5, 5), 3, kDrawFilledAndStroked);
    context.drawPolygon({{1, 1}}, kDrawFilledAndStroked);
    context.drawPolygon({}, kDrawFilled);
    // A width of zero means no line at all, not the thinnest one possible.
    context.setLineWidth(0);
    context.drawLine({0, 0}, {20, 20});
    EXPECT_EQ(inkCount(surface), 0);
    // A cairo context that has met an error ignores later drawing. The ink count alone would then
    // pass for the wrong reason.
    EXPECT_EQ(cairo_status(context.cairo()), CAIRO_STATUS_SUCCESS);
}

} // namespace
