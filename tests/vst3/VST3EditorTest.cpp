// The VST 3 editor bound to the real processor: edits reach the host, the host's changes reach
// the controls, and the view's life cycle.

#include "EditorHarness.h"

#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/DelegationController.h"
#include "platform/vstgui/ParameterChangeListener.h"
#include "platform/vstgui/VST3EditorDelegate.h"

#include "vstgui/FifoProbe.h"

#include <functional>
#include <limits>
#include <thread>

namespace
{
using namespace korvane::test;
using namespace VSTGUI;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

// Where the test description puts its views.
const CPoint kCutoffKnob(30, 30);
const CPoint kCutoffDisplay(90, 18);
const CPoint kWaveformLabel(90, 38);
const CPoint kCutoffEdit(160, 18);
const CPoint kWaveformMenu(160, 38);
// A knob with no parameter behind it. The search by point has to come back empty here, so it must
// also stay outside the rectangle TestDelegate answers for.
const CPoint kUnboundKnob(70, 65);
const CPoint kVolumeKnob(120, 75);
// Lies inside the rectangle (10, 60) to (50, 90) for which TestDelegate::findParameter reports
// kVolumeId. Moving one means moving the other.
const CPoint kBadge(30, 75);

using VST3EditorTest = EditorFixture;

TEST_F(VST3EditorTest, ControlsShowTheParametersWhenOpened)
{
    auto* knob = viewAt<CKnob>(kCutoffKnob);
    ASSERT_NE(knob, nullptr);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.5f); // Filter Fc's default, 100 of 200
    auto* display = viewAt<CParamDisplay>(kCutoffDisplay);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getDisplayText(), text(kCutoffId, 0.5));
    auto* edit = viewAt<CTextEdit>(kCutoffEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getText(), text(kCutoffId, 0.5));
    // The list parameter fills the empty menu with its own entries.
    auto* menu = viewAt<COptionMenu>(kWaveformMenu);
    ASSERT_NE(menu, nullptr);
    // Ten entries make nine steps, so entry 3 stands for the normalized value 3/9 and its text
    // must be the processor's text for that value.
    ASSERT_EQ(menu->getNbEntries(), 10);
    EXPECT_EQ(menu->getEntry(3), text(kWaveformId, 3.0 / 9.0));
    // Filling the controls on opening must not look like a user's edit, or the host would record
    // changes nobody made.
    EXPECT_TRUE(handler.edits.empty());
    // A tag that is no parameter leaves the control unbound.
    EXPECT_EQ(editor->getParameterChangeListener(30000), nullptr);
}

// A gesture has to reach the host as one begin, then only performs, then one end, all for the same
// parameter. The handler records these calls in order and the test reads that record.
TEST_F(VST3EditorTest, DraggingABoundKnobIsOneHostGestureWithItsValues)
{
    // Circular by default: from the top (the default, 0.5) round to the right.
    driver->drag({30, 12}, {48, 30}, 4);
    // The least a gesture can hold is begin, perform and end. The check is fatal because the code
    // below indexes the second to last entry.
    ASSERT_GE(handler.edits.size(), 3u);
    EXPECT_EQ(handler.kinds().front(), "begin 25");
    EXPECT_EQ(handler.kinds().back(), "end 25");
    for (size_t i = 1; i + 1 < handler.edits.size(); ++i)
        EXPECT_EQ(handler.kinds()[i], "perform 25") << i;
    // The last entry is the end call, so the final value is in the perform just before it.
    const double last = handler.edits[handler.edits.size() - 2].value;
    // Straight right is 225 of the knob's 270 degrees.
    EXPECT_NEAR(last, 225.0 / 270.0, 1e-3);
    // Host and processor must agree exactly, so this compares doubles and allows none of the
    // rounding a control's float value would bring.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(kCutoffId), last);
    // The display on the same parameter follows, with the processor's text.
    EXPECT_EQ(viewAt<CParamDisplay>(kCutoffDisplay)->getDisplayText(), text(kCutoffId, last));
}

// The opposite direction to dragging: the value is set on the processor and has to arrive in the
// controls, while the handler's record stays empty. An edit sent back from here would let host and
// view answer each other.
TEST_F(VST3EditorTest, ControllerChangesMoveTheControlsWithoutEditingTheHost)
{
    struct Case
    {
        const char* name;
        Steinberg::Vst::ParamID id;
        double value;
        CPoint control;
    };
    const Case cases[] = {
        {"knob", kCutoffId, 0.25, kCutoffKnob},
        {"display", kCutoffId, 0.75, kCutoffDisplay},
        {"label", kWaveformId, 3.0 / 9.0, kWaveformLabel},
        {"option menu", kWaveformId, 5.0 / 9.0, kWaveformMenu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Called on the test's own thread, so the control is expected to have the value on return,
        // without a tick. A call from another thread has to wait for one.
        ASSERT_EQ(host.processor->setParamNormalized(c.id, c.value), kResultOk);
        auto* control = viewAt<CControl>(c.control);
        ASSERT_NE(control, nullptr);
        // The tolerance covers the control's single precision: 3/9 and 5/9 have no exact float.
        EXPECT_NEAR(control->getValueNormalized(), c.value, 1e-6);
        // The cast picks the controls that show text. A knob has none, so only its value is
        // compared.
        if (auto* display = dynamic_cast<CParamDisplay*>(control))
        {
            EXPECT_EQ(display->getDisplayText(), text(c.id, c.value));
        }
    }
    EXPECT_TRUE(handler.edits.empty());
}

TEST_F(VST3EditorTest, AChangeFromAnotherThreadWaitsForTheTick)
{
    std::thread other([this] { host.processor->setParamNormalized(kCutoffId, 0.75); });
    // Joining first makes sure the parameter has already changed. A knob still at 0.5 then shows
    // that delivery is pending, not that the other thread is late.
    other.join();
    auto* knob = viewAt<CKnob>(kCutoffKnob);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.5f);
    // One idle period is enough for the editor's timer to fire once and hand the stored change to
    // the controls on this thread.
    driver->advanceTime(editor->getIdleRate());
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.75f);
}

// Text goes through the parameter's own conversion: "50" of a range of 200 becomes 0.25. Text that
// cannot be converted sends nothing to the host and the field goes back to the current value.
TEST_F(VST3EditorTest, TypedTextEditsTheHostOrShowsTheValueAgain)
{
    struct Case
    {
        const char* typed;
        bool edits;
        double value; // the parameter's afterwards
    };
    // The order matters, since the cases share one parameter. "abc" expects 0.25 because that is
    // what "50" left behind, and "150" then moves it to 150/200 = 0.75.
    const Case cases[] = {{"50", true, 0.25}, {"abc", false, 0.25}, {"150", true, 0.75}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Drops the previous case's record, so that the exact comparison below sees this case's
        // calls alone.
        handler.edits.clear();
        auto* edit = viewAt<CTextEdit>(kCutoffEdit);
        ASSERT_TRUE(driver->retype(kCutoffEdit, c.typed));
        if (c.edits)
        {
            ASSERT_EQ(handler.kinds(),
                      (std::vector<std::string>{"begin 25", "perform 25", "end 25"}));
            EXPECT_DOUBLE_EQ(handler.edits[1].value, c.value);
        }
        else
        {
            EXPECT_TRUE(handler.edits.empty());
        }
        EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(kCutoffId), c.value);
        // The field must show the processor's formatted text and not the characters typed, whether
        // the entry was taken or not.
        EXPECT_EQ(edit->getText(), text(kCutoffId, c.value));
        EXPECT_FLOAT_EQ(viewAt<CKnob>(kCutoffKnob)->getValueNormalized(),
                        static_cast<float>(c.value));
    }
}

// The host must get its end call even when the view goes away with the mouse button still down or
// the text not yet confirmed. Otherwise the gesture would stay open in the host.
TEST_F(VST3EditorTest, ClosingInTheMiddleOfAnEditFinishesIt)
{
    struct Case
    {
        const char* name;
        std::function<void(CFrameDriver&)> start;
        double value;
    };
    const Case cases[] = {
        {"knob dragged",
         [](CFrameDriver& d)
         {
             d.mouseDown({30, 12});
             d.mouseMove({48, 30});
         },
         225.0 / 270.0},
        {"text typed",
         [](CFrameDriver& d)
         {
             d.click(kCutoffEdit); // the caret lands where the click was
             // Moving to the end first lets the ten backspaces below clear the whole field
             // wherever the click put the caret. They suffice for a text of up to ten characters.
             d.pressKey(VirtualKey::End);
             for (int i = 0; i < 10; ++i)
                 d.pressKey(VirtualKey::Backspace);
             d.typeText("50");
         },
         0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        handler.edits.clear();
        // The first case uses the editor the fixture opened. Its removed() closes that, so the
        // next case has to open it again.
        ASSERT_TRUE(editor->isOpen() || editor->openHeadless() == kResultOk);
        // Each opening has its own frame, so the driver is made anew for each case.
        CFrameDriver d(*editor->getFrame());
        c.start(d);
        // Neither case releases the mouse or confirms the text, so the closing itself has to
        // produce the final perform and end.
        editor->removed();
        ASSERT_GE(handler.edits.size(), 3u);
        EXPECT_EQ(handler.kinds().front(), "begin 25");
        EXPECT_EQ(handler.kinds().back(), "end 25");
        EXPECT_NEAR(handler.edits[handler.edits.size() - 2].value, c.value, 1e-3);
    }
}

// A delegate that answers for a custom view, a sub-controller and a private parameter, and
// counts what it hears.
class SectionController final : public DelegationController
{
public:
    using DelegationController::DelegationController;
    // Listens to its controls itself instead of leaving them to the parent.
    IControlListener* getControlListener(std::string_view) override { return this; }
    // Counts the change, then lets the base class forward it. Without that call the section's knob
    // would move but its edits would not reach the host.
    void valueChanged(CControl* control) override
    {
        ++changes;
        DelegationController::valueChanged(control);
    }
    int changes = 0;
};

// Its two pointers take no reference of their own: they are the objects it handed to the editor,
// kept for comparison. Read them only while the view that uses them is open.
class TestDelegate final : public VST3EditorDelegate
{
public:
    CView* createCustomView(std::string_view name, const UIAttributes&, const UIDescription&,
                            VST3Editor*) override
    {
        if (name != "Badge")
            return nullptr;
        badge = new CView(CRect());
        return badge;
    }
    IController* createSubController(std::string_view name, const UIDescription&,
                                     VST3Editor* editor) override
    {
        if (name != "Section")
            return nullptr;
        section = new SectionController(editor);
        return section;
    }
    CView* verifyView(CView* view, const UIAttributes&, const UIDescription&, VST3Editor*) override
    {
        // One call per view, so the count shows how many nodes the editor has built. The view is
        // handed back unchanged.
        ++verified;
        return view;
    }
    void didOpen(VST3Editor*) override { ++opened; }
    void willClose(VST3Editor*) override { ++closed; }
    bool findParameter(const CPoint& pos, Steinberg::Vst::ParamID& id, VST3Editor*) override
    {
        // Outside the rectangle id is left untouched and false is returned. (30, 75) is inside,
        // while (70, 65) is beyond its right edge at 50.
        if (!CRect(10, 60, 50, 90).pointInside(pos))
            return false;
        id = kVolumeId;
        return true;
    }
    bool isPrivateParameter(Steinberg::Vst::ParamID id) override { return id == privateId; }

    CView* badge = nullptr;
    SectionController* section = nullptr;
    // kNoParamId matches no real parameter, so nothing is private until a test sets this before
    // opening.
    Steinberg::Vst::ParamID privateId = Steinberg::Vst::kNoParamId;
    int verified = 0;
    int opened = 0;
    int closed = 0;
};

// The base fixture opens its editor without a delegate. This one closes it again and sets the
// delegate, so that a test's own call to open() builds the view with it. Tests change the
// delegate's settings before that call.
class VST3EditorDelegateTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The driver works on the editor's frame, so it has to go before removed() takes the frame
        // away.
        driver.reset();
        editor->removed();
        editor->setDelegate(&delegate);
    }
    void open()
    {
        ASSERT_EQ(editor->openHeadless(), kResultOk);
        // The new opening brought a new frame, which needs a driver of its own.
        driver = std::make_unique<CFrameDriver>(*editor->getFrame());
    }

    TestDelegate delegate;
};

TEST_F(VST3EditorDelegateTest, BuildsWithTheDelegatesViewsAndSubControllers)
{
    open();
    EXPECT_EQ(delegate.opened, 1);
    // The search goes down into nested containers and must end at the very object the delegate
    // created, not at a view built in its place.
    EXPECT_EQ(editor->getFrame()->getViewAt(kBadge, true), delegate.badge);
    EXPECT_EQ(delegate.verified, 10); // every node of the template, the root too
    ASSERT_NE(delegate.section, nullptr);
    // The section's knob reports to the sub-controller, which passes it on to the host.
    driver->drag({120, 62}, {135, 75}, 3);
    // Shows that the edits below came through the sub-controller and did not go straight from the
    // knob to the editor.
    EXPECT_GT(delegate.section->changes, 0);
    ASSERT_FALSE(handler.edits.empty());
    EXPECT_EQ(handler.kinds().front(), "begin 42");
    EXPECT_EQ(handler.kinds().back(), "end 42");
    editor->removed();
    EXPECT_EQ(delegate.closed, 1);
}

// The knob still works and reports to its sub-controller, but the editor makes no listener for the
// parameter, so the gesture ends there and the host hears nothing.
TEST_F(VST3EditorDelegateTest, APrivateParameterIsNotBoundToTheHost)
{
    // Has to precede open(), because controls are bound to their parameters while the view is
    // being built.
    delegate.privateId = kVolumeId;
    open();
    EXPECT_EQ(editor->getParameterChangeListener(kVolumeId), nullptr);
    driver->drag({120, 62}, {135, 75}, 3);
    EXPECT_GT(delegate.section->changes, 0);
    EXPECT_TRUE(handler.edits.empty());
}

// A bound control answers with its own parameter. Where there is none the delegate is asked, and
// if it declines too the result is kResultFalse.
TEST_F(VST3EditorDelegateTest, FindsTheParameterUnderThePoint)
{
    open();
    struct Case
    {
        const char* name;
        CPoint where;
        bool found;
        Steinberg::Vst::ParamID id;
    };
    const Case cases[] = {
        {"bound knob", kCutoffKnob, true, kCutoffId},
        {"bound menu", kWaveformMenu, true, kWaveformId},
        {"the delegate's answer", kBadge, true, kVolumeId},
        {"unbound knob", kUnboundKnob, false, 0},
        {"background", {5, 95}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A start value that no case expects, so a call that returned kResultTrue without writing
        // the id would be noticed.
        Steinberg::Vst::ParamID id = 12345;
        const auto result = editor->findParameter(static_cast<Steinberg::int32>(c.where.x),
                                                  static_cast<Steinberg::int32>(c.where.y), id);
        EXPECT_EQ(result, c.found ? kResultTrue : kResultFalse);
        if (c.found)
        {
            EXPECT_EQ(id, c.id);
        }
    }
}

// Counts the ticks and whether each re-created the view.
class TickingEditor final : public VST3Editor
{
public:
    using VST3Editor::VST3Editor;
    // One entry per tick in order, true where that tick rebuilt the view.
    std::vector<bool> ticks;

protected:
    void onIdle(bool viewRecreated) override { ticks.push_back(viewRecreated); }
};

// A request only marks the view as pending; the swap happens in the next tick. Code that asks for
// it from inside a control's callback therefore keeps its view until the callback is done.
TEST_F(VST3EditorDelegateTest, ARecreationRequestRebuildsAtTheNextTick)
{
    // Replaces the editor that SetUp prepared. The delegate was set on that one, so it has to be
    // set again here before opening.
    editor = makeEditor<TickingEditor>("Editor");
    editor->setDelegate(&delegate);
    open();
    auto& ticking = static_cast<TickingEditor&>(*editor);
    editor->setIdleRate(50);
    CView* before = editor->getFrame()->getView(0);
    // Keeps the old root alive past the rebuild. Otherwise its address could be used again for the
    // new root, and asking it for its parent would touch a deleted view.
    before->remember();

    editor->requestRecreateView();
    EXPECT_TRUE(editor->isRecreateViewPending());
    EXPECT_EQ(editor->getFrame()->getView(0), before);
    // Exactly one idle period of 50, so one tick runs and does the rebuild.
    driver->advanceTime(50);
    EXPECT_FALSE(editor->isRecreateViewPending());
    EXPECT_NE(editor->getFrame()->getView(0), before);
    EXPECT_EQ(before->getParentView(), nullptr);
    before->forget();
    driver->advanceTime(50);
    // The first tick rebuilt the view and the second did not, which shows that the request was
    // used up.
    EXPECT_EQ(ticking.ticks, (std::vector<bool>{true, false}));
    EXPECT_EQ(delegate.opened, 1) << "a re-creation is not an open";
    EXPECT_EQ(delegate.closed, 0);
    // The new controls are bound.
    host.processor->setParamNormalized(kCutoffId, 0.125);
    EXPECT_FLOAT_EQ(viewAt<CKnob>(kCutoffKnob)->getValueNormalized(), 0.125f);
}

// A host window that gives the view the size it asks for.
class ResizingPlugFrame final : public Steinberg::IPlugFrame
{
public:
    // Notes the request and then calls onSize from inside it, as a host may. The editor must
    // therefore cope with being resized before its own resizeView call has returned.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, ViewRect* r) override
    {
        requests.push_back(*r);
        return view->onSize(r);
    }
    // COM rules want the result pointer cleared when the interface is refused.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The object lives on a test's stack, so the reference counts are constant and release never
    // deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    std::vector<ViewRect> requests;
};

// A failed exchange must leave the old view and its bindings working. A successful one drops the
// listeners of parameters the new template does not show and asks the host once for the new size.
TEST_F(VST3EditorTest, ExchangingTheViewRebindsAndAsksTheHostForTheNewSize)
{
    ResizingPlugFrame window;
    editor->setFrame(&window);
    EXPECT_FALSE(editor->exchangeView("NoSuchTemplate"));
    EXPECT_NE(editor->getParameterChangeListener(kCutoffId), nullptr);

    ASSERT_TRUE(editor->exchangeView("Alternate"));
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].getWidth(), 120);
    EXPECT_EQ(window.requests[0].getHeight(), 60);
    EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 120, 60));
    EXPECT_EQ(editor->getFrame()->getView(0)->getViewSize(), CRect(0, 0, 120, 60));
    // The alternate template has no control for the cutoff, so its listener has to be gone and not
    // merely idle.
    EXPECT_EQ(editor->getParameterChangeListener(kCutoffId), nullptr);
    ASSERT_NE(editor->getParameterChangeListener(kVolumeId), nullptr);
    host.processor->setParamNormalized(kVolumeId, 0.2);
    // The same point now holds a knob for the volume, which is why the cutoff's position is used
    // with the volume's value.
    EXPECT_FLOAT_EQ(viewAt<CKnob>(kCutoffKnob)->getValueNormalized(), 0.2f);
    // The window is a local and the editor outlives it, so the editor must let go of the pointer
    // before the test returns.
    editor->setFrame(nullptr);
}

// Knobs get their mode when the view is built. A mode value that is none of the SDK's, such as 7,
// falls back to circular.
TEST_F(VST3EditorTest, KnobsTakeTheHostsModeOrCircular)
{
    struct Case
    {
        const char* name;
        Steinberg::Vst::KnobMode hostMode;
        CKnobMode expected;
    };
    const Case cases[] = {
        {"linear", Steinberg::Vst::kLinearMode, kLinearMode},
        {"relative", Steinberg::Vst::kRelativCircularMode, kRelativCircularMode},
        {"unknown", 7, kCircularMode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.processor->setKnobMode(c.hostMode);
        // Exchanging to the template already shown still builds new controls, which is how the
        // changed host mode reaches the knob.
        ASSERT_TRUE(editor->exchangeView("Editor"));
        EXPECT_EQ(viewAt<CKnob>(kCutoffKnob)->getKnobMode(), c.expected);
    }
    host.processor->setKnobMode(Steinberg::Vst::kCircularMode);
}

TEST_F(VST3EditorTest, PlugViewLifeCycle)
{
    auto view = makeEditor("Editor");
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 200);
    EXPECT_EQ(size.getHeight(), 100);
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    // Closing a view that was never opened is refused, as is closing it a second time at the end
    // of the test.
    EXPECT_EQ(view->removed(), kResultFalse);

    // Only its address is used: a parent that is not null but names no window. This gets past the
    // check for null and reaches the platform code.
    int window = 0; // no window of any X server
    EXPECT_EQ(view->attached(nullptr, Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kInvalidArgument);
    EXPECT_EQ(view->attached(&window, Steinberg::kPlatformTypeHWND), kResultFalse);
    // A parent that is no window (or no display at all) is refused and leaves nothing open.
    EXPECT_EQ(view->attached(&window, Steinberg::kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(view->getFrame(), nullptr);
    ASSERT_EQ(view->openHeadless(), kResultOk);
    ASSERT_NE(view->getFrame(), nullptr);
    EXPECT_EQ(view->getFrame()->getViewSize(), CRect(0, 0, 200, 100));
    // A second opening is refused while the first is in place, so the existing frame is not
    // replaced.
    EXPECT_EQ(view->openHeadless(), kResultFalse);

    // A template without limits has a fixed size.
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect other(0, 0, 300, 200);
    EXPECT_EQ(view->onSize(&other), kResultFalse);
    EXPECT_EQ(view->onSize(nullptr), Steinberg::kInvalidArgument);
    // For a template of fixed size, onSize accepts just the size the view already has, so a host
    // that repeats it gets no error.
    ViewRect same(0, 0, 200, 100);
    EXPECT_EQ(view->onSize(&same), kResultTrue);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_EQ(view->removed(), kResultFalse);
}

// checkSizeConstraint corrects the host's rectangle and reports success, while onSize takes a size
// within the limits or refuses it unchanged. Asked for 1000 x 10, the first gives 400 x 80 and the
// second returns kResultFalse.
TEST_F(VST3EditorTest, AResizableTemplateKeepsItsLimits)
{
    auto view = makeEditor("Resizable");
    ASSERT_EQ(view->openHeadless(), kResultOk);
    EXPECT_EQ(view->canResize(), kResultTrue);
    struct Case
    {
        ViewRect asked;
        ViewRect constrained;
        bool accepted;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, {0, 0, 300, 200}, true},
        {{0, 0, 1000, 10}, {0, 0, 400, 80}, false},
        {{0, 0, 100, 100}, {0, 0, 150, 100}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.asked.getWidth()) + "x" +
                     std::to_string(c.asked.getHeight()));
        ViewRect r = c.asked;
        EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
        EXPECT_EQ(r.getWidth(), c.constrained.getWidth());
        EXPECT_EQ(r.getHeight(), c.constrained.getHeight());
        // checkSizeConstraint has overwritten r, so the size first asked for is restored.
        // Otherwise onSize would be given a corrected size and accept it.
        r = c.asked;
        EXPECT_EQ(view->onSize(&r), c.accepted ? kResultTrue : kResultFalse);
    }
    // The last size accepted is the view's, the frame's and the template root's.
    ViewRect size;
    view->getSize(&size);
    // Only the first case was accepted, so the two refusals after it must have left 300 x 200 in
    // place.
    EXPECT_EQ(size.getWidth(), 300);
    EXPECT_EQ(view->getFrame()->getViewSize(), CRect(0, 0, 300, 200));
    EXPECT_EQ(view->getFrame()->getView(0)->getViewSize(), CRect(0, 0, 300, 200));
    view->removed();
}

// The fixture's own editor stays open all the while, on the same processor. Views that come and go
// must take their listeners with them and leave that editor's alone.
TEST_F(VST3EditorTest, OpensAndClosesManyTimes)
{
    for (int i = 0; i < 40; ++i)
    {
        // The pointer is released at the end of each pass. For every third view, starting with the
        // first, that happens while it is still open, so destruction has to undo the bindings too.
        auto view = makeEditor(i % 2 ? "Editor" : "Alternate");
        ASSERT_EQ(view->openHeadless(), kResultOk);
        // Some are dropped open, as a host that never calls removed would.
        if (i % 3 != 0)
        {
            EXPECT_EQ(view->removed(), kResultOk);
        }
    }
    // No binding of a closed view hears of a change any more.
    host.processor->setParamNormalized(kCutoffId, 0.3);
    // The alternate template binds the volume and the other one the cutoff, so both are changed to
    // reach a listener left over from either.
    host.processor->setParamNormalized(kVolumeId, 0.3);
    EXPECT_FLOAT_EQ(viewAt<CKnob>(kCutoffKnob)->getValueNormalized(), 0.3f);
}

// A file that cannot be found and a template that is not in the file both fail without a frame,
// and the error text names what was missing.
TEST_F(VST3EditorTest, AMissingDescriptionRefusesToOpen)
{
    auto view = Steinberg::owned(new VST3Editor(host.processor, "Editor", "none.uidesc"));
    view->setResourceFolder(KORVANE_UIDESC_DIR);
    EXPECT_EQ(view->openHeadless(), kResultFalse);
    EXPECT_NE(view->getLastError().find("none.uidesc"), std::string::npos);
    EXPECT_EQ(view->getFrame(), nullptr);
    auto noTemplate = makeEditor("NoSuchTemplate");
    EXPECT_EQ(noTemplate->openHeadless(), kResultFalse);
    EXPECT_NE(noTemplate->getLastError().find("NoSuchTemplate"), std::string::npos);
}

TEST_F(VST3EditorTest, AFifoInPlaceOfTheDescriptionIsRefusedWithoutBlocking)
{
    // The host's UI thread asks for the size first: a FIFO would hang it there for good.
    const korvane::test::TemporaryFifo fifo("korvane-editor-fifo.uidesc");
    auto view =
        Steinberg::owned(new VST3Editor(host.processor, "Editor", "korvane-editor-fifo.uidesc"));
    view->setResourceFolder(::testing::TempDir());
    ViewRect size;
    // Starts as the opposite of what is expected, so a call that never assigns its result cannot
    // pass the check below. The same holds for opened.
    Steinberg::tresult sized = kResultTrue;
    EXPECT_TRUE(fifo.returnsPromptly([&] { sized = view->getSize(&size); })) << "blocked";
    EXPECT_EQ(sized, kResultFalse);
    EXPECT_EQ(view->getLastError(), "cannot read file \"" + fifo.path() + "\": not a regular file");
    Steinberg::tresult opened = kResultTrue;
    // Opening is tried apart from getSize, since a host may call either first and neither may wait
    // on the FIFO.
    EXPECT_TRUE(fifo.returnsPromptly([&] { opened = view->openHeadless(); })) << "blocked";
    EXPECT_EQ(opened, kResultFalse);
    EXPECT_EQ(view->getFrame(), nullptr);
}

// The editor on a template of the size test description, at a content scale factor.
Steinberg::IPtr<VST3Editor> sizedEditor(ProcessorHost& host, const std::string& templateName,
                                        double scale)
{
    // The scale is set before anything is opened. At that point it is accepted even for a template
    // that will not fit, and the refusal comes from getSize or openHeadless.
    auto view = Steinberg::owned(new VST3Editor(host.processor, templateName, "sizes.uidesc"));
    view->setResourceFolder(KORVANE_UIDESC_DIR);
    EXPECT_EQ(view->setContentScaleFactor(static_cast<float>(scale)), kResultTrue);
    return view;
}

// The limits of 16 and 8192 apply to pixels, that is to the template's size times the scale. A
// width of 4097 fits at scale 1, but at scale 2 it makes 8194 and is refused, while 8 x 8 is too
// small at 1 and just fits at 2 with 16 x 16.
TEST_F(VST3EditorTest, ATemplateSizeNoScreenHoldsIsRefused)
{
    struct Case
    {
        const char* name; // the template's
        double scale;
        Steinberg::int32 width; // pixels; 0 for refused
        Steinberg::int32 height;
    };
    const Case cases[] = {
        {"huge", 1, 0, 0},
        {"negative", 1, 0, 0},
        {"zero", 1, 0, 0},
        {"sizeless", 1, 0, 0},
        {"16 x 16", 1, 16, 16},
        {"8192 x 8192", 1, 8192, 8192},
        {"15 wide", 1, 0, 0},
        {"8193 high", 1, 0, 0},
        {"16 x 16", 2, 32, 32},
        {"8192 x 8192", 2, 0, 0},
        {"4096 x 2048", 2, 8192, 4096},
        {"4097 wide", 2, 0, 0},
        {"8 x 8", 2, 16, 16},
        {"7.5 high", 2, 0, 0},
        {"negative", 2, 0, 0},
        {"2730 x 5.34", 3, 8190, 16},
        {"2731 wide", 3, 0, 0},
        {"5 high", 3, 0, 0},
        {"huge", 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.scale));
        const bool fits = c.width > 0;
        auto view = sizedEditor(host, c.name, c.scale);
        // Four different values make it visible if a refused getSize writes to the rectangle all
        // the same.
        ViewRect size(1, 2, 3, 4);
        EXPECT_EQ(view->getSize(&size), fits ? kResultTrue : kResultFalse);
        if (fits)
        {
            EXPECT_EQ(size.getWidth(), c.width);
            EXPECT_EQ(size.getHeight(), c.height);
            ASSERT_EQ(view->openHeadless(), kResultOk);
            EXPECT_DOUBLE_EQ(view->getFrame()->getViewSize().getWidth() * c.scale, c.width);
            // The frame is sized from whole pixels, not from the template's figure. A height of
            // 5.34 at scale 3 is 16.02, which becomes 16 pixels, so the frame is 16/3 units high.
            EXPECT_DOUBLE_EQ(view->getFrame()->getViewSize().getHeight() * c.scale, c.height);
            view->removed();
        }
        else
        {
            EXPECT_EQ(size.left, 1) << "left alone";
            EXPECT_EQ(size.bottom, 4) << "left alone";
            // A template without a size has its own message, because no range can be named for it.
            // The scale is cast to int since std::to_string of a double would give "2.000000".
            const std::string why = std::string(c.name) == "sizeless"
                                        ? "template \"sizeless\" has no size"
                                        : "is outside 16 to 8192 pixels a side at scale " +
                                              std::to_string(static_cast<int>(c.scale));
            EXPECT_NE(view->getLastError().find(std::string("template \"") + c.name + "\""),
                      std::string::npos)
                << view->getLastError();
            EXPECT_NE(view->getLastError().find(why), std::string::npos) << view->getLastError();
            EXPECT_EQ(view->openHeadless(), kResultFalse);
            EXPECT_EQ(view->getFrame(), nullptr);
        }

        // An open view exchanged to the template takes the same size, or refuses it and keeps
        // its own.
        auto open = sizedEditor(host, "16 x 16", c.scale);
        // 16 x 16 fits at each scale used here, so this view can always be opened before the
        // exchange is tried.
        ASSERT_EQ(open->openHeadless(), kResultOk);
        CView* before = open->getFrame()->getView(0);
        before->remember(); // so that a new view cannot take its address
        EXPECT_EQ(open->exchangeView(c.name), fits);
        // The root is replaced exactly when the exchange succeeds, even if the new template is the
        // one already shown.
        EXPECT_EQ(open->getFrame()->getView(0) == before, !fits);
        before->forget();
        ASSERT_EQ(open->getSize(&size), kResultTrue);
        const Steinberg::int32 side16 = static_cast<Steinberg::int32>(16 * c.scale);
        EXPECT_EQ(size.getWidth(), fits ? c.width : side16);
        EXPECT_EQ(size.getHeight(), fits ? c.height : side16);
        open->removed();
    }
}

// Sizes come from the host as 32-bit edges and may be anything. checkSizeConstraint brings each
// side into 16 to 8192 by itself, so 8193 x 100 becomes 8192 x 100, while onSize refuses such a
// size and keeps the old one.
TEST_F(VST3EditorTest, HostSizesNoScreenHoldsAreRefusedOrLimited)
{
    constexpr Steinberg::int32 kLeast = std::numeric_limits<Steinberg::int32>::min();
    constexpr Steinberg::int32 kMost = std::numeric_limits<Steinberg::int32>::max();
    struct Case
    {
        const char* name;
        ViewRect asked;
        bool accepted;          // by onSize
        Steinberg::int32 width; // after checkSizeConstraint
        Steinberg::int32 height;
    };
    // The extreme edges test the subtraction: kMost - kLeast is 2^32 - 1, which would wrap to -1
    // in 32 bits and be limited to 16 instead of 8192. The last case is 10 x 10, too close to the
    // largest coordinate to grow to 16 from where it is.
    const Case cases[] = {
        {"negative", {0, 0, -1200, -804}, false, 16, 16},
        {"empty", {0, 0, 0, 0}, false, 16, 16},
        {"15 x 15", {0, 0, 15, 15}, false, 16, 16},
        {"16 x 16", {0, 0, 16, 16}, true, 16, 16},
        {"within", {10, 20, 1010, 720}, true, 1000, 700},
        {"8192 x 8192", {0, 0, 8192, 8192}, true, 8192, 8192},
        {"8193 wide", {0, 0, 8193, 100}, false, 8192, 100},
        {"huge", {0, 0, 100000, 100000}, false, 8192, 8192},
        {"edges 2^32 apart", {kLeast, kLeast, kMost, kMost}, false, 8192, 8192},
        {"edges inverted", {kMost, kMost, kLeast, kLeast}, false, 16, 16},
        {"at the far edge", {kMost - 10, kMost - 10, kMost, kMost}, false, 16, 16},
    };
    // Its minSize and maxSize lie beyond any screen.
    for (const double scale : {1.0, 2.0, 3.0})
    {
        // The template's own limits never take effect, so only the pixel range counts and one
        // table serves all three scales.
        auto view = sizedEditor(host, "unbounded", scale);
        ASSERT_EQ(view->openHeadless(), kResultOk);
        EXPECT_EQ(view->canResize(), kResultTrue);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            ViewRect before;
            // Read afresh for each case, because an accepted size stays for the next. "8193 wide"
            // has to leave the 8192 x 8192 of the case before it.
            ASSERT_EQ(view->getSize(&before), kResultTrue);
            ViewRect r = c.asked;
            EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
            EXPECT_EQ(r.getWidth(), c.width);
            EXPECT_EQ(r.getHeight(), c.height);
            // Near the largest coordinate the right edge would overflow if the left one stayed, so
            // the corner may move there and is not checked.
            if (c.asked.left < kMost - 8192)
            {
                EXPECT_EQ(r.left, c.asked.left) << "the top left stays";
                EXPECT_EQ(r.top, c.asked.top);
            }

            r = c.asked;
            EXPECT_EQ(view->onSize(&r), c.accepted ? kResultTrue : kResultFalse);
            ViewRect after;
            ASSERT_EQ(view->getSize(&after), kResultTrue);
            const ViewRect& expected = c.accepted ? c.asked : before;
            EXPECT_EQ(after.getWidth(), expected.getWidth());
            EXPECT_EQ(after.getHeight(), expected.getHeight());
            // Pixels are what the host sees, while frame and root are measured in units. At scale
            // 3 a width of 1000 pixels is 1000/3 units, so the product is compared and not a whole
            // number of units.
            EXPECT_DOUBLE_EQ(view->getFrame()->getViewSize().getWidth() * scale,
                             expected.getWidth());
            EXPECT_DOUBLE_EQ(view->getFrame()->getView(0)->getViewSize().getHeight() * scale,
                             expected.getHeight());
        }
        view->removed();
    }
}

// The scale of an open view changes completely or not at all. At 3 the width would be 9000 pixels,
// above 8192, so both the old factor and the old size stay.
TEST_F(VST3EditorTest, AScaleAtWhichTheViewWouldNotFitAScreenIsRefused)
{
    auto view = sizedEditor(host, "3000 x 2000", 1.0);
    ASSERT_EQ(view->openHeadless(), kResultOk);
    EXPECT_EQ(view->setContentScaleFactor(3.0f), kResultFalse) << "9000 pixels wide";
    EXPECT_EQ(view->getContentScaleFactor(), 1.0);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 3000);
    EXPECT_EQ(size.getHeight(), 2000);

    EXPECT_EQ(view->setContentScaleFactor(2.0f), kResultTrue);
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 6000);
    EXPECT_EQ(size.getHeight(), 4000);
    // The scale changes the pixels the host is told, not the frame's own units, so the layout
    // stays at 3000 x 2000.
    EXPECT_EQ(view->getFrame()->getViewSize(), CRect(0, 0, 3000, 2000));
    view->removed();
}

} // namespace
