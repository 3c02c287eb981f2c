#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/CInputMemo.h"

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

    // Sets both line delays from the delay time and the left/right ratio, when either changed.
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

private:
    CInputMemo<2> m_delaysFrom; // the time and ratio the line delays were last set from
};

inline bool CStereoDelayFX::process(const double* inL, const double* inR, double* outL,
                                    double* outR)
{
    // One read per line serves both the feedback and the wet signal: nothing is written
    // between the two.
    const double feedback = m_dFeedback_pct / 100.0;
    const double tapL = m_LeftDelay.tap();
    const double tapR = m_RightDelay.tap();
    const double lineInL = *inL + feedback * tapL;
    const double lineInR = *inR + feedback * tapR;
    const double delayedL = m_LeftDelay.m_dDelaySamples == 0.0 ? lineInL : tapL;
    const double delayedR = m_RightDelay.m_dDelaySamples == 0.0 ? lineInR : tapR;
    m_LeftDelay.write(lineInL);
    m_RightDelay.write(lineInR);
    *outL = m_dWetMix * delayedL + *inL;
    *outR = m_dWetMix * delayedR + *inR;
    return true;
}
