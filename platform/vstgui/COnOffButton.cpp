/*
 * Flips a two-state value on each left click and draws the state as a strip frame or a plain
 * colour. The whole edit happens within the press, so no tracking state is kept and no move or
 * release is needed.
 */
#include "platform/vstgui/COnOffButton.h"

#include "platform/vstgui/CDrawContext.h"

namespace VSTGUI
{

COnOffButton::COnOffButton(const CRect& size, IControlListener* listener, int32_t tag,
                           const CBitmap& strip, CCoord heightOfOneImage)
    : CControl(size, listener, tag), m_strip(strip),
      m_frameHeight(heightOfOneImage > 0 ? heightOfOneImage : size.getHeight())
{
    setDefaultValue(getMin());
}

void COnOffButton::setColors(const CColor& off, const CColor& on)
{
    m_off = off;
    m_on = on;
    invalid();
}

void COnOffButton::draw(CDrawContext* context)
{
    if (m_strip.isLoaded())
    {
        drawStripFrame(context, m_strip, getViewSize(), isOn() ? 1 : 0, m_frameHeight);
        return;
    }
    context->setFillColor(isOn() ? m_on : m_off);
    context->drawRect(getViewSize(), kDrawFilled);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A double click is two flips, never a reset: a switch has no third state to go back to.
    beginEdit();
    // isOn matches the maximum exactly, so a value in between counts as off and the next click
    // takes it to the maximum.
    changeValue(isOn() ? getMin() : getMax());
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // Declines the wheel, leaving the value unchanged.
    return false;
}

} // namespace VSTGUI
