#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

#include <functional>
#include <string>

// Shows the value as text on a background, with an optional frame. The text comes from a
// value-to-string function the owner may set; by default the value with two decimals.
namespace VSTGUI
{

enum CParamDisplayStyle : int32_t
{
    kNoFrame = 1 << 0,
    kRoundRectStyle = 1 << 1,
};

class CParamDisplay : public CControl
{
public:
    using ValueToString = std::function<std::string(float value)>;

    explicit CParamDisplay(const CRect& size, IControlListener* listener = nullptr,
                           int32_t tag = -1);

    // An empty function brings back the default.
    void setValueToStringFunction(ValueToString function);
    // The text shown.
    virtual std::string getDisplayText() const;

    void setFont(const CFontDesc& font);
    const CFontDesc& getFont() const { return m_font; }
    void setFontColor(const CColor& colour);
    const CColor& getFontColor() const { return m_fontColour; }
    void setBackColor(const CColor& colour);
    const CColor& getBackColor() const { return m_backColour; }
    void setFrameColor(const CColor& colour);
    const CColor& getFrameColor() const { return m_frameColour; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return m_align; }
    // A combination of CParamDisplayStyle flags.
    void setStyle(int32_t style);
    int32_t getStyle() const { return m_style; }
    void setRoundRectRadius(CCoord radius);
    CCoord getRoundRectRadius() const { return m_radius; }
    // The frame's line width; negative is ignored.
    void setFrameWidth(CCoord width);
    CCoord getFrameWidth() const { return m_frameWidth; }
    // A picture drawn from the top left instead of the back colour; an empty one brings the
    // colour back.
    void setBackground(const CBitmap& background);
    const CBitmap& getBackground() const { return m_background; }

    void draw(CDrawContext* context) override;

    // Between the edges and left or right aligned text.
    static constexpr CCoord kTextInset = 3.0;

protected:
    void drawBack(CDrawContext* context);
    // Where the text is drawn.
    CRect textRect() const;

private:
    ValueToString m_valueToString;
    CFontDesc m_font{"Sans", 11};
    CColor m_fontColour{230, 232, 240};
    CColor m_backColour{30, 32, 38};
    CColor m_frameColour{110, 120, 140};
    CHoriTxtAlign m_align = kCenterText;
    int32_t m_style = 0;
    CCoord m_radius = 4.0;
    CCoord m_frameWidth = 1.0;
    CBitmap m_background;
};

} // namespace VSTGUI
