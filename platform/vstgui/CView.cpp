/*
 * Gives views their shared state and default behaviour: reference count, area, visibility,
 * attributes, and event handlers that decline everything. Redraw requests climb from view to
 * parent through invalidRect and invalidChildRect, and getFrame and the coordinate conversions
 * follow the same m_parent links. CViewContainer sets those links, so a view outside a container
 * has no frame here and its redraw requests go nowhere.
 */
#include "platform/vstgui/CView.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CViewContainer.h"

namespace VSTGUI
{

CView::CView(const CRect& size) : m_size(size) {}

CView::~CView() = default;

void CView::forget()
{
    // Nothing may touch the view after this call unless the caller holds another reference.
    if (--m_references == 0)
        delete this;
}

void CView::setViewSize(const CRect& size, bool invalidate)
{
    if (size == m_size)
        return;
    // Asked for before m_size changes, since invalid() reads m_size; the second call covers the
    // new area.
    if (invalidate)
        invalid();
    m_size = size;
    if (invalidate)
        invalid();
}

void CView::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // A hidden view ignores invalidation, so ask for the area while it is still shown.
    if (!visible)
        invalid();
    m_visible = visible;
    if (visible)
        invalid();
}

void CView::setDirty(bool dirty)
{
    m_dirty = dirty;
    if (dirty)
        invalid();
}

void CView::invalidRect(const CRect& rect)
{
    // The request passes through this check again at each container on the way up, so a hidden
    // ancestor stops it too.
    if (m_visible && m_parent)
        m_parent->invalidChildRect(rect);
}

CFrame* CView::getFrame() const
{
    return m_parent ? m_parent->getFrame() : nullptr;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    // Adds the top left of every ancestor, but not the view's own, as points are already relative
    // to the parent. In a container at (10, 20) inside a frame at (0, 0), the point (5, 5) becomes
    // (15, 25).
    for (const CViewContainer* p = m_parent; p; p = p->getParentView())
        point.offset(p->getViewSize().getTopLeft());
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CViewContainer* p = m_parent; p; p = p->getParentView())
        point = point - p->getViewSize().getTopLeft();
    return point;
}

void CView::setAttribute(CViewAttributeID id, std::string_view bytes)
{
    m_attributes[id] = std::string(bytes);
}

std::optional<std::string> CView::getAttribute(CViewAttributeID id) const
{
    // An absent attribute gives nullopt, which keeps it distinct from one stored with no bytes.
    const auto it = m_attributes.find(id);
    if (it == m_attributes.end())
        return std::nullopt;
    return it->second;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    return m_attributes.erase(id) > 0;
}

void CView::draw(CDrawContext* context) {}

void CView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    draw(context);
    m_dirty = false;
}

CMouseEventResult CView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventNotHandled;
}

bool CView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    return false;
}

int32_t CView::onKeyDown(VstKeyCode& key)
{
    return kKeyNotHandled;
}

int32_t CView::onKeyUp(VstKeyCode& key)
{
    return kKeyNotHandled;
}

void CView::attached(CView* parent) {}

void CView::removed(CView* parent)
{
    // getFrame works here only because the parent link is cut after removed() returns.
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(this);
}

} // namespace VSTGUI
