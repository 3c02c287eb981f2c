#pragma once

#include "platform/vstgui/CParamDisplay.h"

#include <string>

// A display showing a fixed text (UTF-8) instead of the value.
namespace VSTGUI
{

class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, std::string text = {},
                        IControlListener* listener = nullptr, int32_t tag = -1);

    // Subclasses may decorate what the owner sets (units, say).
    virtual void setText(std::string text);
    const std::string& getText() const { return m_text; }
    std::string getDisplayText() const override { return m_text; }

protected:
    // Replaces the text as it is, whatever setText adds to it.
    void replaceText(std::string text);

private:
    std::string m_text;
};

} // namespace VSTGUI
