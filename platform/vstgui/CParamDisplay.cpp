#include "platform/vstgui/CParamDisplay.h"

#include <cstdio>

namespace VSTGUI
{
namespace
{
std::string twoDecimals(float value)
{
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
    if (radius >= 0.0)
        m_radius = radius;
    invalid();
}

void CParamDisplay::drawBack(CDrawContext* context) const
{
    const CDrawStyle style = (m_style & kNoFrame) ? kDrawFilled : kDrawFilledAndStroked;
    context->setFillColor(m_backColour);
    context->setFrameColor(m_frameColour);
    context->setLineWidth(1);
    if (m_style & kRoundRectStyle)
        context->drawRoundRect(getViewSize(), m_radius, style);
    else
        context->drawRect(getViewSize(), style);
}

CRect CParamDisplay::textRect() const
{
    CRect rect = getViewSize();
    return rect.inset(kTextInset, 0);
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawBack(context);
    context->setFont(m_font);
    context->setFontColor(m_fontColour);
    context->drawString(getDisplayText(), textRect(), m_align);
}

} // namespace VSTGUI
