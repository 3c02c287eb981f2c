/*
 * Each drawing first moves the shown level towards the control's normalized value, then turns it
 * into the lit rectangle, and only then paints. That rectangle drives both ways of painting:
 * pictures when both are loaded, otherwise one filled segment per LED. The shown level changes
 * nowhere but in drawing, so its fall is paced by redraws rather than by time.
 */
#include "platform/vstgui/CVuMeter.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

// The count is raised to at least 1 because the geometry divides by it; an orientation other than
// horizontal becomes vertical.
CVuMeter::CVuMeter(const CRect& size, int32_t numLed, CControlOrientation orientation,
                   const CBitmap& onBitmap, const CBitmap& offBitmap)
    : CControl(size), m_numLed(std::max(numLed, 1)),
      m_orientation(orientation == kHorizontal ? kHorizontal : kVertical), m_on(onBitmap),
      m_off(offBitmap)
{
    setMouseEnabled(false);
    setDefaultValue(0.0f);
}

void CVuMeter::setNbLed(int32_t numLed)
{
    if (numLed < 1)
        return;
    m_numLed = numLed;
    invalid();
}

void CVuMeter::setDecreaseStepValue(float step)
{
    if (step >= 0.0f)
        m_decreaseStep = step;
}

void CVuMeter::setColors(const CColor& off, const CColor& on)
{
    m_offColour = off;
    m_onColour = on;
    invalid();
}

CRect CVuMeter::getLitRect() const
{
    // With 10 LEDs and a level of 0.73, 7.3 rounds to 7, so 0.7 of the bar is lit.
    const auto leds = static_cast<int32_t>(std::lround(m_shown * m_numLed));
    const double lit = static_cast<double>(leds) / m_numLed;
    CRect rect = getViewSize();
    if (isVertical())
        rect.top = rect.bottom - rect.getHeight() * lit;
    else
        rect.right = rect.left + rect.getWidth() * lit;
    return rect;
}

CRect CVuMeter::ledRect(int32_t index) const
{
    CRect rect = getViewSize();
    if (isVertical())
    {
        const CCoord height = rect.getHeight() / m_numLed;
        rect.bottom -= height * index;
        rect.top = rect.bottom - height;
    }
    else
    {
        const CCoord width = rect.getWidth() / m_numLed;
        rect.left += width * index;
        rect.right = rect.left + width;
    }
    return rect;
}

void CVuMeter::drawSegments(CDrawContext* context, const CRect& lit)
{
    for (int32_t i = 0; i < m_numLed; ++i)
    {
        CRect led = ledRect(i);
        const CPoint middle = led.getCenter();
        // The gap falls on the side towards the top or the right.
        if (isVertical())
            led.top += std::min(kLedGap, led.getHeight() / 2);
        else
            led.right -= std::min(kLedGap, led.getWidth() / 2);
        // The lit edge lies on a border between LEDs, half an LED from the nearest middle, so
        // small rounding errors cannot flip a colour.
        context->setFillColor(lit.pointInside(middle) ? m_onColour : m_offColour);
        context->drawRect(led, kDrawFilled);
    }
}

void CVuMeter::drawBitmaps(CDrawContext* context, const CRect& lit)
{
    const CRect& size = getViewSize();
    context->drawBitmap(m_off, size);
    // The offset keeps the picture in place: with 70 of 100 units lit in a vertical bar, it starts
    // 30 down.
    context->drawBitmap(m_on, lit, lit.getTopLeft() - size.getTopLeft());
}

void CVuMeter::draw(CDrawContext* context)
{
    const float target = getValueNormalized();
    // Falling from 0.75 to 0.5 with a step of 0.1 shows 0.65, 0.55, then 0.5; the maximum keeps it
    // from passing the target.
    m_shown = target >= m_shown ? target : std::max(target, m_shown - m_decreaseStep);
    const CRect lit = getLitRect();
    if (m_on.isLoaded() && m_off.isLoaded())
        drawBitmaps(context, lit);
    else
        drawSegments(context, lit);
    if (m_shown > target)
        invalid();
}

bool CVuMeter::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    return false;
}

} // namespace VSTGUI
