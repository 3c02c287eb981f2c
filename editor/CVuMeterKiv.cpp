/*
 * Draws a level meter from an on and an off picture, or a needle from one film strip. draw picks
 * drawNeedle or drawBar; except for the two-LED lamp, both take the level from fallLimited and
 * pass it through m_detector, so each redraw moves the ballistics on by one step. The bar divides
 * the view between the two pictures at one shared line, using copies of the rectangles that
 * setViewSize keeps equal to the view.
 */
#include "editor/CVuMeterKiv.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace
{
constexpr int32_t kLampLeds = 2; // two LEDs: a lamp, on from half the range
constexpr float kLampOnValue = 0.5f;

// A share of the picture's length in whole points; below one point counts as none.
CCoord wholeShift(double share, CCoord length)
{
    const double shift = std::round(share * length);
    return shift < 1.0 ? 0.0 : shift;
}

void drawPart(CDrawContext* context, CBitmap bitmap, const CRect& rect, const CPoint& offset)
{
    // A part that shrank to nothing draws nothing (the context would flip an inverted rect).
    if (!rect.isEmpty())
        context->drawBitmap(bitmap, rect, offset);
}
} // namespace

CVuMeterKiv::CVuMeterKiv(const CRect& size, const CBitmap& onBitmap, const CBitmap& offBitmap,
                         int32_t numLed, bool inverted, bool analog, CControlOrientation style)
    : CVuMeter(size, numLed, style, onBitmap, offBitmap), m_inverted(inverted), m_analog(analog),
      m_onRect(size), m_offRect(size)
{
}

void CVuMeterKiv::setViewSize(const CRect& size, bool invalid)
{
    CVuMeter::setViewSize(size, invalid);
    m_onRect = getViewSize();
    m_offRect = getViewSize();
}

float CVuMeterKiv::fallLimited()
{
    bounceValue();
    // A rise shows at once, a fall by one step per redraw: from 0.9 with a step of 0.1, a new
    // value of 0.2 gives 0.8.
    m_oldValue = std::max(getValue(), m_oldValue - getDecreaseStepValue());
    return m_oldValue;
}

void CVuMeterKiv::drawNeedle(CDrawContext* context)
{
    const float v = m_detector.detect(fallLimited());
    CPoint offset;
    // Whole frames only: a fractional height would leave no frame to stop at.
    const double frameHeight = std::floor(m_frameHeight);
    if (getValue() >= 0.0f && frameHeight >= 1.0)
    {
        const double p = m_inverted ? (m_zeroFrame / m_frameCount) * (1.0 - v) : v;
        // With 80 frames of 65 points, a v of 0.5 gives 2567, which is cut back to 2535, the top
        // of frame 39 counted from 0.
        const double t = std::floor((m_frameCount - 1.0) * m_frameHeight * p);
        // A frame count of 0 makes the inverted share infinite or NaN; the offset then stays at
        // the first frame.
        if (std::isfinite(t) && t > 0.0)
            offset.y = t - std::fmod(t, frameHeight);
    }
    drawPart(context, getOnBitmap(), getViewSize(), offset);
}

void CVuMeterKiv::drawBar(CDrawContext* context)
{
    const int32_t leds = getNbLed();
    float level = 0.0f;
    double steps = leds;
    if (leds == kLampLeds)
    {
        // The lamp skips the fall limit and the detector, so it switches without delay.
        level = getValue() >= kLampOnValue ? 1.0f : 0.0f;
        steps = kLampLeds;
    }
    else
        level = m_detector.detect(fallLimited());

    const CBitmap& on = getOnBitmap();
    CRect onRect = m_onRect;
    CRect offRect = m_offRect;
    CPoint onOffset;
    CPoint offOffset;
    if (getOrientation() == kVertical)
    {
        const CCoord height = on.getHeight();
        if (!m_inverted)
        {
            // This is the unlit share at the top: with 10 LEDs, a maximum of 1 and a level of
            // 0.72, 3.3 is floored to 3, so 30 of 100 points stay off.
            const CCoord s =
                wholeShift(std::floor(steps * (getMax() - level) + 0.5) / leds, height);
            onRect.top += s;
            // The picture offset moves with the rectangle's edge, so the picture stays in place
            // while more or less of it is uncovered.
            onOffset.y = s;
            offRect.bottom = offRect.top + s;
        }
        else
        {
            const CCoord s = wholeShift(std::floor(level * steps + 0.5) / steps, height);
            offRect.top += s;
            offOffset.y = s;
            onRect.bottom = onRect.top + s;
        }
    }
    else
    {
        const CCoord width = on.getWidth();
        if (!m_inverted)
        {
            const CCoord s = wholeShift(std::floor(steps * (level + getMin()) + 0.5) / leds, width);
            offRect.left += s;
            offOffset.x = s;
            onRect.right = onRect.left + s;
        }
        else
        {
            const CCoord s = wholeShift(std::floor(steps * (getMax() - level) + 0.5) / leds, width);
            onRect.left += s;
            onOffset.x = s;
            offRect.right = offRect.left + s;
        }
    }
    drawPart(context, getOffBitmap(), offRect, offOffset);
    drawPart(context, on, onRect, onOffset);
}

void CVuMeterKiv::draw(CDrawContext* context)
{
    if (getOnBitmap().isLoaded())
    {
        if (m_analog)
            drawNeedle(context);
        else
            drawBar(context);
    }
    setDirty(false);
}
