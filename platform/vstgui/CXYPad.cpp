/*
 * Mouse positions become fractions of the handle's travel area, which are packed into the
 * control's value; drawing unpacks that value to place the handle. No separate position is kept,
 * so the handle is drawn wherever the current value puts it. A left press opens an edit, moves
 * change the value inside it, and the release closes it, with the tracking flag tying the three
 * together.
 */
#include "platform/vstgui/CXYPad.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace
{
constexpr double kSteps = 1000.0;       // a coordinate's resolution
constexpr double kYScale = 0.0000001;   // where y's steps go, below x's
constexpr double kYUnpack = 10000000.0; // back from there
constexpr double kStep = 0.001;

double quantize(float coordinate)
{
    return std::floor(std::clamp(static_cast<double>(coordinate), 0.0, 1.0) * kSteps + 0.5);
}
} // namespace

CXYPad::CXYPad(const CRect& size, IControlListener* listener, int32_t tag)
    : CParamDisplay(size, listener, tag)
{
    setFontColor(CColor(120, 200, 255));
    // With both at 1 the packed value is 1.0001, so a maximum of 1 would leave no room for y at
    // the right edge.
    setMax(calculateValue(1.0f, 1.0f));
    setDefaultValue(calculateValue(0.5f, 0.5f));
    setWheelInc(0.0f);
}

float CXYPad::calculateValue(float x, float y)
{
    // Clamping lets NaN through, so it is caught here and gives 0, the top left corner.
    if (std::isnan(x) || std::isnan(y))
        return 0.0f;
    return static_cast<float>(quantize(x) * kStep + quantize(y) * kYScale);
}

void CXYPad::calculateXY(float value, float& x, float& y)
{
    const double packed = value;
    // y adds at most 0.0001, a tenth of an x step, so rounding to whole steps recovers x. For
    // 0.25005, x is 0.25 and the remaining 0.00005 gives 500 steps, a y of 0.5.
    const double xPart = std::floor(packed * kSteps + 0.5) * kStep;
    x = static_cast<float>(xPart);
    y = static_cast<float>(std::floor((packed - xPart) * kYUnpack + 0.5) * kStep);
}

void CXYPad::setColors(const CColor& back, const CColor& frame, const CColor& handle)
{
    setBackColor(back);
    setFrameColor(frame);
    setFontColor(handle);
}

CRect CXYPad::travel() const
{
    CRect area = getViewSize();
    // On a pad smaller than the handle the inset stops at half the side, leaving a length of 0
    // instead of a negative one.
    const CCoord inset = std::min({kHandleRadius, area.getWidth() / 2, area.getHeight() / 2});
    return area.inset(inset, inset);
}

CPoint CXYPad::getHandleCentre() const
{
    float x = 0.0f, y = 0.0f;
    calculateXY(getValue(), x, y);
    const CRect area = travel();
    return {area.left + x * area.getWidth(), area.top + y * area.getHeight()};
}

void CXYPad::moveHandleTo(const CPoint& where)
{
    const CRect area = travel();
    // A side without travel gives 0 rather than a division by zero; a drag past the edge stays at
    // 0 or 1.
    const auto fraction = [](CCoord offset, CCoord length)
    { return length > 0 ? static_cast<float>(std::clamp(offset / length, 0.0, 1.0)) : 0.0f; };
    changeValue(calculateValue(fraction(where.x - area.left, area.getWidth()),
                               fraction(where.y - area.top, area.getHeight())));
}

void CXYPad::draw(CDrawContext* context)
{
    context->setFillColor(getBackColor());
    context->setFrameColor(getFrameColor());
    context->setLineWidth(1);
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    const CPoint centre = getHandleCentre();
    context->setFillColor(getFontColor());
    context->drawEllipse(CRect(centre.x - kHandleRadius, centre.y - kHandleRadius,
                               centre.x + kHandleRadius, centre.y + kHandleRadius),
                         kDrawFilled);
}

CMouseEventResult CXYPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // This comes before tracking starts, so a press handled here opens no edit in this method that
    // would wait for a release to close it.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    m_tracking = true;
    beginEdit();
    moveHandleTo(where);
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    moveHandleTo(where);
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    m_tracking = false;
    endEdit();
    return kMouseEventHandled;
}

bool CXYPad::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // A packed value has no direction a wheel could move along.
    return false;
}

} // namespace VSTGUI
