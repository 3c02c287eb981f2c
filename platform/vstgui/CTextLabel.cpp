/*
 * Stores the label's text: setText is the overridable way in, and replaceText does the change,
 * redrawing only when the text differs.
 */
#include "platform/vstgui/CTextLabel.h"

namespace VSTGUI
{

CTextLabel::CTextLabel(const CRect& size, std::string text, IControlListener* listener, int32_t tag)
    : CParamDisplay(size, listener, tag), m_text(std::move(text))
{
}

void CTextLabel::setText(std::string text)
{
    replaceText(std::move(text));
}

void CTextLabel::replaceText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    invalid();
}

} // namespace VSTGUI
