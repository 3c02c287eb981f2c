/*
 * Keeps an ordered list of child views and passes drawing, mouse and wheel events down to them.
 * Incoming points and rectangles are in the parent's coordinates and are converted to the
 * container's own before a child sees them; redraw requests from children take the opposite way. A
 * child that handles a mouse-down is remembered in m_mouseDownView and receives the moves and the
 * mouse-up until the button is released or the child is removed. Handlers may change the tree, so
 * children are held while their mouse and wheel handlers run.
 */
#include "platform/vstgui/CViewContainer.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CViewHold.h"

#include <algorithm>

namespace VSTGUI
{

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer()
{
    removeAll();
}

// Takes over the caller's reference on success; on false the caller still owns it. Refused are
// null, a view that already has a parent, a frame, and this container or one of its ancestors,
// which would close a loop that the walks up the parents never leave.
bool CViewContainer::addView(CView* view)
{
    // A frame is always a root.
    if (!view || view->getParentView() || view->getFrame() == view)
        return false;
    for (const CView* ancestor = this; ancestor; ancestor = ancestor->getParentView())
    {
        if (ancestor == view)
            return false;
    }
    m_children.push_back(view);
    view->m_parent = this;
    // The parent link is set first, so attached() and invalid() can already reach the frame.
    view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    const auto it = std::find(m_children.begin(), m_children.end(), view);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    if (m_mouseDownView == view)
        m_mouseDownView = nullptr;
    // Still linked to its parent here, so the area it leaves is redrawn and the frame can drop
    // its focus and hover pointers to it.
    view->invalid();
    view->removed(this);
    view->m_parent = nullptr;
    // Without withForget the container's reference passes to the caller, who must forget it later.
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    // The list is read afresh each round, because a removed() handler may itself take views out.
    while (!m_children.empty())
        removeView(m_children.back(), withForget);
}

CView* CViewContainer::getView(int32_t index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

bool CViewContainer::isChild(const CView* view, bool deep) const
{
    if (!view)
        return false;
    for (const CView* parent = view->getParentView(); parent; parent = parent->getParentView())
    {
        // A view does not count as its own child, as the walk starts at its parent. Without deep
        // only that first parent is compared.
        if (parent == this)
            return true;
        if (!deep)
            return false;
    }
    return false;
}

CView* CViewContainer::childAt(const CPoint& local) const
{
    // Searched from the back, so where children overlap, the one added later gets the event.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() &&
            child->getViewSize().pointInside(local))
            return child;
    }
    return nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint local = toLocal(where);
    CView* child = childAt(local);
    if (deep)
    {
        if (const auto* container = dynamic_cast<const CViewContainer*>(child))
        {
            // When nothing inside the nested container is hit, the container itself is the answer.
            if (CView* inner = container->getViewAt(local, true))
                return inner;
        }
    }
    return child;
}

void CViewContainer::setBackgroundColor(const CColor& colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    invalid();
}

void CViewContainer::setBackground(CBitmap* bitmap)
{
    // Only the pointer is compared: setting the same bitmap after changing its pixels asks for no
    // redraw.
    if (bitmap == m_background)
        return;
    m_background = bitmap;
    invalid();
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    CRect clipped = rect;
    // Clipped in local coordinates, then moved to the parent's. In a container at (10, 20) sized
    // 100 by 50, (90, 40)-(120, 60) is cut to (90, 40)-(100, 50) and passed on as (100, 60)-(110,
    // 70).
    clipped.bound(localBounds());
    if (clipped.isEmpty())
        return;
    clipped.offset(getViewSize().getTopLeft());
    invalidRect(clipped);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, getViewSize());
}

void CViewContainer::drawBackground(CDrawContext* context)
{
    if (m_backgroundColour.alpha != 0)
    {
        context->setFillColor(m_backgroundColour);
        context->drawRect(localBounds(), kDrawFilled);
    }
    // Drawn over the colour, which shows through wherever the bitmap is transparent.
    if (m_background)
        context->drawBitmap(*m_background, localBounds());
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect update = updateRect;
    // Subtracts the container's position: at (10, 20), an update of (30, 30)-(60, 60) becomes (20,
    // 10)-(50, 40).
    update.offset(CPoint() - getViewSize().getTopLeft());
    update.bound(localBounds());
    if (!context || update.isEmpty())
        return;
    context->saveGlobalState();
    context->translate(getViewSize().getTopLeft());
    // Set after the translation, because update is already in local coordinates. The restore below
    // undoes both for the siblings drawn next.
    context->setClipRect(update);
    drawBackground(context);
    forEachChild(
        [&](CView* child)
        {
            if (!child->isVisible() || !child->getViewSize().rectOverlap(update))
                return;
            // Stays in this container's coordinates, which are what the child's drawRect expects
            // from its parent.
            CRect childUpdate = update;
            childUpdate.bound(child->getViewSize());
            child->drawRect(context, childUpdate);
        });
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local = toLocal(where);
    CView* child = childAt(local);
    if (!child)
        return kMouseEventNotHandled;
    // The handler may remove the child, whose parent is still read afterwards.
    CViewHold hold(child);
    const CMouseEventResult result = child->onMouseDown(local, buttons);
    // A child its own handler took out of the tree gets nothing more.
    if (result == kMouseEventHandled && child->getParentView() == this)
        m_mouseDownView = child;
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = toLocal(where);
    // During a drag the remembered child gets the moves even when the pointer has left its area.
    CView* target = m_mouseDownView ? m_mouseDownView : childAt(local);
    if (!target)
        return kMouseEventNotHandled;
    CViewHold hold(target);
    return target->onMouseMoved(local, buttons);
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* target = m_mouseDownView;
    if (!target)
        return kMouseEventNotHandled;
    // Cleared before the handler runs, so the drag is over whatever the handler does or returns.
    m_mouseDownView = nullptr;
    CPoint local = toLocal(where);
    CViewHold hold(target);
    return target->onMouseUp(local, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    CView* child = childAt(local);
    if (!child)
        return false;
    CViewHold hold(child);
    return child->onWheel(local, distance, buttons);
}

void CViewContainer::removed(CView* parent)
{
    // Descendants are told first, while their links up to the frame are whole, so the frame hears
    // of each view in the subtree. They stay children of this container.
    forEachChild([this](CView* child) { child->removed(this); });
    CView::removed(parent);
}

} // namespace VSTGUI
