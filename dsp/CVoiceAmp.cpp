#include "dsp/CVoiceAmp.h"

#include <cmath>

void CVoiceAmp::update()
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
