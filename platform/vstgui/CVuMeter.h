#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

// A bar of LEDs showing a level: the lit part, from the bottom (or the left when horizontal),
// is the value rounded to whole LEDs. Drawn from an off and an on picture of the whole bar, or
// as segments in two colours without them. A rising value shows at once; a falling one drops by
// at most the decrease step each time the meter is drawn, asking for the next redraw until it
// gets there.
namespace VSTGUI
{

class CVuMeter : public CControl
{
public:
    CVuMeter(const CRect& size, int32_t numLed, CControlOrientation orientation = kVertical,
             const CBitmap& onBitmap = {}, const CBitmap& offBitmap = {});

    // At least one LED; less is ignored.
    void setNbLed(int32_t numLed);
    int32_t getNbLed() const { return m_numLed; }
    CControlOrientation getOrientation() const { return m_orientation; }
    const CBitmap& getOnBitmap() const { return m_on; }
    const CBitmap& getOffBitmap() const { return m_off; }
    // A negative step is ignored; 0 lets the bar drop at once.
    void setDecreaseStepValue(float step);
    float getDecreaseStepValue() const { return m_decreaseStep; }
    void setColors(const CColor& off, const CColor& on);
    // The normalized level the last drawing showed.
    float getShownValue() const { return m_shown; }
    // The lit part for the level shown, in the parent's coordinates.
    CRect getLitRect() const;

    void draw(CDrawContext* context) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // The gap between coloured segments.
    static constexpr CCoord kLedGap = 1.0;

private:
    bool isVertical() const { return m_orientation == kVertical; }
    CRect ledRect(int32_t index) const;
    void drawSegments(CDrawContext* context, const CRect& lit);
    void drawBitmaps(CDrawContext* context, const CRect& lit);

    int32_t m_numLed;
    CControlOrientation m_orientation;
    CBitmap m_on;
    CBitmap m_off;
    CColor m_offColour{40, 50, 40};
    CColor m_onColour{90, 230, 90};
    float m_decreaseStep = 0.1f;
    float m_shown = 0.0f;
};

} // namespace VSTGUI
