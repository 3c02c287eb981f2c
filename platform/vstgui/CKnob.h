#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

// A round knob: a disc with a pointer line whose angle shows the value, from the start angle
// (the minimum) clockwise through the range angle (the maximum). Angles are in degrees,
// clockwise on screen from the right: 90 points down, so 135 to 405 sweeps over the top and
// leaves a gap at the bottom.
//
// How a drag moves it is the owner's choice (setKnobMode); see platform/vstgui/README.md.
namespace VSTGUI
{

enum CKnobMode : int32_t
{
    // The value follows the angle of the mouse around the centre.
    kCircularMode,
    // The value moves by the angle the mouse turns around the centre.
    kRelativCircularMode,
    // The value moves with the distance dragged up or right.
    kLinearMode,
};

class CKnob : public CControl
{
public:
    explicit CKnob(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    void setKnobMode(CKnobMode mode) { m_mode = mode; }
    CKnobMode getKnobMode() const { return m_mode; }
    void setStartAngle(float degrees);
    float getStartAngle() const { return m_startAngle; }
    // Between 1 and 360 degrees; anything else is ignored.
    void setRangeAngle(float degrees);
    float getRangeAngle() const { return m_rangeAngle; }
    // The pointer's angle for the current value.
    float getPointerAngle() const;

    void setColors(const CColor& body, const CColor& outline, const CColor& pointer);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // Points dragged in linear mode for the whole range.
    static constexpr CCoord kLinearDragRange = 150.0;

private:
    // The angle of where around the centre, 0..360, or none that close to the centre.
    bool angleAt(const CPoint& where, float& degrees) const;
    // The normalized value a pointer at this angle shows; angles in the gap go to the nearer
    // end.
    float normalizedForAngle(float degrees) const;
    void followMouse(const CPoint& where, const CButtonState& buttons);
    float circularStep(const CPoint& where, float factor) const;

    CKnobMode m_mode = kCircularMode;
    float m_startAngle = 135.0f;
    float m_rangeAngle = 270.0f;
    CColor m_body{200, 202, 210};
    CColor m_outline{20, 20, 24};
    CColor m_pointer{220, 60, 40};
    bool m_tracking = false;
    CPoint m_lastPoint;
};

} // namespace VSTGUI
