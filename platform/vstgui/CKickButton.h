#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

// A momentary button: its value is the maximum while pressed with the mouse over it, the
// minimum otherwise. Each change notifies, so a press and its release make two notifications
// inside one edit. Drawn from a strip of two frames (released, pressed), or as a filled
// rectangle without one.
namespace VSTGUI
{

class CKickButton : public CControl
{
public:
    // heightOfOneImage 0 takes the view's height.
    CKickButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                const CBitmap& strip = {}, CCoord heightOfOneImage = 0);

    void setColors(const CColor& released, const CColor& pressed);
    // Where in the strip its frames start.
    void setBackgroundOffset(const CPoint& offset);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

private:
    bool pressed() const { return getValue() == getMax(); }

    CBitmap m_strip;
    CCoord m_frameHeight;
    CPoint m_backgroundOffset;
    CColor m_released{70, 74, 84};
    CColor m_pressed{230, 140, 60};
    bool m_tracking = false;
};

} // namespace VSTGUI
