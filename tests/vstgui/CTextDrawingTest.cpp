/*
 * Draws short strings into off-screen surfaces and reads the pixels back, and checks what a font
 * description holds and which installed family it resolves to. The drawing tests set a font on a
 * surface's context, draw into a rectangle given in points, and then compare the ink's bounding
 * box with that rectangle. The box is divided by the surface's scale factor first, so one set of
 * limits serves both one and two pixels per point. Family names and glyph sizes come from the
 * fonts installed, so the tests need a setup where Arial maps to Liberation Sans.
 */
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CImageSurface.h"

#include "vstgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <cmath>
#include <string>

namespace
{
using namespace VSTGUI;
using korvane::test::inkBounds;
using korvane::test::inkCount;

// The ink's bounding box in points.
CRect inkInPoints(const CImageSurface& surface)
{
    // The right and bottom of the pixel box lie one past the last inked pixel, so dividing gives
    // true edges: at scale 2, ink up to pixel 44 ends at 45 / 2 = 22.5 points.
    const CRect pixels = inkBounds(surface);
    const double s = surface.getScaleFactor();
    return CRect(pixels.left / s, pixels.top / s, pixels.right / s, pixels.bottom / s);
}

TEST(CFontDescTest, HoldsNameSizeAndStyle)
{
    CFontDesc font("Arial", 14, kBoldFace | kItalicFace);
    EXPECT_EQ(font.getName(), "Arial");
    EXPECT_EQ(font.getSize(), 14.0);
    EXPECT_TRUE(font.isBold());
    EXPECT_TRUE(font.isItalic());
    EXPECT_FALSE(font.isUnderlined());
    font.setStyle(kNormalFace);
    font.setSize(9);
    font.setName("Liberation Serif");
    // Equality after the three setters also requires the two-argument constructor to leave the
    // style equal to kNormalFace.
    EXPECT_EQ(font, CFontDesc("Liberation Serif", 9));
    EXPECT_EQ(CFontDesc().getName(), "Sans");
    EXPECT_EQ(CFontDesc().getSize(), 12.0);

    PangoFontDescription* description =
        CFontDesc("Arial", 14, kBoldFace).createPangoFontDescription();
    EXPECT_STREQ(pango_font_description_get_family(description), "Arial");
    // Pango counts sizes in 1/1024 units, so 14 becomes 14336. Being absolute, the size is in
    // device units and no resolution is applied; as typographic points at 96 dpi it would grow to
    // about 18.7.
    EXPECT_EQ(pango_font_description_get_size(description), 14 * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(description));
    EXPECT_EQ(pango_font_description_get_weight(description), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(pango_font_description_get_style(description), PANGO_STYLE_NORMAL);
    // The family string compared above belongs to the description, so it is freed only after the
    // last check.
    pango_font_description_free(description);
}

TEST(CFontDescTest, ArialResolvesToLiberationSans)
{
    EXPECT_EQ(CFontDesc("Arial", 12).getResolvedFamily(), "Liberation Sans");
    EXPECT_EQ(CFontDesc("Arial", 12, kBoldFace).getResolvedFamily(), "Liberation Sans");

    // And so says fontconfig itself.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    // FcFontMatch expects a pattern that has been through both substitutions: this one applies the
    // configuration's rules, including family aliases, and the next fills in defaults for what is
    // still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    // The string is not copied but points into match, which therefore has to outlive the
    // comparison.
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Liberation Sans");
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

class ScaledText : public ::testing::TestWithParam<double>
{
protected:
    double scale() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Scales, ScaledText, ::testing::Values(1.0, 2.0), korvane::test::scaleName);

TEST_P(ScaledText, InkStaysInsideTheRectAndSomeIsThere)
{
    CImageSurface surface(120, 50, scale());
    surface.context().setFont(CFontDesc("Arial", 14));
    const CRect box(10, 10, 110, 40);
    surface.context().drawString("Hg", box);
    const CRect ink = inkInPoints(surface);
    // Inked area grows with the square of the scale: more than 30 pixels are needed at scale 1 and
    // more than 120 at scale 2.
    EXPECT_GT(inkCount(surface), 30 * scale() * scale());
    EXPECT_GE(ink.left, box.left);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);
}

TEST_P(ScaledText, TextLargerThanItsRectIsClipped)
{
    CImageSurface surface(120, 50, scale());
    surface.context().setFont(CFontDesc("Arial", 30));
    const CRect box(20, 15, 60, 30);
    surface.context().drawString("Hgjy World", box, kLeftText);
    // The capitals are taller than the rect: the ink reaches its top and bottom, not beyond.
    const CRect ink = inkInPoints(surface);
    // Exact equality works because the clip edges 15 and 30 fall on whole pixels at both scales,
    // so no partly covered row blurs them.
    EXPECT_EQ(ink.top, box.top);
    EXPECT_EQ(ink.bottom, box.bottom);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    // More than 20 of the 40 points must be inked, so clipping that cuts away too much fails as
    // well.
    EXPECT_GT(ink.getWidth(), box.getWidth() / 2);
}

TEST_P(ScaledText, CentredCapitalsSitInTheMiddle)
{
    CImageSurface surface(120, 50, scale());
    surface.context().setFont(CFontDesc("Arial", 16));
    const CRect box(10, 5, 110, 45);
    // These capitals have no descender and read the same from both sides, so their ink centre can
    // be compared directly with the box centre (60, 25).
    surface.context().drawString("HIH", box);
    const CRect ink = inkInPoints(surface);
    EXPECT_NEAR(ink.getCenter().x, box.getCenter().x, 1.0);
    EXPECT_NEAR(ink.getCenter().y, box.getCenter().y, 1.0);

    // With a descender the ink centre moves down by no more than half the descender.
    CImageSurface descender(120, 50, scale());
    descender.context().setFont(CFontDesc("Arial", 16));
    descender.context().drawString("Hg", box);
    // A descender is roughly a fifth of the font size, here about 3.2 points; half of that plus a
    // pixel of rounding stays below 2.5.
    EXPECT_NEAR(inkInPoints(descender).getCenter().y, box.getCenter().y, 2.5);
    EXPECT_NEAR(inkInPoints(descender).getCenter().x, box.getCenter().x, 1.0);
}

TEST_P(ScaledText, LeftAndRightAlignedInkReachesItsEdge)
{
    const CRect box(10, 5, 110, 45);
    CImageSurface left(120, 50, scale());
    left.context().setFont(CFontDesc("Arial", 16));
    left.context().drawString("Level", box, kLeftText);
    // Glyphs carry a little blank space beside their stems, so the ink starts near the edge and
    // not exactly on it.
    EXPECT_NEAR(inkInPoints(left).left, box.left, 2.0);

    CImageSurface right(120, 50, scale());
    right.context().setFont(CFontDesc("Arial", 16));
    right.context().drawString("Level", box, kRightText);
    EXPECT_NEAR(inkInPoints(right).right, box.right, 2.0);
    EXPECT_LE(inkInPoints(right).right, box.right);
}

TEST_P(ScaledText, UsesTheFontColour)
{
    CImageSurface surface(60, 30, scale());
    // Set before the font on purpose of the check below: the colour has to survive the setFont
    // call that follows.
    surface.context().setFontColor(kRedCColor);
    surface.context().setFont(CFontDesc("Arial", 20, kBoldFace));
    surface.context().drawString("I", CRect(0, 0, 60, 30));
    int red = 0;
    for (int y = 0; y < surface.getPixelHeight(); ++y)
        for (int x = 0; x < surface.getPixelWidth(); ++x)
        {
            const CColor c = surface.pixel(x, y);
            // Antialiased edge pixels are only partly covered, so just the fully opaque ones can
            // be compared with the exact colour.
            if (c.alpha == 255)
            {
                EXPECT_EQ(c, kRedCColor);
                ++red;
            }
        }
    // Without this count the loop would pass on a blank surface, having compared nothing.
    EXPECT_GT(red, 10);
}

TEST(CTextDrawingTest, StringWidthGrowsWithTheTextAndTheSizeWhateverTheScale)
{
    // Measuring does not depend on the surface's size: the strings are wider than these 10 points.
    CImageSurface one(10, 10, 1.0);
    CImageSurface two(10, 10, 2.0);
    one.context().setFont(CFontDesc("Arial", 12));
    const CCoord hello = one.context().getStringWidth("Hello");
    const CCoord helloWorld = one.context().getStringWidth("Hello world");
    EXPECT_GT(hello, 15.0);
    EXPECT_LT(hello, 40.0);
    EXPECT_GT(helloWorld, hello + 20.0);
    EXPECT_EQ(one.context().getStringWidth(""), 0.0);

    one.context().setFont(CFontDesc("Arial", 24));
    // hello was measured at size 12, so doubling the size should double the width; the 5 percent
    // leaves room for rounding of glyph advances.
    EXPECT_NEAR(one.context().getStringWidth("Hello") / hello, 2.0, 0.05);

    two.context().setFont(CFontDesc("Arial", 12));
    EXPECT_NEAR(two.context().getStringWidth("Hello"), hello, 0.25) << "points, not pixels";
}

TEST(CTextDrawingTest, TheSamePictureAtTwiceThePixels)
{
    CRect inks[2];
    for (int k = 0; k < 2; ++k)
    {
        CImageSurface surface(120, 40, k + 1.0);
        surface.context().setFont(CFontDesc("Arial", 13));
        surface.context().drawString("Resonance", CRect(0, 0, 120, 40));
        inks[k] = inkInPoints(surface);
    }
    // One point of tolerance is one pixel in the first picture and two in the second.
    EXPECT_NEAR(inks[0].left, inks[1].left, 1.0);
    EXPECT_NEAR(inks[0].right, inks[1].right, 1.0);
    EXPECT_NEAR(inks[0].top, inks[1].top, 1.0);
    EXPECT_NEAR(inks[0].bottom, inks[1].bottom, 1.0);
}

TEST(CTextDrawingTest, TextThatIsNotUtf8StillDraws)
{
    CImageSurface surface(60, 30);
    // Every byte of the literal, its final zero too.
    constexpr char bytes[] = "A\xff\xfe B\0C";
    // The explicit length of 8 carries the text past the embedded zero; a view made from the
    // pointer alone would end after the B.
    surface.context().drawString(std::string_view(bytes, sizeof bytes), CRect(0, 0, 60, 30));
    EXPECT_GT(inkCount(surface), 20);
    // 0xC3 opens a two-byte UTF-8 sequence that never continues, yet it must still take up some
    // width.
    EXPECT_GT(surface.context().getStringWidth("\xc3"), 0.0);
}

TEST(CTextDrawingTest, EmptyTextOrRectDrawsNothing)
{
    CImageSurface surface(60, 30);
    surface.context().drawString("", CRect(0, 0, 60, 30));
    // Left and right are both 10, so this rectangle is empty despite its height of 20. Both draws
    // share one surface, and a single count covers them.
    surface.context().drawString("Hg", CRect(10, 10, 10, 30));
    EXPECT_EQ(inkCount(surface), 0);
}

} // namespace
