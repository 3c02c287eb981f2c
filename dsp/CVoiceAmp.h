#pragma once

#include "dsp/CInputMemo.h"

#include <algorithm>
#include <cmath>

// The voice amplifier: turns the mono voice into a stereo pair with a constant-power pan
// and a gain from the amplifier envelope, the level in dB and the note's velocity.
class CVoiceAmp
{
public:
    // Derives m_dGain from the envelope input, the level and the velocity.
    void update();

    // Applies gain and pan to one sample.
    void process(double in, double* outL, double* outR);

    double m_dGain = 1.0;
    unsigned int m_uVelocity = 127;
    double m_dAmpControl = 1.0;
    double m_dPanControl = 0.0;
    double m_dAmp_dB = 0.0;
    double m_dEGMod = 1.0;
    double m_dPanMod = 0.0;

private:
    // The pan law times the amplitude control, per side, and what it was worked out from.
    double m_dLeftScale = 0.0;
    double m_dRightScale = 0.0;
    CInputMemo<3> m_scaledFrom;
};

inline void CVoiceAmp::update()
{
    constexpr double kFullVelocitySquared = 16129.0; // 127^2: velocity 127 is unity gain
    double gain = m_dEGMod;
    // A bipolar envelope input is folded back into 0..1.
    if (gain < 0.0)
        gain += 1.0;
    if (m_dAmp_dB != 0.0)
        gain *= std::pow(10.0, m_dAmp_dB / 20.0);
    const double velocity = static_cast<double>(m_uVelocity);
    m_dGain = gain * velocity * velocity / kFullVelocitySquared;
}

inline void CVoiceAmp::process(double in, double* outL, double* outR)
{
    constexpr double kQuarterPi = 0.7853981633974483; // pan -1..1 spans a quarter turn
    if (m_scaledFrom.changed({m_dPanControl, m_dPanMod, m_dAmpControl}))
    {
        const double pan = std::clamp(m_dPanControl + m_dPanMod, -1.0, 1.0);
        const double angle = (pan + 1.0) * kQuarterPi;
        m_dLeftScale = std::clamp(std::cos(angle), 0.0, 1.0) * m_dAmpControl;
        m_dRightScale = std::clamp(std::sin(angle), 0.0, 1.0) * m_dAmpControl;
    }
    *outL = m_dLeftScale * in * m_dGain;
    *outR = m_dRightScale * in * m_dGain;
}
