#pragma once

#include "dsp/CLevelDetector.h"
#include "platform/vstgui/CVuMeter.h"

// A level meter with ballistics from a CLevelDetector, run once per redraw (the editor redraws
// every 50 ms). Either an LED bar drawn from an on and an off picture, growing up (or right)
// or, inverted, down (or left); two LEDs make an on/off lamp. Or, analog, a needle drawn as
// one frame of a film strip: the on picture. An inverted analog meter rests at m_zeroFrame and
// moves toward frame 0.
class CVuMeterKiv final : public VSTGUI::CVuMeter
{
public:
    CVuMeterKiv(const VSTGUI::CRect& size, const VSTGUI::CBitmap& onBitmap,
                const VSTGUI::CBitmap& offBitmap, int32_t numLed, bool inverted, bool analog,
                VSTGUI::CControlOrientation style);
    ~CVuMeterKiv() override = default;

    void draw(VSTGUI::CDrawContext* context) override;
    // The bar always spans the whole view.
    void setViewSize(const VSTGUI::CRect& size, bool invalid = true) override;

    bool m_inverted;
    bool m_analog;
    double m_zeroFrame = 52;
    double m_frameHeight = 65;
    double m_frameCount = 80;
    CLevelDetector m_detector;

private:
    // The value after the fall limit, remembered for the next redraw.
    float fallLimited();
    void drawNeedle(VSTGUI::CDrawContext* context);
    void drawBar(VSTGUI::CDrawContext* context);

    VSTGUI::CRect m_onRect;
    VSTGUI::CRect m_offRect;
    float m_oldValue = 0.0f;
};
