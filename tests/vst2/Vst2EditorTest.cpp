// The editor's side of the wrapper with a stand-in view: one view per open, released on close,
// framed by an object that offers the idle run loop, and a size the view asks for granted only
// when the host resizes its window.

#include "platform/vst2/Vst2Editor.h"

#include "public.sdk/source/common/pluginview.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

using korvane::vst2::Vst2Editor;
using namespace Steinberg;

// Owned by the controller and not by the view, so the counts can still be read after a view has
// been destroyed.
struct ViewLog
{
    int created = 0;
    // Goes up in the view's constructor and down in its destructor, so 0 proves that the last
    // reference was released and not merely that removed() was called.
    int alive = 0;
    int attached = 0;
    int removed = 0;
    void* parent = nullptr;
};

// Counts its own life and attachment while CPluginView keeps the size and the frame. The frame is
// whatever the editor set, and askFor() goes through it as a real view would.
class StandInView final : public CPluginView
{
public:
    StandInView(ViewLog& log, const ViewRect& size) : CPluginView(&size), m_log(log)
    {
        ++m_log.created;
        ++m_log.alive;
    }
    ~StandInView() override { --m_log.alive; }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        // Accepts X11 embedding alone, so an editor that offered another window type would fail to
        // open it.
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        ++m_log.attached;
        m_log.parent = parent;
        return CPluginView::attached(parent, type);
    }
    tresult PLUGIN_API removed() override
    {
        ++m_log.removed;
        return CPluginView::removed();
    }
    // What the view does when it wants another size.
    tresult askFor(int32 width, int32 height)
    {
        ViewRect wanted(0, 0, width, height);
        // Hands back the frame's answer unchanged, so a test can tell a host's refusal from an
        // invalid request. Without a frame there is nobody to ask, and the answer is kResultFalse.
        return plugFrame ? plugFrame->resizeView(this, &wanted) : kResultFalse;
    }
    IPlugFrame* frame() const { return plugFrame; }

private:
    // A reference, so the log must outlive the view.
    ViewLog& m_log;
};

class StandInController final : public Vst::EditController
{
public:
    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        if (name == nullptr || std::strcmp(name, Vst::ViewType::kEditor) != 0)
            return nullptr;
        // The tests count on 640 x 480 as the starting size. The new view's first reference goes
        // to the caller, which has to release it.
        last = new StandInView(log, ViewRect(0, 0, 640, 480));
        return last;
    }
    ViewLog log;
    // Holds no reference: it is valid only while somebody else keeps the view alive, so the tests
    // use it while the editor is open.
    StandInView* last = nullptr;
};

class Vst2EditorTest : public testing::Test
{
protected:
    // The callback captures the fixture, which outlives the editors the tests make. It notes the
    // request first and then answers with m_hostResizes as it stands at that moment, so a refused
    // request is recorded too.
    Vst2Editor makeEditor()
    {
        return Vst2Editor(m_controller,
                          [this](int32_t width, int32_t height)
                          {
                              m_sizeRequests.emplace_back(width, height);
                              return m_hostResizes;
                          });
    }

    // owned() takes over the reference that new created; a plain assignment would add a second one
    // and leak the controller.
    IPtr<StandInController> m_controller = owned(new StandInController);
    std::vector<std::pair<int32_t, int32_t>> m_sizeRequests;
    bool m_hostResizes = true;
    // Stands for an X11 window ID, which travels as a pointer-sized value. It is compared but not
    // dereferenced here.
    void* const m_parent = reinterpret_cast<void*>(uintptr_t{0x4200001});
};

TEST_F(Vst2EditorTest, EachOpenEmbedsOneViewThatCloseRemovesAndReleases)
{
    Vst2Editor editor(m_controller, nullptr);
    const ViewLog& log = m_controller->log;
    // Without a parent window the open fails, and it must not leave a view behind.
    EXPECT_FALSE(editor.open(nullptr));
    EXPECT_EQ(log.alive, 0);

    ASSERT_TRUE(editor.open(m_parent));
    EXPECT_EQ(log.attached, 1);
    EXPECT_EQ(log.parent, m_parent);
    // The view's frame offers the run loop idle calls turn.
    void* runLoop = nullptr;
    ASSERT_NE(m_controller->last->frame(), nullptr);
    EXPECT_EQ(m_controller->last->frame()->queryInterface(Linux::IRunLoop::iid, &runLoop),
              kResultOk);
    // The very object returned by runLoop() must come back, otherwise handlers would be registered
    // with a loop that idle calls do not turn.
    EXPECT_EQ(runLoop, static_cast<const void*>(&editor.runLoop()));

    // A second open keeps the first view and makes no other.
    EXPECT_FALSE(editor.open(m_parent));
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(log.attached, 1);

    editor.close();
    EXPECT_EQ(log.removed, 1);
    EXPECT_EQ(log.alive, 0);
    // Closing a closed editor does nothing: removed() must not reach the view twice.
    editor.close();
    EXPECT_EQ(log.removed, 1);

    ASSERT_TRUE(editor.open(m_parent));
    // The counts are totals over both opens, so 2 means one more attachment. It also shows that a
    // closed editor can be opened again.
    EXPECT_EQ(log.attached, 2);
}

TEST_F(Vst2EditorTest, DestroyedOpenTheViewGoesToo)
{
    {
        // The block ends the editor's life without a close(), and the controller stays to hold the
        // log.
        Vst2Editor editor(m_controller, nullptr);
        ASSERT_TRUE(editor.open(m_parent));
    }
    EXPECT_EQ(m_controller->log.removed, 1);
    EXPECT_EQ(m_controller->log.alive, 0);
}

TEST_F(Vst2EditorTest, RectIsTheViewsSizeOpenOrNot)
{
    Vst2Editor editor = makeEditor();
    // Hosts may ask for the size before opening, so a closed editor has to get it from a view made
    // for the question.
    const korvane::vst2::ERect* rect = editor.rect();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 640);
    EXPECT_EQ(rect->bottom - rect->top, 480);
    // Asked for the size only: no view stays behind.
    EXPECT_EQ(m_controller->log.alive, 0);

    ASSERT_TRUE(editor.open(m_parent));
    ASSERT_EQ(m_controller->last->askFor(800, 600), kResultTrue);
    // Asked for again after the resize, since the size has to follow the open view and not the one
    // measured before.
    rect = editor.rect();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 800);
    EXPECT_EQ(rect->bottom - rect->top, 600);
}

TEST_F(Vst2EditorTest, ViewGetsTheSizeItAskedForOnlyWhenTheHostResizes)
{
    struct Case
    {
        const char* name;
        bool hostResizes;
        tresult answer;
        int32 width;
    };
    const Case cases[] = {
        {"host resizes its window", true, kResultTrue, 900},
        {"host refuses", false, kResultFalse, 640},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_hostResizes = c.hostResizes;
        // Both cases share one fixture, so the requests of the first would otherwise show up in
        // the second.
        m_sizeRequests.clear();
        // A fresh editor per case gets a fresh view of 640 x 480, so the 900 granted in the first
        // case cannot pass for the result of the second.
        Vst2Editor editor = makeEditor();
        ASSERT_TRUE(editor.open(m_parent));
        EXPECT_EQ(m_controller->last->askFor(900, 700), c.answer);
        // The host is asked exactly once, also when it refuses.
        EXPECT_EQ(m_sizeRequests, (std::vector<std::pair<int32_t, int32_t>>{{900, 700}}));
        ViewRect size;
        m_controller->last->getSize(&size);
        EXPECT_EQ(size.getWidth(), c.width);
    }
}

TEST_F(Vst2EditorTest, ResizeFromAViewItDoesNotHoldIsRefused)
{
    Vst2Editor editor = makeEditor();
    ASSERT_TRUE(editor.open(m_parent));
    StandInView stranger(m_controller->log, ViewRect(0, 0, 10, 10));
    ViewRect wanted(0, 0, 900, 700);
    // kInvalidArgument differs from the kResultFalse of a refusing host: the request is turned
    // down before the host hears of it, which the empty request list confirms.
    EXPECT_EQ(editor.resizeView(&stranger, &wanted), kInvalidArgument);
    EXPECT_EQ(editor.resizeView(m_controller->last, nullptr), kInvalidArgument);
    EXPECT_TRUE(m_sizeRequests.empty());
}

} // namespace
