/*
 * Sends mouse, wheel and key input through a CFrameDriver into a CFrame and checks which views
 * hear of it, in what order and at which coordinates. Probe views note their calls in two places:
 * a journal shared by the fixture, which shows the order across views, and their own event lists,
 * which keep points and buttons. Further tests cover the invalid region and drawing, and the
 * pointers a frame keeps to its focused, pressed and hovered views. Views belong to their parent
 * once added, so removing one frees it and leaves the test's own pointer dangling.
 */
#include "ViewProbes.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CFrameDriver.h"
#include "platform/vstgui/CHeadlessPlatformFrame.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using Lines = std::vector<std::string>;

// A 400 x 300 frame on a headless platform. Layout:
//   a    (0, 0)-(100, 100)
//   box  (200, 0)-(400, 200), a container holding
//     b  (10, 10)-(110, 110) in box, (210, 10)-(310, 110) in the frame
class FrameTest : public ::testing::Test
{
protected:
    FrameTest()
    {
        auto headless = std::make_unique<CHeadlessPlatformFrame>();
        // Taken before the move below, which hands the platform to the frame and empties the
        // unique_ptr.
        platform = headless.get();
        frame = std::make_unique<CFrame>(CRect(0, 0, 400, 300), std::move(headless));
        driver = std::make_unique<CFrameDriver>(*frame);
        a = new ProbeView("a", CRect(0, 0, 100, 100), &journal);
        box = new ProbeContainer("box", CRect(200, 0, 400, 200), &journal);
        b = new ProbeView("b", CRect(10, 10, 110, 110), &journal);
        frame->addView(a);
        frame->addView(box);
        box->addView(b);
        // Building the layout may itself ask for redraws. Both records are emptied so that a test
        // sees just what it causes.
        frame->takeInvalidRegion();
        platform->clearRedrawRequests();
    }

    // The journal since the last call.
    Lines take()
    {
        Lines out;
        // The swap leaves the journal empty, so a test can call this to drop events it does not
        // care about.
        out.swap(journal);
        return out;
    }

    // Declared before the frame because members are destroyed in reverse order: the views write to
    // the journal through a pointer, so it has to outlive them. The driver, which refers to the
    // frame, goes first.
    Lines journal;
    CHeadlessPlatformFrame* platform = nullptr;
    std::unique_ptr<CFrame> frame;
    std::unique_ptr<CFrameDriver> driver;
    // These pointers do not own anything. The frame frees a and box, and box frees b.
    ProbeView* a = nullptr;
    ProbeContainer* box = nullptr;
    ProbeView* b = nullptr;
};

TEST_F(FrameTest, ClickReachesTheNestedViewAtItsLocalPoint)
{
    EXPECT_EQ(driver->click({250, 60}), kMouseEventHandled);
    ASSERT_EQ(b->kinds(), (Lines{"enter", "down", "up"}));
    // box starts at (200, 0), so (250, 60) becomes (50, 60). b's own offset of (10, 10) is not
    // taken off.
    EXPECT_EQ(b->events[1].where, CPoint(50, 60)) << "in box's coordinates, like b's size";
    EXPECT_TRUE(b->events[1].buttons.isLeftButton());
    EXPECT_TRUE(a->events.empty());
    EXPECT_EQ(driver->click({150, 250}), kMouseEventNotHandled) << "where no view is";
}

TEST_F(FrameTest, ThePressedViewKeepsTheMouseUntilRelease)
{
    driver->drag({50, 50}, {250, 60}, 2);
    // The drag passes over the empty gap at (150, 55) and ends over b; a gets it all.
    EXPECT_EQ(a->kinds(), (Lines{"enter", "down", "exit", "moved", "moved", "up"}));
    EXPECT_EQ(a->events.back().where, CPoint(250, 60));
    // Hover is tracked apart from the captured press, so b is entered while the moves still go to
    // a.
    EXPECT_EQ(b->kinds(), (Lines{"enter"})) << "hovered, but no press, moves or release";
    EXPECT_EQ(frame->getMouseDownView(), nullptr) << "released";

    // After the release moves go to the view under the mouse again.
    driver->mouseMove({260, 60});
    EXPECT_EQ(b->kinds().back(), "moved");
}

TEST_F(FrameTest, CaptureFollowsWhatThePressedViewAsksFor)
{
    struct Case
    {
        CMouseEventResult result;
        bool captured;
    };
    const Case cases[] = {
        {kMouseEventHandled, true},
        {kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
        {kMouseEventNotHandled, false},
    };
    // Brings the mouse over b first, so that its enter falls before the clear and the expected
    // lists start at the press.
    driver->mouseMove({250, 60});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        b->events.clear();
        b->mouseDownResult = c.result;
        EXPECT_EQ(driver->mouseDown({250, 60}), c.result);
        EXPECT_EQ(box->getMouseDownView() == b, c.captured);
        // Leaves b, so the exit comes in each case, while the move and the release arrive only if
        // b captured the mouse.
        driver->mouseMove({20, 20});
        driver->mouseUp({20, 20});
        const Lines expected =
            c.captured ? Lines{"down", "exit", "moved", "up"} : Lines{"down", "exit"};
        EXPECT_EQ(b->kinds(), expected);
        // Goes back over b, so that the next case starts hovered as well.
        driver->mouseMove({250, 60});
    }
}

TEST_F(FrameTest, EnterAndExitFollowTheMouseThroughNestedViews)
{
    struct Step
    {
        CPoint to;
        Lines expected;
    };
    // Containers are entered before their children and left after them, and a move is told to box
    // before b. From (205, 5), which is box's bare corner, to b, box stays hovered and gets no
    // second enter.
    const Step steps[] = {
        {{50, 50}, {"a.enter", "a.moved"}},
        {{60, 50}, {"a.moved"}},
        {{205, 5}, {"a.exit", "box.enter", "box.moved"}},
        {{250, 50}, {"b.enter", "box.moved", "b.moved"}},
        {{50, 50}, {"b.exit", "box.exit", "a.enter", "a.moved"}},
        {{150, 50}, {"a.exit"}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(::testing::Message() << s.to.x << ", " << s.to.y);
        driver->mouseMove(s.to);
        EXPECT_EQ(take(), s.expected);
    }
    driver->mouseMove({250, 50});
    take();
    driver->mouseExit();
    EXPECT_EQ(take(), (Lines{"b.exit", "box.exit"})) << "leaving the window";
    EXPECT_TRUE(frame->getMouseOverViews().empty());
    EXPECT_EQ(b->events.front().kind, "enter");
    EXPECT_EQ(b->events.front().where, CPoint(50, 50)) << "in box's coordinates";
    // Leaving the window brings no point of its own, so the exit carries the last known one.
    EXPECT_EQ(b->events.back().where, CPoint(50, 50)) << "left where the mouse was last";
}

TEST_F(FrameTest, WheelGoesToTheViewUnderTheMouse)
{
    frame->setFocusView(a);
    EXPECT_TRUE(driver->wheel({250, 60}, 1.5f));
    // The wheel comes with no move before it, yet b is entered first, so wheel input updates the
    // hover too.
    EXPECT_EQ(b->kinds(), (Lines{"enter", "wheel"}));
    EXPECT_EQ(b->events.back().where, CPoint(50, 60));
    EXPECT_EQ(a->kinds(), (Lines{"takeFocus"})) << "not the focus view";

    // Unused by b, it reaches box, which may take it.
    b->takesWheel = false;
    // box does not take the wheel yet, so nobody uses it and the driver reports false.
    EXPECT_FALSE(driver->wheel({250, 60}, 1.0f));
    box->takesWheel = true;
    EXPECT_TRUE(driver->wheel({250, 60}, 1.0f));
    EXPECT_FALSE(driver->wheel({150, 250}, 1.0f)) << "nothing there";
}

TEST_F(FrameTest, ClickingMovesTheFocus)
{
    a->setWantsFocus(true);
    b->setWantsFocus(true);
    driver->click({50, 50});
    EXPECT_EQ(frame->getFocusView(), a);
    take();
    driver->click({250, 60});
    EXPECT_EQ(frame->getFocusView(), b);
    // The hover changes first, then the old view loses the focus before the new one gets it, and
    // the press is delivered last. A view can thus count on having the focus when its mouse down
    // arrives.
    EXPECT_EQ(take(), (Lines{"a.exit", "box.enter", "b.enter", "a.looseFocus", "b.takeFocus",
                             "box.down", "b.down", "box.up", "b.up"}));

    // A press on a view that does not want the focus takes it away from the old one.
    b->setWantsFocus(false);
    driver->click({250, 60});
    EXPECT_EQ(frame->getFocusView(), nullptr);
    // Third from the end, because the press and release follow the loss of the focus.
    EXPECT_EQ(b->kinds().at(b->kinds().size() - 3), "looseFocus");

    // A press inside a container that wants the focus gives it the focus.
    box->setWantsFocus(true);
    // The press lands on b, which does not want the focus, so the search goes on to its parent.
    driver->click({250, 60});
    EXPECT_EQ(frame->getFocusView(), box);
}

TEST_F(FrameTest, FocusGoesOnlyToViewsInTheFrame)
{
    ProbeView stranger("stranger", CRect(0, 0, 10, 10), &journal);
    frame->setFocusView(a);
    frame->setFocusView(&stranger);
    // The refused request must leave a's focus alone. The journal below also shows that the
    // stranger heard nothing.
    EXPECT_EQ(frame->getFocusView(), a);
    frame->setFocusView(a);
    EXPECT_EQ(take(), (Lines{"a.takeFocus"})) << "no repeated takeFocus";
    frame->setFocusView(nullptr);
    EXPECT_EQ(take(), (Lines{"a.looseFocus"}));
}

TEST_F(FrameTest, KeysGoToTheFocusViewThenUpItsParents)
{
    frame->setFocusView(b);
    take();
    struct Case
    {
        const char* name;
        bool bTakes;
        bool boxTakes;
        bool handled;
        Lines expected;
    };
    const Case cases[] = {
        {"b takes it", true, true, true, {"b.key"}},
        {"box takes it", false, true, true, {"b.key", "box.key"}},
        {"nobody", false, false, false, {"b.key", "box.key"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b->takesKeys = c.bTakes;
        box->takesKeys = c.boxTakes;
        EXPECT_EQ(driver->pressKey(VirtualKey::Escape), c.handled);
        EXPECT_EQ(take(), c.expected);
    }
    frame->setFocusView(nullptr);
    take();
    EXPECT_FALSE(driver->pressKey(VirtualKey::Enter));
    EXPECT_TRUE(take().empty()) << "without focus no view gets keys";
}

TEST_F(FrameTest, TypedTextArrivesAsCharacters)
{
    b->takesKeys = true;
    frame->setFocusView(b);
    // A stray continuation byte, a lead byte cut short, and an overlong slash are dropped.
    const std::string text = "a\xC3\xA9\x80\xE2\x82\xAC\xE2\x82\xC0\xAFz";
    EXPECT_EQ(driver->typeText(text), 4);
    ASSERT_EQ(b->keys.size(), 4u);
    EXPECT_EQ(b->keys[0].character, U'a');
    EXPECT_EQ(b->keys[1].character, U'\u00E9');
    EXPECT_EQ(b->keys[2].character, U'\u20AC');
    EXPECT_EQ(b->keys[3].character, U'z');
    // A key without a character is recognised by its virtual code and comes with its modifiers.
    EXPECT_TRUE(driver->pressKey(VirtualKey::Left, kModifierShift));
    EXPECT_EQ(b->keys.back().virt, VirtualKey::Left);
    EXPECT_EQ(b->keys.back().modifier, kModifierShift);
}

TEST_F(FrameTest, DoubleClickMarksTheSecondPress)
{
    driver->doubleClick({50, 50});
    ASSERT_EQ(a->kinds(), (Lines{"enter", "down", "up", "down", "up"}));
    // Events 1 and 3 are the two presses. The mark is added to the left button and does not
    // replace it.
    EXPECT_FALSE(a->events[1].buttons.isDoubleClick());
    EXPECT_TRUE(a->events[3].buttons.isDoubleClick());
    EXPECT_TRUE(a->events[3].buttons.isLeftButton());
}

TEST_F(FrameTest, InvalidatedViewsLandInTheRegionInFrameCoordinates)
{
    b->invalid();
    // b's (10, 10)-(110, 110) moved by box's origin (200, 0). The platform is asked for the same
    // area at once.
    EXPECT_EQ(frame->getInvalidRegion().getRects(), std::vector<CRect>{CRect(210, 10, 310, 110)});
    EXPECT_EQ(platform->getRedrawRequests(), std::vector<CRect>{CRect(210, 10, 310, 110)});

    // Clipped to the containers on the way up.
    b->invalidRect(CRect(150, 150, 250, 250));
    EXPECT_TRUE(frame->getInvalidRegion().pointInside({390, 190}));
    EXPECT_FALSE(frame->getInvalidRegion().pointInside({390, 210})) << "outside box";

    // Empties the region, so that the next check sees nothing but the effect of hiding b.
    frame->takeInvalidRegion();
    b->setVisible(false);
    EXPECT_EQ(frame->takeInvalidRegion().getRects(), std::vector<CRect>{CRect(210, 10, 310, 110)})
        << "hiding redraws where the view was";
    b->invalid();
    EXPECT_TRUE(frame->getInvalidRegion().isEmpty()) << "a hidden view asks for nothing";

    b->setVisible(true);
    frame->takeInvalidRegion();
    b->setViewSize(CRect(0, 150, 20, 170));
    // Moving a view has to clear its old place as well, or its last image would stay on the screen
    // there.
    EXPECT_EQ(frame->getInvalidRegion().getRects(),
              (std::vector<CRect>{CRect(210, 10, 310, 110), CRect(200, 150, 220, 170)}))
        << "the old place and the new";
}

TEST_F(FrameTest, DrawInvalidRedrawsOnlyTheRegionThenClearsIt)
{
    Canvas canvas;
    a->invalid();
    frame->drawInvalid(canvas.context());
    EXPECT_EQ(a->drawn, std::vector<CRect>{CRect(0, 0, 100, 100)});
    // The region does not touch b or box, so they are skipped and not just clipped.
    EXPECT_TRUE(b->drawn.empty());
    EXPECT_TRUE(box->drawn.empty());
    EXPECT_TRUE(frame->getInvalidRegion().isEmpty());

    frame->drawInvalid(canvas.context());
    EXPECT_EQ(a->drawn.size(), 1u) << "nothing left to draw";

    // Part of b: box and b get just that part.
    b->invalidRect(CRect(20, 20, 30, 30));
    frame->drawInvalid(canvas.context());
    // The same patch in two systems: box is told in the frame's coordinates, b in box's.
    EXPECT_EQ(box->drawn, std::vector<CRect>{CRect(220, 20, 230, 30)});
    EXPECT_EQ(b->drawn, std::vector<CRect>{CRect(20, 20, 30, 30)});

    // Draws a and b once more although the region is empty by now.
    frame->drawAll(canvas.context());
    EXPECT_EQ(a->drawn.size(), 2u);
    EXPECT_EQ(b->drawn.size(), 2u);
}

TEST_F(FrameTest, DirtyViewsAskForARedrawThatClearsTheMark)
{
    Canvas canvas;
    b->setDirty();
    EXPECT_TRUE(b->isDirty());
    EXPECT_FALSE(frame->getInvalidRegion().isEmpty());
    frame->drawInvalid(canvas.context());
    EXPECT_FALSE(b->isDirty());
}

TEST_F(FrameTest, RemovingTheFocusedOrPressedViewLeavesNoPointerBehind)
{
    b->setWantsFocus(true);
    driver->mouseDown({250, 60});
    ASSERT_EQ(frame->getFocusView(), b);
    ASSERT_EQ(box->getMouseDownView(), b);
    take();
    box->removeView(b);
    // The removal has freed b, so the pointer is cleared to keep the rest of the test from using
    // it.
    b = nullptr;
    // b is told that the focus is gone, but it gets no exit and no mouse up.
    EXPECT_EQ(take(), (Lines{"b.looseFocus"}));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(box->getMouseDownView(), nullptr);
    EXPECT_EQ(frame->getMouseOverViews(), std::vector<CView*>{box});
    // The rest of the gesture and later input find nothing freed.
    driver->mouseMove({260, 70});
    driver->mouseUp({260, 70});
    driver->pressKey(VirtualKey::Enter);
    driver->mouseMove({50, 50});
    // box was under the mouse and stays in the frame, so it still gets the move and the release.
    // The Enter key leaves no line, as nothing has the focus.
    EXPECT_EQ(take(), (Lines{"box.moved", "box.up", "box.exit", "a.enter", "a.moved"}));
}

TEST_F(FrameTest, RemovingAContainerClearsPointersIntoItsTree)
{
    // The fixture's own probes are counted too, so the checks compare with this number and not
    // with zero.
    const int before = g_liveProbes;
    b->setWantsFocus(true);
    driver->mouseDown({250, 60});
    ASSERT_EQ(frame->getFocusView(), b);
    take();
    frame->removeView(box);
    // box and the b inside it are both gone, so neither pointer may be used from here on.
    EXPECT_EQ(g_liveProbes, before - 2);
    EXPECT_EQ(take(), (Lines{"b.looseFocus"}));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
    EXPECT_TRUE(frame->getMouseOverViews().empty());
    driver->mouseUp({250, 60});
    EXPECT_TRUE(take().empty());
}

// Takes itself out of its parent in the middle of an event.
class SelfRemovingView : public ProbeView
{
public:
    using ProbeView::ProbeView;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        // Recorded before the removal, because the view may be freed once its parent lets go of
        // it. Nothing after removeView touches a member.
        ProbeView::onMouseDown(where, buttons);
        getParentView()->removeView(this);
        return kMouseEventHandled;
    }
    int32_t onKeyDown(VstKeyCode& key) override
    {
        getParentView()->removeView(this);
        // Reports the key as not used, which would normally pass it on to the parent.
        return -1;
    }
};

TEST_F(FrameTest, AViewMayRemoveItselfWhileHandlingAnEvent)
{
    const int before = g_liveProbes;
    // Placed below a, where no other view lies, so the rest of the drag finds nothing under the
    // mouse.
    auto* clicked = new SelfRemovingView("clicked", CRect(0, 200, 50, 250), &journal);
    frame->addView(clicked);
    driver->drag({10, 210}, {20, 220});
    EXPECT_EQ(g_liveProbes, before);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);

    auto* typed = new SelfRemovingView("typed", CRect(0, 0, 10, 10), &journal);
    box->addView(typed);
    frame->setFocusView(typed);
    // box would take the key if it were asked, so the false result shows that the key went no
    // further.
    box->takesKeys = true;
    EXPECT_FALSE(driver->pressKey(VirtualKey::Enter)) << "gone before the key could bubble up";
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(g_liveProbes, before);
}

TEST(CFrameLifetimeTest, DestroyingTheFrameFreesEveryView)
{
    const int before = g_liveProbes;
    {
        CFrame frame(CRect(0, 0, 100, 100));
        auto* box = new ProbeContainer("box", CRect(0, 0, 50, 50));
        auto* leaf = new ProbeView("leaf", CRect(0, 0, 10, 10));
        frame.addView(box);
        box->addView(leaf);
        frame.addView(new ProbeView("other", CRect(60, 60, 70, 70)));
        frame.setFocusView(leaf);
        // The press is not released, so the frame is destroyed while it still has a focused and a
        // pressed view.
        CFrameDriver(frame).mouseDown({5, 5});
        EXPECT_EQ(g_liveProbes, before + 3);
    }
    EXPECT_EQ(g_liveProbes, before);
}

TEST(CFrameLifetimeTest, SitsAtTheOrigin)
{
    // Keeps the width and height but drops the position: (30, 40)-(130, 140) becomes 100 x 100 at
    // (0, 0). A later resize is treated the same way.
    CFrame frame(CRect(30, 40, 130, 140));
    EXPECT_EQ(frame.getViewSize(), CRect(0, 0, 100, 100));
    frame.setViewSize(CRect(5, 5, 205, 105));
    EXPECT_EQ(frame.getViewSize(), CRect(0, 0, 200, 100));
}

} // namespace
