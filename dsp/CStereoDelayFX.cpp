#include "dsp/CStereoDelayFX.h"

#include <initializer_list>

namespace
{
constexpr double kBufferSeconds = 2.0; // the longest delay the synth's control reaches
// Rates outside (0, kMaxSampleRate_Hz) get no buffer, so the buffer size stays a valid int.
constexpr double kMaxSampleRate_Hz = 100.0e6;
} // namespace

void CStereoDelayFX::prepare(double sampleRate)
{
    const bool usable = sampleRate > 0.0 && sampleRate < kMaxSampleRate_Hz;
    const int rate = usable ? static_cast<int>(sampleRate) : 0;
    const int size = usable ? static_cast<int>(kBufferSeconds * sampleRate) : 0;
    for (CDelayLine* line : {&m_LeftDelay, &m_RightDelay})
    {
        line->m_nSampleRate = rate;
        // A buffer of the right size is kept: preparing again must not free memory that
        // rendering may still hold.
        if (line->m_nBufferSize != size || (size > 0 && !line->m_pBuffer))
            line->init(size);
        line->reset();
    }
    m_delaysFrom.forget(); // the lines took their delays afresh
}

void CStereoDelayFX::updateDelays()
{
    if (!m_delaysFrom.changed({m_dDelay_ms, m_dDelayRatio}))
        return;
    const double ratio = m_dDelayRatio;
    double left = m_dDelay_ms;
    double right = m_dDelay_ms;
    // A negative ratio shortens the left side, a positive one the right.
    if (ratio < 0.0)
        left = -ratio * m_dDelay_ms;
    else if (ratio > 0.0)
        right = ratio * m_dDelay_ms;
    m_LeftDelay.setDelay_ms(left);
    m_RightDelay.setDelay_ms(right);
}
