/*
 * Checks rectangle arithmetic and colour parsing against small worked examples. A rectangle holds
 * its left and top edges but not its right and bottom ones, which lets neighbours share an edge
 * without overlapping. Colour text is either parsed into four channels or refused with the output
 * left as it was.
 */
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;

TEST(CRectTest, EdgesBelongToOneSideOnly)
{
    const CRect r(10, 20, 30, 60);
    struct Case
    {
        CPoint p;
        bool inside;
    };
    const Case cases[] = {{{10, 20}, true},  {{29.9, 59.9}, true}, {{30, 40}, false},
                          {{20, 60}, false}, {{9.9, 40}, false},   {{20, 19.9}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.pointInside(c.p), c.inside) << c.p.x << ", " << c.p.y;
    // Neighbours sharing an edge do not overlap; an empty rectangle overlaps nothing.
    EXPECT_FALSE(r.rectOverlap(CRect(30, 20, 40, 60)));
    EXPECT_TRUE(r.rectOverlap(CRect(29, 59, 40, 70)));
    EXPECT_FALSE(r.rectOverlap(CRect(15, 30, 15, 40)));
}

TEST(CRectTest, BoundUniteAndIntegral)
{
    CRect a(0, 0, 10, 10);
    // Each operation runs on a copy, so a is still (0, 0, 10, 10) for the later lines.
    EXPECT_EQ(CRect(a).bound(CRect(5, -5, 20, 5)), CRect(5, 0, 10, 5));
    EXPECT_TRUE(CRect(a).bound(CRect(20, 20, 30, 30)).isEmpty()) << "disjoint rectangles";
    EXPECT_EQ(CRect(a).unite(CRect(5, 5, 20, 30)), CRect(0, 0, 20, 30));
    EXPECT_EQ(CRect().unite(CRect(5, 5, 6, 6)), CRect(5, 5, 6, 6)) << "empty adds nothing";
    // Edges move outwards to whole numbers: 1.2 drops to 1 and 9.1 rises to 10, where plain
    // rounding would give 9.
    EXPECT_EQ(CRect(0.5, 1.2, 9.1, 9.9).makeIntegral(), CRect(0, 1, 10, 10));
    EXPECT_EQ(CRect(10, 10, 0, 0).normalize(), a);
    // The second point is a size, not a corner; as a corner it would leave 7 by 16.
    EXPECT_EQ(CRect(CPoint(3, 4), CPoint(10, 20)).moveTo({0, 0}), CRect(0, 0, 10, 20));
    EXPECT_EQ(CRect(a).inset(2, 3), CRect(2, 3, 8, 7));
}

TEST(CColorTest, ParsesNotationsAndNames)
{
    struct Case
    {
        const char* text;
        bool valid;
        CColor colour;
    };
    const Case cases[] = {
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#0A0b0C", true, {10, 11, 12, 255}},
        {"white", true, kWhiteCColor},
        {"Gray", true, kGreyCColor},
        {"transparent", true, {255, 255, 255, 0}},
        {"#FF80", false, {}},
        {"#FF800G", false, {}},
        {"FF8000", false, {}},
        {"#FF8000 ", false, {}},
        {"", false, {}},
        {"purple", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A recognisable starting value shows whether a refused text has touched the output.
        CColor got{1, 2, 3, 4};
        EXPECT_EQ(CColor::fromString(c.text, got), c.valid);
        EXPECT_EQ(got, c.valid ? c.colour : CColor(1, 2, 3, 4));
    }
    CColor back;
    // The alpha of 7 must come back too, so toString cannot leave it out.
    ASSERT_TRUE(CColor::fromString(CColor(1, 2, 254, 7).toString(), back));
    EXPECT_EQ(back, CColor(1, 2, 254, 7));
}

} // namespace
