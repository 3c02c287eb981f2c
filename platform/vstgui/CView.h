#pragma once

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CMouseEventResult.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/VstKeyCode.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The base of everything on screen. A view's coordinates are its parent's: its size, the points
// of its mouse events and the rectangle it draws in are all relative to the parent's top left.
//
// Views are reference counted: a new view holds one reference, which addView takes over; the
// container gives it back with forget() when the view is removed or the container dies. Whoever
// keeps a pointer beyond that calls remember() and later forget().
namespace VSTGUI
{
class CDrawContext;
class CFrame;
class CViewContainer;

using CViewAttributeID = uint32_t;

class CView
{
public:
    explicit CView(const CRect& size);
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    void remember() { ++m_references; }
    // Drops a reference; the view deletes itself with the last one.
    void forget();
    int getNbReference() const { return m_references; }

    const CRect& getViewSize() const { return m_size; }
    // Moves or resizes the view; with invalid, both the old and the new area are redrawn.
    virtual void setViewSize(const CRect& size, bool invalid = true);
    CCoord getWidth() const { return m_size.getWidth(); }
    CCoord getHeight() const { return m_size.getHeight(); }

    // A hidden view is not drawn and gets no mouse events.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // A view with the mouse disabled lets clicks through to what lies behind it.
    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool getMouseEnabled() const { return m_mouseEnabled; }
    // Marking a view dirty asks for its redraw; drawing clears the mark.
    void setDirty(bool dirty = true);
    bool isDirty() const { return m_dirty; }

    // Asks the frame to redraw the whole view.
    void invalid() { invalidRect(m_size); }
    // Asks the frame to redraw rect (in this view's coordinates). Ignored while the view is hidden
    // or not in a frame.
    virtual void invalidRect(const CRect& rect);

    CViewContainer* getParentView() const { return m_parent; }
    // The frame this view is in, or null.
    virtual CFrame* getFrame() const;
    // Between this view's coordinates and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    void setAttribute(CViewAttributeID id, std::string_view bytes);
    std::optional<std::string> getAttribute(CViewAttributeID id) const;
    bool removeAttribute(CViewAttributeID id);

    virtual void draw(CDrawContext* context);
    // Draws the part of the view inside updateRect; the context's origin is the parent's top
    // left, and the clip already holds updateRect.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // True when the view used the wheel; otherwise it goes on to the parent.
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    // 1 when the view used the key, -1 to pass it on to the parent.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);

    // Whether a click gives the view the keyboard focus.
    virtual bool wantsFocus() const { return m_wantsFocus; }
    void setWantsFocus(bool wants) { m_wantsFocus = wants; }
    // Called by the frame when the view gains or loses the keyboard focus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Called after the view was added to parent, and before it is taken out of parent (the
    // parent and frame are still reachable then).
    virtual void attached(CView* parent);
    virtual void removed(CView* parent);

protected:
    static constexpr int32_t kKeyHandled = 1;
    static constexpr int32_t kKeyNotHandled = -1;

private:
    friend class CViewContainer;

    CRect m_size;
    CViewContainer* m_parent = nullptr;
    int m_references = 1;
    bool m_visible = true;
    bool m_mouseEnabled = true;
    bool m_dirty = false;
    bool m_wantsFocus = false;
    std::map<CViewAttributeID, std::string> m_attributes;
};

} // namespace VSTGUI
