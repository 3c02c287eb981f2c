/*
 * Compares a context that has already laid out text with a new one, or with its own earlier
 * result. The new context has nothing to reuse, so its width or its pixels serve as the reference.
 * The tests change the font, the transform and the number of texts in turn, and reach the cache
 * through CDrawContext alone, taking just its limit from CTextLayoutCache.
 */
#include "platform/vstgui/CTextLayoutCache.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CImageSurface.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

// A drawing context keeps its text layouts: what it draws and measures must stay what a fresh
// context gives.
namespace
{
using namespace VSTGUI;

// The surface and its context live for this one call, so the width can't come from a layout made
// for an earlier font or text.
CCoord freshWidth(const CFontDesc& font, const std::string& text)
{
    CImageSurface surface(1, 1);
    surface.context().setFont(font);
    return surface.context().getStringWidth(text);
}

// The loops run over the size of a, so b must be at least as large.
bool samePixels(const CImageSurface& a, const CImageSurface& b)
{
    for (int y = 0; y < a.getPixelHeight(); ++y)
        for (int x = 0; x < a.getPixelWidth(); ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y)))
                return false;
    return true;
}

TEST(CTextLayoutCacheTest, EveryPartOfTheFontGetsItsOwnLayout)
{
    // Each pair differs in one part only, and lays the text out wider or narrower. (Sans's
    // oblique has the upright's widths, Liberation Serif's italic does not.)
    struct Case
    {
        const char* name;
        CFontDesc first;
        CFontDesc then;
    };
    for (const Case& c : {Case{"family", CFontDesc("Sans", 12), CFontDesc("Liberation Serif", 12)},
                          Case{"size", CFontDesc("Sans", 12), CFontDesc("Sans", 12.5)},
                          Case{"bold", CFontDesc("Sans", 12), CFontDesc("Sans", 12, kBoldFace)},
                          Case{"italic", CFontDesc("Liberation Serif", 12),
                               CFontDesc("Liberation Serif", 12, kItalicFace)}})
    {
        SCOPED_TRACE(c.name);
        CImageSurface surface(1, 1);
        CDrawContext& context = surface.context();
        context.setFont(c.first);
        const CCoord before = context.getStringWidth("Wavetable");
        context.setFont(c.then);
        const CCoord after = context.getStringWidth("Wavetable");
        // Guards the check below: if both fonts gave the same width, a layout wrongly kept from
        // the first font would pass unnoticed.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, freshWidth(c.then, "Wavetable"));
    }
}

TEST(CTextLayoutCacheTest, ARedrawMovedOrScaledDrawsWhatAFreshContextDraws)
{
    const CFontDesc font("Arial", 13, kUnderlineFace);
    auto draw = [&](CImageSurface& surface)
    {
        surface.context().setFont(font);
        surface.context().drawString("Resonance", CRect(0, 0, 90, 20));
    };
    CImageSurface cached(200, 60);
    draw(cached);
    // Wipes the pixels of the first drawing but keeps the context, so the second drawing can meet
    // the layout made before the move and the scaling.
    cached.clear(kTransparentCColor);
    cached.context().translate({7.25, 3.5});
    cairo_scale(cached.context().cairo(), 2.0, 2.0);
    draw(cached);

    CImageSurface fresh(200, 60);
    fresh.context().translate({7.25, 3.5});
    cairo_scale(fresh.context().cairo(), 2.0, 2.0);
    draw(fresh);
    EXPECT_TRUE(samePixels(cached, fresh));
}

TEST(CTextLayoutCacheTest, MoreTextsThanItKeepsStillMeasureRight)
{
    CImageSurface surface(1, 1);
    CDrawContext& context = surface.context();
    const CCoord first = context.getStringWidth("Cutoff");
    // Counting from 0 up to and including the limit gives one text more than the cache keeps, on
    // top of "Cutoff".
    for (size_t i = 0; i <= CTextLayoutCache::kMaxLayouts; ++i)
        context.getStringWidth(std::to_string(i) + " Hz");
    EXPECT_EQ(context.getStringWidth("Cutoff"), first);
    // No font was set on this context, so the reference uses a default CFontDesc.
    EXPECT_EQ(context.getStringWidth("20000 Hz"), freshWidth(CFontDesc(), "20000 Hz"));
}

} // namespace
