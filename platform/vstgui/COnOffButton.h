#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

// A switch: each click flips the value between the minimum and the maximum, as one edit.
// Drawn from a strip of two frames (off, on), or as a filled rectangle without one.
namespace VSTGUI
{

class COnOffButton final : public CControl
{
public:
    // heightOfOneImage 0 takes the view's height.
    COnOffButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                 const CBitmap& strip = {}, CCoord heightOfOneImage = 0);

    void setColors(const CColor& off, const CColor& on);
    bool isOn() const { return getValue() == getMax(); }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

private:
    CBitmap m_strip;
    CCoord m_frameHeight;
    CColor m_off{70, 74, 84};
    CColor m_on{90, 200, 120};
};

} // namespace VSTGUI
