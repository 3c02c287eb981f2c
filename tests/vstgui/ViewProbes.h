/*
 * Wraps a view class so that its event, focus and drawing hooks record each call, and supplies an
 * image-backed context to draw into. Input goes into a list held by the probe and, if a journal is
 * given, into a string list that several probes can share to show the order between them. Public
 * fields let a test choose what a probe answers.
 */
#pragma once

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CViewContainer.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Views that note what reaches them, for the view and frame tests.
namespace VSTGUI::testing
{

// Probes alive right now, to show that views are freed.
inline int g_liveProbes = 0;

struct ProbeEvent
{
    // For keys and focus changes the point and buttons are default values, so only the kind counts
    // there. Drawing makes no event; its rectangles go to drawn.
    std::string kind;
    CPoint where;
    CButtonState buttons;
};

// Base is CView or CViewContainer. A leaf takes presses, the wheel and no keys unless told
// otherwise; a container passes everything to its children and takes nothing itself.
template <typename Base>
class Probe : public Base
{
public:
    static constexpr bool kIsContainer = std::is_base_of_v<CViewContainer, Base>;

    Probe(std::string name, const CRect& size, std::vector<std::string>* journal = nullptr)
        : Base(size), m_name(std::move(name)), m_journal(journal)
    {
        ++g_liveProbes;
    }
    ~Probe() override { --g_liveProbes; }

    CMouseEventResult mouseDownResult = kIsContainer ? kMouseEventNotHandled : kMouseEventHandled;
    bool takesWheel = !kIsContainer;
    bool takesKeys = false;
    std::vector<ProbeEvent> events;
    std::vector<CRect> drawn;     // the update rectangles
    std::vector<VstKeyCode> keys; // key presses seen

    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const ProbeEvent& e : events)
            out.push_back(e.kind);
        return out;
    }

    // Base runs first, so a child's answer wins and mouseDownResult counts only when Base did not
    // handle the press. The note comes before that: a container's journal entry precedes its
    // children's, and the point is copied before Base can change it.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        note("down", where, buttons);
        const CMouseEventResult r = Base::onMouseDown(where, buttons);
        return r != kMouseEventNotHandled ? r : mouseDownResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        note("moved", where, buttons);
        return Base::onMouseMoved(where, buttons);
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        note("up", where, buttons);
        return Base::onMouseUp(where, buttons);
    }
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override
    {
        note("enter", where, buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override
    {
        note("exit", where, buttons);
        return kMouseEventHandled;
    }
    // Base is asked before takesWheel, so children see the wheel even when this probe would take
    // it anyway.
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override
    {
        note("wheel", where, buttons);
        return Base::onWheel(where, distance, buttons) || takesWheel;
    }
    // Base is not called, so a container probe passes no key on. 1 means the key was used, -1 that
    // it was not.
    int32_t onKeyDown(VstKeyCode& key) override
    {
        note("key", {}, {});
        keys.push_back(key);
        return takesKeys ? 1 : -1;
    }
    void takeFocus() override { note("takeFocus", {}, {}); }
    void looseFocus() override { note("looseFocus", {}, {}); }
    void drawRect(CDrawContext* context, const CRect& updateRect) override
    {
        drawn.push_back(updateRect);
        Base::drawRect(context, updateRect);
    }

private:
    void note(const char* kind, const CPoint& where, const CButtonState& buttons)
    {
        // A probe named "knob" getting "down" adds "knob.down" to the journal.
        events.push_back({kind, where, buttons});
        if (m_journal)
            m_journal->push_back(m_name + "." + kind);
    }

    std::string m_name;
    // Not owned and may be null; it must stay alive as long as events can reach the probe.
    std::vector<std::string>* m_journal;
};

using ProbeView = Probe<CView>;
using ProbeContainer = Probe<CViewContainer>;

// A drawing context on a small image, so drawing runs whatever the context does with it.
class Canvas
{
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    Canvas()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
          m_cairo(cairo_create(m_surface)), m_context(std::make_unique<CDrawContext>(m_cairo, 1.0))
    {
    }
    ~Canvas()
    {
        // The context goes first. Left to its unique_ptr, it would be destroyed after this body,
        // when its cairo handle is already gone.
        m_context.reset();
        cairo_destroy(m_cairo);
        cairo_surface_destroy(m_surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CDrawContext& context() { return *m_context; }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
    std::unique_ptr<CDrawContext> m_context;
};

} // namespace VSTGUI::testing
