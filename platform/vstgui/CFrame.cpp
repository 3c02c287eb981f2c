/*
 * Feeds platform input into the view tree and keeps the state that input relies on: the focus
 * view, the hover path and the area waiting for a redraw. Presses, moves, releases and wheel turns
 * update the hover path around the ordinary container dispatch, and a press also settles the focus
 * before it is dispatched. Keys bypass the mouse position and climb from the focus view. The focus
 * and hover pointers do not own their views, so onViewRemoved has to run for a view leaving the
 * tree.
 */
#include "platform/vstgui/CFrame.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CViewHold.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
CRect atOrigin(const CRect& size)
{
    CRect r = size;
    return r.moveTo({});
}

bool contains(const std::vector<CView*>& views, const CView* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}
} // namespace

CFrame::CFrame(const CRect& size, std::unique_ptr<IPlatformFrame> platform)
    : CViewContainer(atOrigin(size)), m_platform(std::move(platform))
{
    if (m_platform)
        m_platform->setFrame(this);
}

CFrame::~CFrame()
{
    // Withdraws the pointer given in the constructor before the tree comes down. The platform
    // object itself lives until the members are destroyed, so invalidRect can still call it during
    // removeAll.
    if (m_platform)
        m_platform->setFrame(nullptr);
    // While this is still a frame, so the views leaving clear the focus and hover pointers.
    removeAll();
}

void CFrame::setViewSize(const CRect& size, bool invalidate)
{
    CViewContainer::setViewSize(atOrigin(size), invalidate);
    if (m_platform)
        m_platform->frameSizeChanged(getViewSize());
}

void CFrame::setFocusView(CView* view)
{
    if (view == m_focusView || (view && !isChild(view, true)))
        return;
    CViewHold holdOld(m_focusView);
    CViewHold holdNew(view);
    CView* old = m_focusView;
    // Set before either callback, so code run by looseFocus already sees the new focus and may
    // call setFocusView again.
    m_focusView = view;
    if (old)
        old->looseFocus();
    // looseFocus may have moved the focus or removed the view.
    if (view && m_focusView == view)
        view->takeFocus();
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect clipped = rect;
    // Clipped first and rounded after; a rect wholly outside the frame reaches neither the region
    // nor the platform.
    clipped.bound(getViewSize()).makeIntegral();
    if (clipped.isEmpty())
        return;
    m_invalid.add(clipped);
    if (m_platform)
        m_platform->invalidRect(clipped);
}

CInvalidRegion CFrame::takeInvalidRegion()
{
    CInvalidRegion taken = m_invalid;
    m_invalid.clear();
    return taken;
}

void CFrame::drawClipped(CDrawContext& context, const CRect& rect)
{
    // Saved and restored around each piece, so one rectangle's clip does not limit the next.
    context.saveGlobalState();
    context.setClipRect(rect);
    drawRect(&context, rect);
    context.restoreGlobalState();
}

void CFrame::drawInvalid(CDrawContext& context)
{
    // Taken first: what the drawing itself invalidates waits for the next round.
    const CInvalidRegion region = takeInvalidRegion();
    for (const CRect& rect : region.getRects())
        drawClipped(context, rect);
}

void CFrame::drawAll(CDrawContext& context)
{
    // Cleared before drawing, so an invalidation raised by the drawing stays waiting.
    m_invalid.clear();
    drawClipped(context, getViewSize());
}

void CFrame::updateMouseOverViews(const CPoint& where, const CButtonState& buttons)
{
    std::vector<CView*> now;
    // Climbs from the deepest view to the frame, which is left out. A knob inside a panel gives
    // {panel, knob}; a point over no view gives an empty path, so all views hovered before are
    // exited.
    for (CView* v = getViewAt(where, true); v && v != this; v = v->getParentView())
        now.insert(now.begin(), v);
    setMouseOverViews(now, where, buttons);
}

void CFrame::setMouseOverViews(const std::vector<CView*>& now, const CPoint& where,
                               const CButtonState& buttons)
{
    // Stored even when the path is unchanged, because platformOnMouseExited brings no position and
    // reuses this one.
    m_lastMousePoint = where;
    if (now == m_mouseOverViews)
        return;
    // A copy, since the member takes the new path before any handler runs and onViewRemoved may
    // erase from it during the loops.
    const std::vector<CView*> before = m_mouseOverViews;
    m_mouseOverViews = now;
    // Held, and checked to be still here, since a handler may take views out of the tree.
    for (CView* v : before)
        v->remember();
    for (CView* v : now)
        v->remember();
    // Only the difference is told: going from {panel, knob} to {panel, label} exits knob and
    // enters label, while panel hears nothing.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
    {
        CView* v = *it;
        if (contains(now, v) || v->getFrame() != this)
            continue;
        CPoint local = where;
        v->onMouseExited(v->frameToLocal(local), buttons);
    }
    for (CView* v : now)
    {
        if (contains(before, v) || v->getFrame() != this)
            continue;
        CPoint local = where;
        v->onMouseEntered(v->frameToLocal(local), buttons);
    }
    for (CView* v : before)
        v->forget();
    for (CView* v : now)
        v->forget();
}

void CFrame::updateFocusForPress(const CPoint& where)
{
    CView* target = getViewAt(where, true);
    // Stops at the nearest view, from the deepest up, that wants the focus. Reaching the frame or
    // running out of parents clears the focus.
    while (target && target != this && !target->wantsFocus())
        target = target->getParentView();
    setFocusView(target == this ? nullptr : target);
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint where, const CButtonState& buttons)
{
    updateMouseOverViews(where, buttons);
    updateFocusForPress(where);
    return onMouseDown(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint where, const CButtonState& buttons)
{
    updateMouseOverViews(where, buttons);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint where, const CButtonState& buttons)
{
    const CMouseEventResult result = onMouseUp(where, buttons);
    // The release may end a drag that left the view it started in.
    updateMouseOverViews(where, buttons);
    return result;
}

void CFrame::platformOnMouseExited(const CButtonState& buttons)
{
    setMouseOverViews({}, m_lastMousePoint, buttons);
}

bool CFrame::platformOnWheel(CPoint where, float distance, const CButtonState& buttons)
{
    updateMouseOverViews(where, buttons);
    return onWheel(where, distance, buttons);
}

int32_t CFrame::dispatchKey(VstKeyCode& key, KeyHandler handler)
{
    CView* view = m_focusView ? m_focusView : this;
    while (view)
    {
        // Keeps the view alive through its handler, as its parent is read afterwards. Without a
        // focus view the climb starts at the frame itself.
        CViewHold hold(view);
        if ((view->*handler)(key) > 0)
            return kKeyHandled;
        view = view->getParentView();
    }
    return kKeyNotHandled;
}

int32_t CFrame::platformOnKeyDown(VstKeyCode& key)
{
    return dispatchKey(key, &CView::onKeyDown);
}

int32_t CFrame::platformOnKeyUp(VstKeyCode& key)
{
    return dispatchKey(key, &CView::onKeyUp);
}

void CFrame::onViewRemoved(CView* view)
{
    std::erase(m_mouseOverViews, view);
    if (view == m_focusView)
    {
        // Cleared before looseFocus, so the handler finds no focus view. The removed view gets no
        // onMouseExited from here.
        m_focusView = nullptr;
        view->looseFocus();
    }
}

} // namespace VSTGUI
