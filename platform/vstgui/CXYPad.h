#pragma once

#include "platform/vstgui/CParamDisplay.h"

// A point in a square, x from the left, y from the top, each 0..1 in steps of 0.001, packed
// into the one value a control has: x in the first three decimals, y in the next four
// (calculateValue). A drag moves the round handle, kept inside the square. A parameter display
// so that subclasses share its colours (the handle takes the font colour), frame and styles.
namespace VSTGUI
{

class CXYPad : public CParamDisplay
{
public:
    explicit CXYPad(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    // x and y (clamped to 0..1) packed into one value; calculateXY unpacks it.
    static float calculateValue(float x, float y);
    static void calculateXY(float value, float& x, float& y);

    void setColors(const CColor& back, const CColor& frame, const CColor& handle);
    // Where the handle's centre lies now, in the parent's coordinates.
    CPoint getHandleCentre() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    static constexpr CCoord kHandleRadius = 6.0;

private:
    // The area the handle's centre may move in.
    CRect travel() const;
    void moveHandleTo(const CPoint& where);

    bool m_tracking = false;
};

} // namespace VSTGUI
