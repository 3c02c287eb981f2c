// The editor inside an X11 host of our own: the built bundle loaded from disk, its view
// attached to a window on a virtual X server, driven through the run loop the host offers and
// by XTest input, and checked by the edits the host receives and the pixels on screen.

#include "x11/PollRunLoop.h"
#include "x11/X11TestHost.h"
#include "x11/XvfbServer.h"

#include "platform/vst3/host/OwnInterface.h"
#include "platform/vst3/sdk/VirtualKeyCodes.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstplugview.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using korvane::test::Picture;
using korvane::test::PollRunLoop;
using korvane::test::X11TestHost;
using korvane::test::XvfbServer;

constexpr int kEditorWidth = 1200;
constexpr int kEditorHeight = 804;
// The first oscillator's level knob and the preset-name field, in points.
constexpr int kKnobX = 48;
constexpr int kKnobY = 133;
constexpr int kKnobHalf = 20;
// The field's edges serve both as the compared area and to find the click point, its middle: (750
// + 920) / 2 = 835 and (184 + 210) / 2 = 197.
constexpr int kFieldLeft = 750;
constexpr int kFieldTop = 184;
constexpr int kFieldRight = 920;
constexpr int kFieldBottom = 210;
// Long enough for a few of the editor's 50 ms ticks.
constexpr int kSettleMs = 250;
// More than one tick, between captures that must agree.
constexpr int kRecheckMs = 60;

// One call the view's controller made to the host. The value counts only for 'p'; the other two
// kinds carry 0.
struct HostEdit
{
    char kind; // 'b'egin, 'p'erform, 'e'nd
    Vst::ParamID id;
    double value;
};

// Keeps the edit calls in the order they came, so a test can check a gesture from front to back.
// The fixture owns the object as a member, so the reference count is a constant and release()
// deletes nothing.
class RecordingHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID id) override
    {
        edits.push_back({'b', id, 0});
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        edits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override
    {
        edits.push_back({'e', id, 0});
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        return korvane::vst3host::queryOwnInterface<Vst::IComponentHandler>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<HostEdit> edits;
};

// The host's side of the view: it resizes its window when the view asks, and offers its run
// loop, as Linux hosts do, through the same object.
class HostFrame final : public IPlugFrame
{
public:
    // Keeps references only: the host and the run loop must outlive the frame.
    HostFrame(X11TestHost& host, PollRunLoop& runLoop) : m_host(host), m_runLoop(runLoop) {}

    // Resizes the host's window first and then tells the view through onSize, all within the
    // view's own request. When the call that caused the request returns, the new size is already
    // in place on both sides.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        requests.push_back(*newSize);
        m_host.resizeWindow(window, newSize->getWidth(), newSize->getHeight());
        return view->onSize(newSize);
    }
    // QUERY_INTERFACE returns from the function on a match. The run loop is a separate object, so
    // a query for it is passed on; with offerRunLoop off it ends like an unknown interface, with a
    // null pointer and kNoInterface.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        if (offerRunLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            return m_runLoop.queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Zero until SetUp has created the window; resizeView needs the real id.
    xcb_window_t window = 0;
    bool offerRunLoop = true;
    std::vector<ViewRect> requests;

private:
    X11TestHost& m_host;
    PollRunLoop& m_runLoop;
};

// Gives back one reference instead of deleting, since the plug-in's objects are counted and free
// themselves.
template <typename T>
struct Releaser
{
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Releaser<T>>;

// queryInterface hands out a reference of its own, which the Ref takes over without another
// addRef; the caller's reference to unknown is untouched. A null object or an interface it lacks
// gives an empty Ref.
template <typename T>
Ref<T> queryAs(FUnknown* unknown)
{
    void* obj = nullptr;
    if (unknown == nullptr || unknown->queryInterface(T::iid, &obj) != kResultOk)
        return nullptr;
    return Ref<T>(static_cast<T*>(obj));
}

// Includes the descriptor the iterator itself holds on the directory, the same in each call, so
// only differences between two results mean something.
long openDescriptors()
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Reads the resident set from a line such as "VmRSS:   20480 kB": the 6 skips the label, atol
// skips the blanks and stops at the unit, giving 20480. Without such a line the result is -1.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The X server, the loaded module and its factory are shared by the whole suite; the component,
// its controller, the view and the host window are made anew for each test.
class X11EditorTest : public testing::Test
{
protected:
    // Does not fail by itself. A server that did not start leaves its reason in s_skipReason, and
    // a module or factory that could not be had stays null; SetUp turns the first into a skip and
    // the others into failures.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<XvfbServer>();
        if (!s_server->start(s_skipReason))
            return;
        // Set before the module is loaded, so that anything in it that connects to the default
        // display reaches the virtual server.
        setenv("DISPLAY", s_server->display().c_str(), 1);
        // RTLD_NOW resolves the functions at load, so a missing one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries
        // loaded later.
        s_module = dlopen(KORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (s_module == nullptr)
            return;
        using Entry = bool (*)(void*);
        using Factory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(s_module, "ModuleEntry"));
        auto factory = reinterpret_cast<Factory>(dlsym(s_module, "GetPluginFactory"));
        // The module's entry has to run, and succeed, before the factory is asked for.
        if (entry && factory && entry(s_module))
            s_factory = factory();
    }
    static void TearDownTestSuite()
    {
        if (s_factory)
            s_factory->release();
        s_factory = nullptr;
        s_server.reset();
    }

    void SetUp() override
    {
        // Leaves SetUp at once. The test's body is then not run but TearDown still is, with the
        // pointers below empty.
        if (!s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        ASSERT_NE(s_module, nullptr) << dlerror();
        ASSERT_NE(s_factory, nullptr);
        std::string error;
        ASSERT_TRUE(m_host.connect(s_server->display(), error)) << error;
        PClassInfo info{};
        ASSERT_EQ(s_factory->getClassInfo(0, &info), kResultOk);
        void* obj = nullptr;
        ASSERT_EQ(s_factory->createInstance(info.cid, Vst::IComponent::iid, &obj), kResultOk);
        // createInstance returned a reference that is ours; m_component takes it over.
        m_component.reset(static_cast<Vst::IComponent*>(obj));
        ASSERT_EQ(m_component->initialize(nullptr), kResultOk);
        // The controller is asked of the component itself, so this works only while one object
        // serves as both.
        m_controller = queryAs<Vst::IEditController>(m_component.get());
        ASSERT_NE(m_controller, nullptr);
        m_controller->setComponentHandler(&m_handler);
        if (auto processor = queryAs<Vst::IAudioProcessor>(m_component.get()))
        {
            // Realtime, 32-bit samples, blocks of up to 512 at 48 kHz. VST 3 wants the setup while
            // the component is inactive, hence before setActive(true).
            Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
            processor->setupProcessing(setup);
        }
        m_component->setActive(true);
        m_window = m_host.createWindow(kEditorWidth, kEditorHeight);
        m_frame.window = m_window;
    }

    // Undoes SetUp from the view backwards: the view leaves the window and forgets the frame
    // before it is released, and the component is deactivated before it is terminated. The checks
    // for null cover tests that closed the view themselves and a SetUp that ended early.
    void TearDown() override
    {
        if (m_view)
        {
            m_view->removed();
            m_view->setFrame(nullptr);
        }
        m_view.reset();
        if (m_component)
        {
            m_component->setActive(false);
            m_controller.reset();
            m_component->terminate();
        }
        m_component.reset();
    }

    // Creates the editor's view and attaches it to the host window.
    void openEditor()
    {
        m_view.reset(m_controller->createView(Vst::ViewType::kEditor));
        ASSERT_NE(m_view, nullptr);
        ASSERT_EQ(m_view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        // The frame has to be known before attached(), since it is the way by which the view finds
        // the host's run loop.
        m_view->setFrame(&m_frame);
        ViewRect size;
        ASSERT_EQ(m_view->getSize(&size), kResultOk);
        m_host.resizeWindow(m_window, size.getWidth(), size.getHeight());
        // X11 embedding passes the window's id as the pointer's value, not the address of a
        // variable.
        ASSERT_EQ(m_view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(m_window)),
                                   kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        m_runLoop.runFor(kSettleMs);
    }

    // Resetting m_view also tells TearDown that there is nothing left to remove.
    void closeEditor()
    {
        ASSERT_EQ(m_view->removed(), kResultOk);
        m_view->setFrame(nullptr);
        m_view.reset();
    }

    // Lets pending redraws happen first, then has settledCapture turn the run loop for kRecheckMs
    // through the callback. Without that turning the editor would get neither its timer nor its
    // events between captures.
    Picture settledPicture()
    {
        m_runLoop.runFor(kSettleMs);
        return m_host.settledCapture(m_window, [this] { m_runLoop.runFor(kRecheckMs); });
    }

    // A press left of the knob's centre, a drag over its top to the right, a release, the run
    // loop turning in between; scale gives pixels. Clockwise and to the right: the value rises
    // in every knob mode.
    void dragKnobUp(int scale)
    {
        // Offsets from the knob's centre, about 15 points out (10 and 11 give 14.9). The first is
        // the press point: (48 - 15, 133) is (33, 133), or (66, 266) at scale 2.
        static constexpr int kPath[][2] = {{-15, 0}, {-10, -11}, {0, -15}, {10, -11}, {15, 0}};
        m_host.moveTo(scale * (kKnobX + kPath[0][0]), scale * (kKnobY + kPath[0][1]));
        m_runLoop.runFor(20);
        m_host.press(1);
        m_runLoop.runFor(20);
        for (const auto& p : kPath)
        {
            m_host.moveTo(scale * (kKnobX + p[0]), scale * (kKnobY + p[1]));
            m_runLoop.runFor(20);
        }
        m_host.release(1);
        m_runLoop.runFor(kSettleMs);
    }

    // Takes window pixels. Press and release go out with no turn of the run loop between them, so
    // the editor may meet both in one turn.
    void click(int x, int y)
    {
        m_host.moveTo(x, y);
        m_runLoop.runFor(20);
        m_host.press(1);
        m_host.release(1);
        m_runLoop.runFor(60);
    }

    // Asks the view which parameter lies under a point. The id starts as 0xffffffff, the value for
    // no parameter, and keeps it when the view offers no finder.
    Vst::ParamID parameterAt(int x, int y)
    {
        auto finder = queryAs<Vst::IParameterFinder>(m_view.get());
        Vst::ParamID id = 0xffffffff;
        if (finder)
            finder->findParameter(x, y, id);
        return id;
    }

    // Creating a directory that is already there does no harm, so each test can call this without
    // regard to order.
    static std::string picturePath(const std::string& name)
    {
        std::filesystem::create_directories(KORVANE_PICTURE_DIR);
        return std::string(KORVANE_PICTURE_DIR) + "/" + name;
    }

    static inline std::unique_ptr<XvfbServer> s_server;
    static inline std::string s_skipReason;
    static inline void* s_module = nullptr;
    static inline IPluginFactory* s_factory = nullptr;

    X11TestHost m_host;
    PollRunLoop m_runLoop;
    // Declared after the two objects it refers to. The plug-in's references come later still, and
    // so are released before the frame and the handler they may point to are destroyed.
    HostFrame m_frame{m_host, m_runLoop};
    RecordingHandler m_handler;
    Ref<Vst::IComponent> m_component;
    Ref<Vst::IEditController> m_controller;
    Ref<IPlugView> m_view;
    xcb_window_t m_window = 0;
};

TEST_F(X11EditorTest, AttachedEditorFillsTheHostWindowOnTheHostsRunLoop)
{
    openEditor();
    // One descriptor and one timer of 50 ms are all the editor may ask of the host.
    EXPECT_EQ(m_runLoop.eventHandlerCount(), 1u);
    EXPECT_EQ(m_runLoop.timerIntervals(), std::vector<uint64_t>{50});
    EXPECT_EQ(m_host.childCount(m_window), 1);
    EXPECT_EQ(m_host.firstChildSize(m_window), std::make_pair(kEditorWidth, kEditorHeight));

    const Picture picture = settledPicture();
    ASSERT_EQ(picture.width, kEditorWidth);
    EXPECT_TRUE(picture.writePNG(picturePath("x11-editor-scale1.png")));
    // The panel, its knobs and texts: far more than the black of an empty window.
    EXPECT_GE(picture.distinctColours(0, 0, kEditorWidth, kEditorHeight), 64);
    EXPECT_GE(picture.distinctColours(kKnobX - kKnobHalf, kKnobY - kKnobHalf, kKnobX + kKnobHalf,
                                      kKnobY + kKnobHalf),
              16);

    // Closing has to hand back both registrations and destroy the child window, without the run
    // loop turning again.
    closeEditor();
    EXPECT_EQ(m_runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ(m_runLoop.timerCount(), 0u);
    EXPECT_EQ(m_host.childCount(m_window), 0);
}

TEST_F(X11EditorTest, DraggingAKnobIsOneGestureOfTheHostAndRedrawsIt)
{
    openEditor();
    // Asked of the view rather than written down, so the test holds whatever id the knob has.
    const Vst::ParamID knob = parameterAt(kKnobX, kKnobY);
    ASSERT_NE(knob, 0xffffffffu);
    const Picture before = settledPicture();
    // Forgets edits made while opening, so that front() and back() are the drag's.
    m_handler.edits.clear();

    dragKnobUp(1);

    const auto& edits = m_handler.edits;
    // The whole sequence as text, such as "b 7 0.000000; p 7 0.250000; ", shown when a check below
    // fails.
    std::string seen;
    for (const HostEdit& e : edits)
        seen += std::string(1, e.kind) + " " + std::to_string(e.id) + " " +
                std::to_string(e.value) + "; ";
    ASSERT_GE(edits.size(), 3u) << seen;
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    // No value for this knob leaves -1, which fails the check against 0.15.
    double last = -1;
    for (const HostEdit& e : edits)
    {
        if (e.id == knob && e.kind == 'p')
            last = e.value;
    }
    for (const HostEdit& e : edits)
        EXPECT_EQ(e.id, knob) << e.kind;
    EXPECT_GT(last, 0.15) << seen;
    const Picture after = settledPicture();
    EXPECT_GT(after.differingPixels(before, kKnobX - kKnobHalf, kKnobY - kKnobHalf,
                                    kKnobX + kKnobHalf, kKnobY + kKnobHalf),
              20);
}

TEST_F(X11EditorTest, TypedPresetNameShowsAndEscapeBringsTheOldOneBack)
{
    openEditor();
    const Picture original = settledPicture();
    const int fieldX = (kFieldLeft + kFieldRight) / 2;
    const int fieldY = (kFieldTop + kFieldBottom) / 2;

    click(fieldX, fieldY);
    m_host.typeText(U"Xyz");
    m_runLoop.runFor(60);
    const Picture typing = settledPicture();
    EXPECT_GT(typing.differingPixels(original, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
              30);
    m_host.pressKeySym(XKB_KEY_Escape);
    const Picture escaped = settledPicture();
    // Not one pixel may differ: the typed text and whatever else editing drew in the field must be
    // gone.
    EXPECT_EQ(escaped.differingPixels(original, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
              0);

    click(fieldX, fieldY);
    m_host.typeText(U"Bright Lead");
    m_host.pressKeySym(XKB_KEY_Return);
    const Picture named = settledPicture();
    EXPECT_TRUE(named.writePNG(picturePath("x11-editor-named.png")));
    EXPECT_GT(named.differingPixels(original, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
              30);
}

// Hosts that hold the keyboard themselves hand keys to the view; the focused field takes them
// and every other key goes back to the host.
TEST_F(X11EditorTest, KeysTheHostRoutesThroughTheViewReachTheFocusedPresetName)
{
    openEditor();
    const Picture original = settledPicture();
    const int fieldX = (kFieldLeft + kFieldRight) / 2;
    const int fieldY = (kFieldTop + kFieldBottom) / 2;
    // Passes each character with no key code and no modifier. kResultTrue means the view used the
    // key, so a single character falling through to the host fails the test.
    auto typeThroughView = [this](std::u16string_view text)
    {
        for (char16_t c : text)
            EXPECT_EQ(m_view->onKeyDown(c, 0, 0), kResultTrue) << "character " << int(c);
        m_runLoop.runFor(60);
    };

    // Nothing focused: the host keeps its keys (a space may start its transport).
    EXPECT_EQ(m_view->onKeyDown(u' ', 0, 0), kResultFalse);
    // Keys without a character go as a virtual key code, with 0 for the character.
    EXPECT_EQ(m_view->onKeyDown(0, KEY_ESCAPE, 0), kResultFalse);
    EXPECT_EQ(settledPicture().differingPixels(original, kFieldLeft, kFieldTop, kFieldRight,
                                               kFieldBottom),
              0);

    click(fieldX, fieldY);
    typeThroughView(u"Xyz");
    const Picture typing = settledPicture();
    EXPECT_GT(typing.differingPixels(original, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
              30);
    // Control characters and a shortcut type nothing and stay the host's.
    EXPECT_EQ(m_view->onKeyDown(0x01, 0, 0), kResultFalse);
    // The field has the focus here, so the refusal comes from the key and its modifier; the Escape
    // right after is taken.
    EXPECT_EQ(m_view->onKeyDown(u's', 0, kControlKey), kResultFalse);
    EXPECT_EQ(m_view->onKeyDown(0, KEY_ESCAPE, 0), kResultTrue);
    EXPECT_EQ(settledPicture().differingPixels(original, kFieldLeft, kFieldTop, kFieldRight,
                                               kFieldBottom),
              0)
        << "Escape keeps the old name";
    EXPECT_EQ(m_view->onKeyDown(u'q', 0, 0), kResultFalse) << "the field let go of the keys";

    click(fieldX, fieldY);
    typeThroughView(u"Bright Lead");
    // A typo and its correction go through the view too.
    typeThroughView(u"x");
    // Backspace removes the x again, so Return commits "Bright Lead" and not "Bright Leadx".
    EXPECT_EQ(m_view->onKeyDown(0, KEY_BACK, 0), kResultTrue);
    EXPECT_EQ(m_view->onKeyDown(0, KEY_RETURN, 0), kResultTrue);
    const Picture named = settledPicture();
    EXPECT_GT(named.differingPixels(original, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
              30);
    EXPECT_EQ(m_view->onKeyDown(u'q', 0, 0), kResultFalse) << "Enter let go of the keys";

    // The name was committed: a new edit dropped with Escape shows it, not the old one.
    click(fieldX, fieldY);
    // Sent as a real key press on the X server this time, not through onKeyDown. The picture must
    // match the one taken after Return.
    m_host.pressKeySym(XKB_KEY_Escape);
    const Picture kept = settledPicture();
    EXPECT_EQ(kept.differingPixels(named, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom), 0);
}

TEST_F(X11EditorTest, HostResizeIsHeldToTheTemplateSize)
{
    openEditor();
    // The view says it cannot be resized and must hold to that: 800 by 600 is refused and its
    // window stays at 1200 by 804.
    EXPECT_EQ(m_view->canResize(), kResultFalse);
    ViewRect smaller(0, 0, 800, 600);
    EXPECT_EQ(m_view->onSize(&smaller), kResultFalse);
    m_runLoop.runFor(60);
    EXPECT_EQ(m_host.firstChildSize(m_window), std::make_pair(kEditorWidth, kEditorHeight));
}

TEST_F(X11EditorTest, ScaleTwoDoublesTheWindowAndKeepsHitsOnTheirControls)
{
    openEditor();
    auto scaling = queryAs<IPlugViewContentScaleSupport>(m_view.get());
    ASSERT_NE(scaling, nullptr);
    // Looked up at scale 1, to be compared with the edits of the drag at scale 2.
    const Vst::ParamID knob = parameterAt(kKnobX, kKnobY);
    ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
    // The view calls resizeView from within setContentScaleFactor, so the request is there without
    // the run loop turning. It must be a single one, for 2400 by 1608.
    ASSERT_EQ(m_frame.requests.size(), 1u);
    EXPECT_EQ(m_frame.requests[0].getWidth(), 2 * kEditorWidth);
    EXPECT_EQ(m_frame.requests[0].getHeight(), 2 * kEditorHeight);
    ViewRect size;
    m_view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 2 * kEditorWidth);
    EXPECT_EQ(m_host.firstChildSize(m_window), std::make_pair(2 * kEditorWidth, 2 * kEditorHeight));

    const Picture picture = settledPicture();
    ASSERT_EQ(picture.width, 2 * kEditorWidth);
    EXPECT_TRUE(picture.writePNG(picturePath("x11-editor-scale2.png")));
    // The same area around the knob in doubled pixels: x from 56 to 136, y from 226 to 306.
    EXPECT_GE(picture.distinctColours(2 * (kKnobX - kKnobHalf), 2 * (kKnobY - kKnobHalf),
                                      2 * (kKnobX + kKnobHalf), 2 * (kKnobY + kKnobHalf)),
              16);

    // A drag at twice the pixels lands on the same knob.
    m_handler.edits.clear();
    dragKnobUp(2);
    ASSERT_GE(m_handler.edits.size(), 3u);
    for (const HostEdit& e : m_handler.edits)
        EXPECT_EQ(e.id, knob);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro, while Clang is asked through __has_feature. That question needs an #if of
// its own, because a compiler without __has_feature could not parse it in the same condition.
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif

TEST_F(X11EditorTest, OpenAndCloseFiftyTimesLeavesNothingBehind)
{
    constexpr int kCycles = 50;
    // The first five cycles are not measured: the baseline is taken at i = 4, after the fifth
    // close.
    constexpr int kWarmUp = 5;
    long descriptors = 0;
    long resident = 0;
    for (int i = 0; i < kCycles; ++i)
    {
        SCOPED_TRACE(i);
        openEditor();
        ASSERT_EQ(m_host.childCount(m_window), 1);
        closeEditor();
        // Checked in each cycle, so that SCOPED_TRACE names the first one that left something
        // registered.
        ASSERT_EQ(m_runLoop.eventHandlerCount() + m_runLoop.timerCount(), 0u);
        ASSERT_EQ(m_host.childCount(m_window), 0);
        if (i + 1 == kWarmUp)
        {
            descriptors = openDescriptors();
            resident = residentKiB();
        }
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    // Caches fill during the first opens; after them, 45 more cycles may not grow the process.
    // The address checker keeps freed memory in quarantine, and checks for leaks itself.
    if (!kAddressChecked)
    {
        // In KiB, so the 45 cycles together may add less than 4 MiB; a leak of 100 KiB per cycle
        // would come to 4500 and fail.
        EXPECT_LT(residentKiB() - resident, 4096);
    }
    std::printf("resident after %d cycles: %ld KiB, after %d: %ld KiB\n", kWarmUp, resident,
                kCycles, residentKiB());
}

TEST_F(X11EditorTest, WithoutAHostRunLoopTheEditorStillOpensAndClosesCleanly)
{
    // Has to be set before openEditor(), as the view looks for the run loop through the frame it
    // is given there.
    m_frame.offerRunLoop = false;
    openEditor();
    // The run loop object still exists but was not offered, so nothing may be registered with it;
    // the child window must appear all the same.
    EXPECT_EQ(m_runLoop.eventHandlerCount() + m_runLoop.timerCount(), 0u);
    EXPECT_EQ(m_host.childCount(m_window), 1);
    closeEditor();
    EXPECT_EQ(m_host.childCount(m_window), 0);
}

TEST_F(X11EditorTest, AttachRefusesAMissingParentWindow)
{
    // Done by hand because openEditor() asserts that attaching succeeds.
    m_view.reset(m_controller->createView(Vst::ViewType::kEditor));
    ASSERT_NE(m_view, nullptr);
    m_view->setFrame(&m_frame);
    // An id no window has on this server.
    EXPECT_NE(m_view->attached(reinterpret_cast<void*>(uintptr_t{0x7ffffff}),
                               kPlatformTypeX11EmbedWindowID),
              kResultOk);
    // A refused attach must not leave a descriptor or timer behind with the host.
    EXPECT_EQ(m_runLoop.eventHandlerCount() + m_runLoop.timerCount(), 0u);
    m_view->setFrame(nullptr);
    // Releases the view here, so that TearDown does not call removed() on one that was never
    // attached.
    m_view.reset();
}

} // namespace
