#include "editor/CXYPadKiv.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace
{
constexpr CCoord kDiamondLineWidth = 2.0;
constexpr CCoord kCrossLineWidth = 1.0;

// The left button and no other; modifier keys do not matter.
bool leftButtonAlone(const CButtonState& buttons)
{
    return buttons.getButtonState() == kLButton;
}

// Where along a length the handle's centre lies, 0..1 unclamped; 0 for a pad no larger
// than its handle.
float fraction(CCoord offset, CCoord length)
{
    return length > 0.0 ? static_cast<float>(offset / length) : 0.0f;
}
} // namespace

CXYPadKiv::CXYPadKiv(const CRect& size) : CXYPad(size) {}

bool CXYPadKiv::insideDiamond(float x, float y) const
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const float yi = m_diamondY[i];
        const float yj = m_diamondY[j];
        if ((yi > y) != (yj > y) &&
            x < (m_diamondX[j] - m_diamondX[i]) * (y - yi) / (yj - yi) + m_diamondX[i])
            inside = !inside;
    }
    return inside;
}

bool CXYPadKiv::withinDiamond(float x, float y) const
{
    // The corners lie at the middles of the sides: the diamond is the unit ball of the
    // taxicab distance around the centre.
    constexpr float kResolution = 0.001f;
    return std::fabs(x - 0.5f) + std::fabs(y - 0.5f) <= 0.5f + kResolution;
}

void CXYPadKiv::setValue(float value)
{
    if (m_dragging)
    {
        CXYPad::setValue(value);
        return;
    }
    float x = 0.0f, y = 0.0f;
    calculateXY(value, x, y);
    const float yDown = 1.0f - y;
    if (!m_isJoystick)
        CXYPad::setValue(calculateValue(std::clamp(x, 0.0f, 1.0f), std::clamp(yDown, 0.0f, 1.0f)));
    // The crossing rule leaves out parts of the edge, where a preset's corner or side lies:
    // a value from the host's side counts on the edge too, or the handle would stay behind.
    else if (withinDiamond(x, yDown))
        CXYPad::setValue(calculateValue(x, yDown));
}

CMouseEventResult CXYPadKiv::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!leftButtonAlone(buttons))
        return kMouseEventNotHandled;
    m_dragging = true;
    if (!isEditing())
        beginEdit();
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CXYPadKiv::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!leftButtonAlone(buttons))
    {
        m_dragging = false;
        return kMouseEventNotHandled;
    }
    const CRect& size = getViewSize();
    const CCoord d = handleDiameter();
    float x = fraction(where.x - size.left - d / 2, size.getWidth() - d);
    float y = fraction(where.y - size.top - d / 2, size.getHeight() - d);
    if (!m_isJoystick)
    {
        x = std::clamp(x, 0.0f, 1.0f);
        y = std::clamp(y, 0.0f, 1.0f);
    }
    else if (insideDiamond(x, y))
    {
        m_lastInsideX = x = std::clamp(x, 0.0f, 1.0f);
        m_lastInsideY = y = std::clamp(y, 0.0f, 1.0f);
    }
    else
    {
        x = m_lastInsideX;
        y = m_lastInsideY;
    }
    if (m_dragging)
    {
        // The listener reads y up; the stored value keeps the drawn position.
        applyValue(calculateValue(x, 1.0f - y));
        if (getListener() != nullptr)
            valueChanged();
        applyValue(calculateValue(x, y));
    }
    invalid();
    m_dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult CXYPadKiv::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (leftButtonAlone(buttons))
        endEdit();
    m_dragging = false;
    return kMouseEventHandled;
}

void CXYPadKiv::drawDiamond(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CPoint middle = r.getCenter();
    context->setLineWidth(kDiamondLineWidth);
    context->setFillColor(getBackColor());
    context->setFrameColor(getFrameColor());
    context->drawPolygon({{r.left, middle.y},
                          {middle.x, r.top},
                          {r.right, middle.y},
                          {middle.x, r.bottom},
                          {r.left, middle.y}},
                         kDrawFilledAndStroked);
    context->setLineWidth(kCrossLineWidth);
    context->drawLine({middle.x, r.top}, {middle.x, r.bottom});
    context->drawLine({r.left, middle.y}, {r.right, middle.y});
}

void CXYPadKiv::draw(CDrawContext* context)
{
    if (m_isJoystick)
        drawDiamond(context);
    else
        drawBack(context);
    float x = 0.0f, y = 0.0f;
    calculateXY(getValue(), x, y);
    const CRect& r = getViewSize();
    const CCoord d = handleDiameter();
    const CPoint corner(r.left + x * (r.getWidth() - d), r.top + y * (r.getHeight() - d));
    context->setAntialias(true);
    context->setFillColor(getFontColor());
    context->drawEllipse(CRect(corner.x, corner.y, corner.x + d, corner.y + d), kDrawFilled);
    setDirty(false);
}
