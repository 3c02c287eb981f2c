#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/CInputMemo.h"

#include <cstdint>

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
    // A run of frames, each as process does it; an input and its output may be one array.
    void processRun(const double* inL, const double* inR, double* outL, double* outR,
                    uint32_t frames);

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
    processRun(inL, inR, outL, outR, 1);
    return true;
}

inline void CStereoDelayFX::processRun(const double* inL, const double* inR, double* outL,
                                       double* outR, uint32_t frames)
{
    // The lines do not feed each other: each runs on its own.
    const double feedback = m_dFeedback_pct / 100.0;
    m_LeftDelay.feedbackRun(inL, outL, frames, feedback, m_dWetMix);
    m_RightDelay.feedbackRun(inR, outR, frames, feedback, m_dWetMix);
}
