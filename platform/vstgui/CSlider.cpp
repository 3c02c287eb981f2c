/*
 * Maps between the control's normalized value and the position of a handle along a track.
 * Positions are measured from the minimum end in both orientations, so the dragging code needs no
 * separate vertical case. A press opens the edit and records the grab offset, moves turn mouse
 * positions into handle positions, and the release closes the edit. The handle's place isn't
 * stored but derived from the value each time.
 */
#include "platform/vstgui/CSlider.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>

namespace VSTGUI
{

CSlider::CSlider(const CRect& size, IControlListener* listener, int32_t tag,
                 CControlOrientation orientation)
    : CControl(size, listener, tag),
      m_orientation(orientation == kVertical ? kVertical : kHorizontal)
{
}

void CSlider::setHandleBitmap(const CBitmap& bitmap)
{
    m_handle = bitmap;
    invalid();
}

void CSlider::setColors(const CColor& track, const CColor& frame, const CColor& handle)
{
    m_track = track;
    m_frame = frame;
    m_handleColour = handle;
    invalid();
}

CPoint CSlider::handleSize() const
{
    if (m_handle.isLoaded())
        return m_handle.getSize();
    return isVertical() ? CPoint(getWidth(), kHandleLength) : CPoint(kHandleLength, getHeight());
}

CCoord CSlider::travel() const
{
    const CPoint handle = handleSize();
    // The handle's own length is taken off: a 100 point track with a 12 point handle leaves 88. A
    // handle longer than the view gives 0 rather than a negative distance.
    return std::max(0.0, isVertical() ? getHeight() - handle.y : getWidth() - handle.x);
}

CCoord CSlider::handlePosition() const
{
    return getValueNormalized() * travel();
}

CCoord CSlider::positionOf(const CPoint& where) const
{
    const CRect& size = getViewSize();
    // Vertical positions count upwards from the bottom edge, against the direction of y, so larger
    // means nearer the maximum either way.
    return isVertical() ? size.bottom - where.y : where.x - size.left;
}

void CSlider::setHandlePosition(CCoord position)
{
    const CCoord length = travel();
    // With no room to travel the division below would be by zero, so the value stays as it is.
    if (length <= 0.0)
        return;
    changeValueNormalized(static_cast<float>(position / length));
}

CRect CSlider::getHandleRect() const
{
    const CRect& size = getViewSize();
    const CPoint handle = handleSize();
    const CCoord position = handlePosition();
    if (isVertical())
        return CRect(CPoint(size.left, size.bottom - position - handle.y), handle);
    return CRect(CPoint(size.left + position, size.top), handle);
}

void CSlider::draw(CDrawContext* context)
{
    context->setFillColor(m_track);
    context->setFrameColor(m_frame);
    context->setLineWidth(1);
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    const CRect handle = getHandleRect();
    if (m_handle.isLoaded())
    {
        context->drawBitmap(m_handle, handle);
        return;
    }
    context->setFillColor(m_handleColour);
    context->drawRect(handle, kDrawFilled);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Comes before beginEdit, so a press used up here leaves no edit open.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    m_tracking = true;
    beginEdit();
    const CCoord mouse = positionOf(where);
    const CCoord handleLength = isVertical() ? handleSize().y : handleSize().x;
    // Beside the handle, a press at 60 with a 12 point handle asks for position 54, which puts the
    // middle under the mouse.
    if (!getHandleRect().pointInside(where))
        setHandlePosition(mouse - handleLength / 2.0);
    // Read after the possible jump, so it reflects where the handle really ended up. Grabbing at
    // 30 a handle lying at 25 stores 5, and moving to 40 then asks for 35.
    m_grab = mouse - handlePosition();
    m_lastPosition = mouse;
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    const CCoord mouse = positionOf(where);
    if (buttons.isShift())
    {
        // Fine movement builds on the handle's current position and scales only the distance since
        // the last event.
        setHandlePosition(handlePosition() + (mouse - m_lastPosition) * kFineFactor);
        // Letting go of shift must not make the handle jump back under the mouse.
        m_grab = mouse - handlePosition();
    }
    else
        setHandlePosition(mouse - m_grab);
    // Kept up to date without shift too, so pressing it in the middle of a drag doesn't count the
    // earlier distance again.
    m_lastPosition = mouse;
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // A release without a tracked press must not reach endEdit, which pairs with the beginEdit in
    // onMouseDown.
    if (!m_tracking)
        return kMouseEventNotHandled;
    m_tracking = false;
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
