/*
 * Makes the control's value follow a left press. m_tracking marks a press under way: onMouseDown
 * sets it, onMouseUp clears it, and moves or releases without it are not handled. The edit opened
 * by the press stays open until the release, even while the mouse is off the button. Drawing reads
 * the value and not m_tracking, so the picture follows the value however it was set.
 */
#include "platform/vstgui/CKickButton.h"

#include "platform/vstgui/CDrawContext.h"

namespace VSTGUI
{

CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32_t tag,
                         const CBitmap& strip, CCoord heightOfOneImage)
    : CControl(size, listener, tag), m_strip(strip),
      m_frameHeight(heightOfOneImage > 0 ? heightOfOneImage : size.getHeight())
{
    // A return to the default therefore leaves the button released.
    setDefaultValue(getMin());
}

void CKickButton::setColors(const CColor& released, const CColor& pressed)
{
    m_released = released;
    m_pressed = pressed;
    invalid();
}

void CKickButton::setBackgroundOffset(const CPoint& offset)
{
    m_backgroundOffset = offset;
    invalid();
}

void CKickButton::draw(CDrawContext* context)
{
    if (m_strip.isLoaded())
    {
        // Frame 1 is the pressed one; the two colours play no part once a strip is loaded.
        drawStripFrame(context, m_strip, getViewSize(), pressed() ? 1 : 0, m_frameHeight,
                       m_backgroundOffset);
        return;
    }
    context->setFillColor(pressed() ? m_pressed : m_released);
    context->drawRect(getViewSize(), kDrawFilled);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    m_tracking = true;
    // Opened before the value changes, so the press falls inside the edit.
    beginEdit();
    changeValue(getMax());
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    // Sliding off the button lets it go without a click; sliding back presses it again.
    changeValue(getViewSize().pointInside(where) ? getMax() : getMin());
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    m_tracking = false;
    // Let go before endEdit, so the return to the minimum still belongs to the edit.
    changeValue(getMin());
    endEdit();
    return kMouseEventHandled;
}

bool CKickButton::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // The wheel leaves the value alone and is reported as not taken.
    return false;
}

} // namespace VSTGUI
