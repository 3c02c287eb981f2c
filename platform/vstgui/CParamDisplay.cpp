/*
 * Draws the control's value as a line of text over a bitmap or a coloured box. The text comes from
 * getDisplayText, which is virtual, so a derived class can replace it without touching the
 * drawing. The setters store a property and ask for a redraw.
 */
#include "platform/vstgui/CParamDisplay.h"

#include <cstdio>

namespace VSTGUI
{
namespace
{
std::string twoDecimals(float value)
{
    // Large enough for any finite float: the biggest has 39 digits before the point, and sign,
    // point, decimals and terminator bring that to 44.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}
} // namespace

CParamDisplay::CParamDisplay(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag), m_valueToString(twoDecimals)
{
}

void CParamDisplay::setValueToStringFunction(ValueToString function)
{
    // Calling an empty std::function throws, so the default takes its place and getDisplayText can
    // call the member unchecked.
    m_valueToString = function ? std::move(function) : ValueToString(twoDecimals);
    invalid();
}

std::string CParamDisplay::getDisplayText() const
{
    return m_valueToString(getValue());
}

void CParamDisplay::setFont(const CFontDesc& font)
{
    m_font = font;
    invalid();
}

void CParamDisplay::setFontColor(const CColor& colour)
{
    m_fontColour = colour;
    invalid();
}

void CParamDisplay::setBackColor(const CColor& colour)
{
    m_backColour = colour;
    invalid();
}

void CParamDisplay::setFrameColor(const CColor& colour)
{
    m_frameColour = colour;
    invalid();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    m_align = align;
    invalid();
}

void CParamDisplay::setStyle(int32_t style)
{
    m_style = style;
    invalid();
}

void CParamDisplay::setRoundRectRadius(CCoord radius)
{
    // A negative or NaN radius fails the test and the previous one stays.
    if (radius >= 0.0)
        m_radius = radius;
    invalid();
}

void CParamDisplay::setFrameWidth(CCoord width)
{
    if (width >= 0.0)
        m_frameWidth = width;
    invalid();
}

void CParamDisplay::setBackground(const CBitmap& background)
{
    m_background = background;
    invalid();
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    // A loaded picture replaces fill, frame and rounded corners alike, so the style flags have no
    // effect while it is set.
    if (m_background.isLoaded())
    {
        context->drawBitmap(m_background, getViewSize());
        return;
    }
    // A width of 0 switches to fill only, just as kNoFrame does, rather than stroking with a
    // zero-width line.
    const bool framed = !(m_style & kNoFrame) && m_frameWidth > 0.0;
    const CDrawStyle style = framed ? kDrawFilledAndStroked : kDrawFilled;
    context->setFillColor(m_backColour);
    context->setFrameColor(m_frameColour);
    context->setLineWidth(m_frameWidth);
    if (m_style & kRoundRectStyle)
        context->drawRoundRect(getViewSize(), m_radius, style);
    else
        context->drawRect(getViewSize(), style);
}

CRect CParamDisplay::textRect() const
{
    CRect rect = getViewSize();
    // Insets the left and right sides only; the text keeps the full height.
    return rect.inset(kTextInset, 0);
}

void CParamDisplay::draw(CDrawContext* context)
{
    // The background goes first because it would otherwise cover the text.
    drawBack(context);
    context->setFont(m_font);
    context->setFontColor(m_fontColour);
    context->drawString(getDisplayText(), textRect(), m_align);
}

} // namespace VSTGUI
