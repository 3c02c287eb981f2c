/*
 * Checks how views nest, find a point, draw, own their children and keep attributes, and then how
 * invalid regions gather rects and key codes turn into UTF-8. Probe views record the events and
 * update rects that reach them, and a global count of live probes shows when views are freed. A
 * child's rect is given in its parent's coordinates, so each level on the way down subtracts its
 * container's origin. Children made with new pass to the container that accepts them.
 */
#include "ViewProbes.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CInvalidRegion.h"
#include "platform/vstgui/VstKeyCode.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

TEST(CViewContainerTest, HitsTheFrontMostVisibleMouseEnabledChild)
{
    // Three children stacked over (20, 20): back, middle, front.
    struct Case
    {
        const char* name;
        bool middleVisible;
        bool frontVisible;
        bool frontMouse;
        int expected; // index of the child hit
    };
    const Case cases[] = {
        {"all there: the front one", true, true, true, 2},
        {"front hidden", true, false, true, 1},
        {"front ignores the mouse", true, true, false, 1},
        {"front and middle out of the way", false, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewContainer box(CRect(0, 0, 100, 100));
        for (const char* name : {"back", "middle", "front"})
            box.addView(new ProbeView(name, CRect(0, 0, 50, 50)));
        // Indices follow the order of adding, and a later child lies in front of an earlier one.
        // Changing the flags afterwards shows that the hit test reads them at the time of the
        // call.
        box.getView(1)->setVisible(c.middleVisible);
        box.getView(2)->setVisible(c.frontVisible);
        box.getView(2)->setMouseEnabled(c.frontMouse);
        EXPECT_EQ(box.getViewAt({20, 20}), box.getView(c.expected));
        EXPECT_EQ(box.getViewAt({70, 70}), nullptr) << "where no child is";
    }
}

TEST(CViewContainerTest, NestedChildrenAreFoundInTheirParentsCoordinates)
{
    CViewContainer outer(CRect(0, 0, 400, 300));
    auto* middle = new CViewContainer(CRect(50, 40, 250, 240));
    auto* inner = new CViewContainer(CRect(10, 20, 110, 120));
    auto* leaf = new ProbeView("leaf", CRect(5, 5, 25, 25));
    outer.addView(middle);
    middle->addView(inner);
    inner->addView(leaf);
    // (70, 70) in outer is (20, 30) in middle, (10, 10) in inner: inside leaf.
    EXPECT_EQ(outer.getViewAt({70, 70}, true), leaf);
    EXPECT_EQ(outer.getViewAt({70, 70}), middle) << "without deep, only direct children";
    // (62, 62) becomes (12, 22) in middle and (2, 2) in inner, short of leaf, which begins at (5,
    // 5).
    EXPECT_EQ(outer.getViewAt({62, 62}, true), inner) << "inside inner but beside leaf";
    // (56, 56) becomes (6, 16) in middle, left of inner, which begins at x = 10.
    EXPECT_EQ(outer.getViewAt({56, 56}, true), middle) << "inside middle but beside inner";
    CPoint where(70, 70);
    // The call gets a copy, so where keeps its frame position for the comparison below whatever
    // happens to the point passed in.
    CPoint down = where;
    outer.onMouseDown(down, kLButton);
    ASSERT_EQ(leaf->events.size(), 1u);
    // The event arrives in inner's coordinates, the same space as leaf's own rect: 70 - 50 - 10
    // across and 70 - 40 - 20 down.
    EXPECT_EQ(leaf->events[0].where, CPoint(10, 10));
    CPoint local(10, 10);
    EXPECT_EQ(leaf->localToFrame(local), where);
    // These two checks depend on their order: localToFrame has changed local in place to (70, 70),
    // and frameToLocal takes that back to (10, 10).
    EXPECT_EQ(leaf->frameToLocal(local), CPoint(10, 10));
}

TEST(CViewContainerTest, RefusesViewsItCannotTake)
{
    // The count is global, so the test compares with its value at the start rather than with zero.
    const int before = g_liveProbes;
    {
        CViewContainer box(CRect(0, 0, 100, 100));
        auto* inner = new CViewContainer(CRect(0, 0, 50, 50));
        ASSERT_TRUE(box.addView(inner));
        auto* child = new ProbeView("child", CRect(0, 0, 10, 10));
        ASSERT_TRUE(inner->addView(child));

        // A refusal must leave the view with its present owner. The child stays in inner, while
        // box, loose and frame live on the stack and must not be freed by a container.
        EXPECT_FALSE(box.addView(nullptr));
        EXPECT_FALSE(box.addView(child)) << "already has a parent";
        EXPECT_FALSE(inner->addView(inner)) << "itself";
        CViewContainer loose(CRect(0, 0, 10, 10));
        // Taking box in would close a loop, since inner is already its child, and a walk up or
        // down the tree would not end.
        EXPECT_FALSE(inner->addView(&box)) << "its own ancestor";
        CFrame frame(CRect(0, 0, 10, 10));
        EXPECT_FALSE(box.addView(&frame)) << "a frame";
        // Just inner: the refused calls have added nothing.
        EXPECT_EQ(box.getNbViews(), 1);
        EXPECT_EQ(box.getView(-1), nullptr);
        EXPECT_EQ(box.getView(1), nullptr);
        EXPECT_FALSE(box.removeView(&loose)) << "not a child";
        EXPECT_FALSE(box.removeView(child)) << "a grandchild, not a child";
        EXPECT_TRUE(box.isChild(child, true));
        EXPECT_FALSE(box.isChild(child));
    }
    // Leaving the scope destroys box, then inner with it, and so the one probe made here.
    EXPECT_EQ(g_liveProbes, before);
}

TEST(CViewContainerTest, FreesChildrenWhenRemovedOrDestroyed)
{
    const int before = g_liveProbes;
    auto* box = new CViewContainer(CRect(0, 0, 100, 100));
    auto* inner = new ProbeContainer("inner", CRect(0, 0, 50, 50));
    box->addView(inner);
    for (int i = 0; i < 3; ++i)
        inner->addView(new ProbeView("leaf", CRect(0, 0, 10, 10)));
    auto* kept = new ProbeView("kept", CRect(0, 0, 10, 10));
    box->addView(kept);
    // Five probes: inner, its three leaves and kept. The outer box is a plain container and is not
    // counted.
    ASSERT_EQ(g_liveProbes, before + 5);

    EXPECT_TRUE(inner->removeView(inner->getView(0)));
    EXPECT_EQ(g_liveProbes, before + 4) << "a removed view is freed";
    // Passing false hands the view back alive, so the caller must release it with forget. Without
    // that call the probe would stay in the count.
    EXPECT_TRUE(box->removeView(kept, false));
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_EQ(g_liveProbes, before + 4) << "kept by the caller";
    kept->forget();
    EXPECT_EQ(g_liveProbes, before + 3);

    // Three probes remain, inner and two leaves. They go with box, so inner must not be used after
    // this.
    box->forget();
    EXPECT_EQ(g_liveProbes, before) << "the container frees its whole tree";
}

TEST(CViewContainerTest, ForEachChildSurvivesRemovalOnTheWay)
{
    CViewContainer box(CRect(0, 0, 100, 100));
    for (const char* name : {"a", "b", "c"})
        box.addView(new ProbeView(name, CRect(0, 0, 10, 10)));
    // Fetched before the walk and removed on the first visit only, so the pointer is not used
    // after the view is freed.
    CView* b = box.getView(1);
    int visited = 0;
    box.forEachChild(
        [&](CView* child)
        {
            ++visited;
            if (visited == 1)
                box.removeView(b);
        });
    // The visits are a and c: b leaves while a is being visited, before its turn comes.
    EXPECT_EQ(visited, 2) << "the removed child is skipped, not read after its release";
    EXPECT_EQ(box.getNbViews(), 2);
}

TEST(CViewContainerTest, DrawsVisibleChildrenMeetingTheUpdateRect)
{
    Canvas canvas;
    ProbeContainer outer("outer", CRect(0, 0, 400, 300));
    auto* box = new ProbeContainer("box", CRect(100, 50, 300, 250));
    auto* left = new ProbeView("left", CRect(0, 0, 50, 50));
    auto* right = new ProbeView("right", CRect(150, 0, 200, 50));
    // Covers the whole of box, so both update rects meet it, and only its visibility can keep it
    // from being drawn.
    auto* hidden = new ProbeView("hidden", CRect(0, 0, 200, 200));
    outer.addView(box);
    box->addView(left);
    box->addView(right);
    box->addView(hidden);
    hidden->setVisible(false);

    // (110, 60)-(140, 90) in outer is (10, 10)-(40, 40) in box: only left.
    outer.drawRect(&canvas.context(), CRect(110, 60, 140, 90));
    ASSERT_EQ(left->drawn.size(), 1u);
    EXPECT_EQ(left->drawn[0], CRect(10, 10, 40, 40)) << "the update rect in the child's terms";
    EXPECT_TRUE(right->drawn.empty());
    EXPECT_TRUE(hidden->drawn.empty());

    // A child only partly inside gets the part that is.
    outer.drawRect(&canvas.context(), CRect(0, 0, 275, 400));
    // The right edge 275 in outer is 175 in box, which cuts the child's 150 to 200 down to 150 to
    // 175.
    ASSERT_EQ(right->drawn.size(), 1u);
    EXPECT_EQ(right->drawn[0], CRect(150, 0, 175, 50));
    // Both calls reached box, so the second is at index 1. Its rect is in outer's coordinates, and
    // the bottom stops at 250 although the update rect goes on to 400.
    ASSERT_EQ(box->drawn.size(), 2u);
    EXPECT_EQ(box->drawn[1], CRect(100, 50, 275, 250)) << "bounded by the container";
}

TEST(CViewTest, AttributesKeepBytes)
{
    CView view(CRect(0, 0, 10, 10));
    constexpr CViewAttributeID kName = 1;
    constexpr CViewAttributeID kBlob = 2;
    EXPECT_FALSE(view.getAttribute(kName).has_value());
    view.setAttribute(kName, "first");
    // Setting the same id again replaces the value, so the one removal below leaves nothing
    // behind.
    view.setAttribute(kName, "second");
    // The length is given because a string built from the literal alone would end at the zero byte
    // and hold just "a".
    const std::string blob("a\0b", 3);
    view.setAttribute(kBlob, blob);
    EXPECT_EQ(view.getAttribute(kName), "second");
    EXPECT_EQ(view.getAttribute(kBlob), blob) << "bytes after a zero survive";
    EXPECT_TRUE(view.removeAttribute(kName));
    EXPECT_FALSE(view.removeAttribute(kName));
    EXPECT_FALSE(view.getAttribute(kName).has_value());
}

TEST(CInvalidRegionTest, KeepsWholePointRectsWithoutDuplicates)
{
    CInvalidRegion region;
    // Left and top go down to 10, right and bottom up to 20, so no partly touched point is lost.
    region.add(CRect(10.5, 10.2, 19.5, 19.9));
    EXPECT_EQ(region.getRects(), std::vector<CRect>{CRect(10, 10, 20, 20)}) << "rounded outwards";
    region.add(CRect(12, 12, 15, 15));
    // Has height but no width, so it is empty.
    region.add(CRect(5, 5, 5, 30));
    EXPECT_EQ(region.getRects().size(), 1u) << "a covered or empty rect adds nothing";
    region.add(CRect(0, 0, 30, 30));
    EXPECT_EQ(region.getRects(), std::vector<CRect>{CRect(0, 0, 30, 30)}) << "covers the old";
    region.add(CRect(100, 100, 110, 110));
    EXPECT_EQ(region.getRects().size(), 2u);
    EXPECT_TRUE(region.pointInside({105, 105}));
    EXPECT_FALSE(region.pointInside({50, 50})) << "between the pieces";
    // The bounds span the gap too, which is why a point between the pieces can lie in them and
    // still be outside the region.
    EXPECT_EQ(region.getBounds(), CRect(0, 0, 110, 110));
}

TEST(CInvalidRegionTest, MergesIntoItsBoundsPastTheLimit)
{
    CInvalidRegion region;
    // Makes one rect more than the limit. They are 10 wide and start 20 apart, so none covers or
    // touches another, and only the limit can cause the merge.
    for (size_t i = 0; i <= CInvalidRegion::kMaxRects; ++i)
    {
        const CCoord x = 20.0 * static_cast<CCoord>(i);
        region.add(CRect(x, 0, x + 10, 10));
    }
    ASSERT_EQ(region.getRects().size(), 1u);
    EXPECT_EQ(region.getRects()[0],
              CRect(0, 0, 20.0 * static_cast<CCoord>(CInvalidRegion::kMaxRects) + 10, 10));
}

TEST(VstKeyCodeTest, EncodesCharactersAsUtf8)
{
    struct Case
    {
        VstKeyCode key;
        std::string utf8;
    };
    // The first four take one, two, three and four bytes. A surrogate and a value above U+10FFFF
    // are not characters that UTF-8 can encode, so they give an empty string, as does a key with
    // no character.
    const Case cases[] = {
        {VstKeyCode::fromCharacter(U'A'), "A"},
        {VstKeyCode::fromCharacter(U'\u00E9'), "\xC3\xA9"},
        {VstKeyCode::fromCharacter(U'\u20AC'), "\xE2\x82\xAC"},
        {VstKeyCode::fromCharacter(U'\U0001F600'), "\xF0\x9F\x98\x80"},
        {VstKeyCode::fromCharacter(0xD800), ""},
        {VstKeyCode::fromCharacter(0x110000), ""},
        {VstKeyCode::fromVirtualKey(VirtualKey::Enter), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<uint32_t>(c.key.character));
        EXPECT_EQ(c.key.utf8(), c.utf8);
    }
}

} // namespace
