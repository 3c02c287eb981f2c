#pragma once

#include "dsp/CDelayLine.h"

// Stereo feedback delay: one interpolating line per channel, the right or left time scaled
// by a ratio, and the delayed signal added at the wet level to the full dry signal.
class CStereoDelayFX final
{
public:
    CStereoDelayFX() = default;
    virtual ~CStereoDelayFX() = default;

    // Sizes two seconds of buffer per line for the rate and clears it; it allocates only when
    // the size changes, and is the only place that does. Called from the synth's preparation,
    // not the audio path.
    void prepare(double sampleRate);

    // Sets both line delays from the delay time and the left/right ratio.
    void updateDelays();

    // One stereo frame; always true.
    bool process(const double* inL, const double* inR, double* outL, double* outR);

    CDelayLine m_LeftDelay;
    CDelayLine m_RightDelay;
    double m_dDelay_ms = 0.0;
    double m_dFeedback_pct = 0.0;
    double m_dDelayRatio = 0.0;
    double m_dWetMix = 0.5;
    // Only 0 (each line fed by its own channel and its own feedback) is used.
    unsigned int m_uDelayMode = 0;
};

inline bool CStereoDelayFX::process(const double* inL, const double* inR, double* outL,
                                    double* outR)
{
    const double feedback = m_dFeedback_pct / 100.0;
    const double lineInL = *inL + feedback * m_LeftDelay.readDelay();
    const double lineInR = *inR + feedback * m_RightDelay.readDelay();
    double delayedL = 0.0;
    double delayedR = 0.0;
    m_LeftDelay.process(&lineInL, &delayedL);
    m_RightDelay.process(&lineInR, &delayedR);
    *outL = m_dWetMix * delayedL + *inL;
    *outR = m_dWetMix * delayedR + *inR;
    return true;
}
