// The editor through the VST 2 entry, in a VST 2 host of our own on a virtual X server: the
// host's window holds the view after effEditOpen, effEditIdle alone drives it, a drag on a
// knob reaches the host as one automated gesture, and closing leaves nothing behind.

#include "x11/Vst2EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace
{
using namespace korvane::test;
using namespace korvane::test::vst2host;

// The iterator holds a descriptor on the directory while it walks, which is counted too. As it is
// there in each call, the results are good for comparing with each other, not as an exact figure.
long openDescriptors()
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class Vst2X11EditorTest : public Vst2EditorFixture
{
protected:
    // The plug-in writes a pointer to its own rectangle into rect, so the address of that pointer
    // goes out. A refused call gives {0, 0}, which fails the comparison with the real size.
    std::pair<int, int> editorRect()
    {
        EditorRect* rect = nullptr;
        if (dispatch(op::editGetRect, 0, &rect) != 1 || rect == nullptr)
            return {0, 0};
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        return {rect->right - rect->left, rect->bottom - rect->top};
    }

    // Presses left of the knob's centre and goes clockwise over its top to the right. The idle
    // calls between the steps let the editor take in each event before the next one comes.
    void dragKnobUp()
    {
        // Offsets from the knob's centre, with y growing downwards: -11 is above it. The points
        // lie about 15 pixels out (10 and 11 give 14.9), inside kKnobHalf.
        static constexpr int kPath[][2] = {{-15, 0}, {-10, -11}, {0, -15}, {10, -11}, {15, 0}};
        m_x11.moveTo(kKnobX + kPath[0][0], kKnobY + kPath[0][1]);
        idleFor(40);
        m_x11.press(1);
        idleFor(40);
        for (const auto& p : kPath)
        {
            m_x11.moveTo(kKnobX + p[0], kKnobY + p[1]);
            idleFor(40);
        }
        m_x11.release(1);
        idleFor(kSettleMs);
    }
};

TEST_F(Vst2X11EditorTest, OpensInTheHostWindowAtTheSizeItAnnounced)
{
    EXPECT_TRUE(m_instance->plug->flags & flag::hasEditor);
    EXPECT_EQ(editorRect(), std::make_pair(kEditorWidth, kEditorHeight));
    openEditor();
    EXPECT_EQ(editorRect(), std::make_pair(kEditorWidth, kEditorHeight));
    EXPECT_EQ(m_x11.childCount(m_window), 1);
    EXPECT_EQ(m_x11.firstChildSize(m_window), std::make_pair(kEditorWidth, kEditorHeight));

    // Drawn by idle calls alone: the panel, its knobs and texts, not an empty window.
    const Picture picture = settledPicture();
    ASSERT_EQ(picture.width, kEditorWidth);
    EXPECT_GE(picture.distinctColours(0, 0, kEditorWidth, kEditorHeight), 64);
    EXPECT_GE(picture.distinctColours(kKnobX - kKnobHalf, kKnobY - kKnobHalf, kKnobX + kKnobHalf,
                                      kKnobY + kKnobHalf),
              16);

    EXPECT_EQ(dispatch(op::editClose), 1);
    EXPECT_EQ(m_x11.childCount(m_window), 0);
    // With the editor closed there is nothing left to idle, and the plug-in answers 0.
    EXPECT_EQ(dispatch(op::editIdle), 0);
}

TEST_F(Vst2X11EditorTest, DraggingAKnobIsOneAutomatedGestureOfTheHost)
{
    openEditor();
    const Picture before = settledPicture();
    // Drops what the plug-in called while opening and settling, so that the first and last edit
    // calls below belong to the drag.
    m_host.calls.clear();

    dragKnobUp();

    // Other calls to the host may come in between; only the edit calls make up the gesture, kept
    // in their order.
    std::vector<HostCall> gesture;
    for (const HostCall& call : m_host.calls)
    {
        if (call.opcode == hostop::beginEdit || call.opcode == hostop::automate ||
            call.opcode == hostop::endEdit)
            gesture.push_back(call);
    }
    // A begin, at least one value and an end. This has to stop the test, as front() and back()
    // need a non-empty vector.
    ASSERT_GE(gesture.size(), 3u);
    EXPECT_EQ(gesture.front().opcode, hostop::beginEdit);
    EXPECT_EQ(gesture.back().opcode, hostop::endEdit);
    const int32_t index = gesture.front().index;
    EXPECT_EQ(m_instance->parameterTitle(index), kKnobTitle);
    // Stays at -1 if no automate call came, which then fails the check against 0.15.
    float last = -1.0f;
    for (const HostCall& call : gesture)
    {
        EXPECT_EQ(call.index, index) << call.opcode;
        if (call.opcode == hostop::automate)
            last = call.opt;
    }
    EXPECT_GT(last, 0.15f);
    // The host's value is the one it was told.
    EXPECT_FLOAT_EQ(m_instance->parameter(index), last);
    EXPECT_GT(settledPicture().differingPixels(before, kKnobX - kKnobHalf, kKnobY - kKnobHalf,
                                               kKnobX + kKnobHalf, kKnobY + kKnobHalf),
              20);
}

TEST_F(Vst2X11EditorTest, OpenAndCloseAgainLeavesNoWindowAndNoDescriptor)
{
    constexpr int kCycles = 8;
    long descriptors = -1;
    for (int i = 0; i < kCycles; ++i)
    {
        SCOPED_TRACE(i);
        openEditor();
        // A failed ASSERT inside openEditor() only leaves that function, so the child count is
        // what ends the test when the view is missing.
        ASSERT_EQ(m_x11.childCount(m_window), 1);
        ASSERT_EQ(dispatch(op::editClose), 1);
        ASSERT_EQ(m_x11.childCount(m_window), 0);
        // The first open may load fonts and caches for good; each one after leaves nothing.
        if (i == 0)
            descriptors = openDescriptors();
        else
            EXPECT_EQ(openDescriptors(), descriptors);
    }
}

TEST_F(Vst2X11EditorTest, BadEditorCallsAreRefusedWithoutHarm)
{
    struct Case
    {
        const char* name;
        int32_t opcode;
        void* ptr;
    };
    // All of these run with no editor open. Each must return 0 and leave the host window without a
    // child.
    const Case beforeOpen[] = {
        {"close without open", op::editClose, nullptr},
        {"idle without open", op::editIdle, nullptr},
        {"open without a parent", op::editOpen, nullptr},
        {"open on a window the server does not have", op::editOpen,
         reinterpret_cast<void*>(uintptr_t{0x7ffffff})},
        {"size into a null pointer", op::editGetRect, nullptr},
    };
    for (const Case& c : beforeOpen)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispatch(c.opcode, 0, c.ptr), 0);
        EXPECT_EQ(m_x11.childCount(m_window), 0);
    }

    openEditor();
    SCOPED_TRACE("open while open");
    // The second open must neither replace the first view nor add another: one child stays.
    EXPECT_EQ(dispatch(op::editOpen, 0, windowPointer(m_window)), 0);
    EXPECT_EQ(m_x11.childCount(m_window), 1);
    // The first editor still runs.
    idleFor(60);
    EXPECT_EQ(dispatch(op::editClose), 1);
    // The first close took the editor, so a second one finds none.
    EXPECT_EQ(dispatch(op::editClose), 0);
}

TEST_F(Vst2X11EditorTest, ClosingTheEffectWithItsEditorOpenTakesTheEditorAlong)
{
    openEditor();
    ASSERT_EQ(m_x11.childCount(m_window), 1);
    // Destroys the effect without an editClose before it. The window is looked up through the
    // test's own X connection, which outlives the instance; TearDown's reset then finds a null
    // pointer and does nothing.
    m_instance.reset();
    EXPECT_EQ(m_x11.childCount(m_window), 0);
}

} // namespace
