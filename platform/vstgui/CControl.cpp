/*
 * Keeps a float between a minimum and a maximum and reports its changes to a listener. Owner and
 * user changes both pass through applyValue, which clamps and marks the view dirty. They part
 * afterwards: setValue records the value as already heard, while changeValue lets valueChanged
 * compare and notify. Wheel steps and default resets wrap that change in beginEdit and endEdit, so
 * any notification falls inside the gesture.
 */
#include "platform/vstgui/CControl.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag)
    : CView(size), m_listener(listener), m_tag(tag)
{
}

void CControl::applyValue(float value)
{
    if (std::isnan(value))
        return;
    const float clamped = std::clamp(value, m_min, m_max);
    // Compared after clamping, so pushing further against a limit causes no redraw: with 0..1 and
    // a value of 1, setting 3 ends here.
    if (clamped == m_value)
        return;
    m_value = clamped;
    setDirty();
}

void CControl::setValue(float value)
{
    applyValue(value);
    // The owner set it, so the listener knows it already.
    m_oldValue = m_value;
}

void CControl::setMin(float min)
{
    if (std::isnan(min))
        return;
    m_min = min;
    // The maximum moves before the clamp because std::clamp needs min <= max: from 0..1, setMin(2)
    // gives 2..2 and the value becomes 2. m_oldValue stays as it was, so a later valueChanged can
    // report the move.
    m_max = std::max(m_max, min);
    bounceValue();
}

void CControl::setMax(float max)
{
    if (std::isnan(max))
        return;
    m_max = max;
    m_min = std::min(m_min, max);
    bounceValue();
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    return range > 0.0f ? (m_value - m_min) / range : 0.0f;
}

void CControl::setValueNormalized(float normalized)
{
    if (std::isnan(normalized))
        return;
    setValue(m_min + std::clamp(normalized, 0.0f, 1.0f) * getRange());
}

void CControl::bounceValue()
{
    applyValue(m_value);
}

void CControl::beginEdit()
{
    if (m_editDepth++ == 0 && m_listener)
        m_listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    if (m_editDepth == 0)
        return;
    if (--m_editDepth == 0 && m_listener)
        m_listener->controlEndEdit(this);
}

void CControl::valueChanged()
{
    if (m_value != m_oldValue)
        notifyListener();
}

void CControl::notifyListener()
{
    // Stored before the call, so a listener that calls valueChanged from its callback, with the
    // value unmoved, is not told again.
    m_oldValue = m_value;
    if (m_listener)
        m_listener->valueChanged(this);
}

void CControl::changeValue(float value)
{
    applyValue(value);
    valueChanged();
}

void CControl::changeValueNormalized(float normalized)
{
    if (!std::isnan(normalized))
        changeValue(m_min + std::clamp(normalized, 0.0f, 1.0f) * getRange());
}

bool CControl::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || std::isnan(distance))
        return false;
    const float step = m_wheelInc * (buttons.isShift() ? kFineFactor : 1.0f);
    beginEdit();
    changeValue(m_value + distance * step * getRange());
    endEdit();
    return true;
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    const bool reset = buttons.isLeftButton() && (buttons.isDoubleClick() || buttons.isControl());
    if (!reset)
        return false;
    beginEdit();
    changeValue(m_default);
    endEdit();
    return true;
}

void CControl::removed(CView* parent)
{
    // A gesture cut short by the removal still ends for the listener.
    while (isEditing())
        endEdit();
    CView::removed(parent);
}

void CControl::drawStripFrame(CDrawContext* context, CBitmap& strip, const CRect& rect,
                              int32_t frame, CCoord frameHeight, const CPoint& offset)
{
    if (!strip.isLoaded() || frameHeight <= 0.0)
        return;
    // A partial frame at the end is not counted: height 100 with frames of 30 gives 3, so frame 5
    // becomes 2 and starts 60 below offset.y.
    const auto frames = static_cast<int32_t>(std::floor(strip.getHeight() / frameHeight));
    if (frames <= 0)
        return;
    frame = std::clamp(frame, 0, frames - 1);
    context->drawBitmap(strip, rect, CPoint(offset.x, offset.y + frame * frameHeight));
}

} // namespace VSTGUI
