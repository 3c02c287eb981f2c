#include "editor/CKickButtonKiv.h"

using namespace VSTGUI;

CKickButtonKiv::CKickButtonKiv(const CRect& size, IControlListener* listener, int32_t tag,
                               const CBitmap& strip, const CPoint& backgroundOffset)
    : CKickButton(size, listener, tag, strip)
{
    setBackgroundOffset(backgroundOffset);
}

void CKickButtonKiv::showPressed(bool pressed)
{
    // setValue redraws when the value moved and tells nobody.
    setValue(pressed ? getMax() : getMin());
}

CMouseEventResult CKickButtonKiv::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    m_tracking = true;
    setValue(getMax());
    beginEdit();
    // Unconditional: a button pressed again without a release between still sends its press.
    if (tellsOnPress())
        notifyListener();
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKickButtonKiv::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    showPressed(getViewSize().pointInside(where));
    return kMouseEventHandled;
}

CMouseEventResult CKickButtonKiv::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    m_tracking = false;
    showPressed(false);
    // Whether or not the pointer is still over the button.
    if (tellsOnRelease())
        notifyListener();
    endEdit();
    return kMouseEventHandled;
}
