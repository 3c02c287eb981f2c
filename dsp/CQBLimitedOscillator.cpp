/*
 * Restarts the oscillator and smooths its sawtooth edges: each pitch change sets the phase window
 * outside which correctedSaw skips the table work done here.
 */
#include "dsp/CQBLimitedOscillator.h"

void CQBLimitedOscillator::start()
{
    reset();
    m_bRunning = true;
}

void CQBLimitedOscillator::stop()
{
    m_bRunning = false;
}

void CQBLimitedOscillator::reset()
{
    // Must come first: it clears the phase, which would undo the 0.5 set below.
    COscillator::reset();
    // Mid-cycle, away from the edge: the sawtooths start at their middle value.
    if (m_uWaveform == SAW1 || m_uWaveform == TRI || m_uWaveform == SAW2 || m_uWaveform == SAW3)
        m_dPhase = 0.5;
}

void CQBLimitedOscillator::onPitchDerived()
{
    // Negated so that a NaN frequency also takes the full path; at 44100 Hz the limit is 5512.5
    // Hz.
    m_bEdgeEverywhere = !(m_dFrequency <= m_dSampleRate * kWideKernelMaxFraction);
    // An increment of 0.01, of either sign, gives a span of 0.04, so only phases below 0.04 or
    // above 0.96 need correcting.
    m_dEdgeSpan = kWideKernelPoints * std::fabs(m_dPhaseInc);
    m_dEdgeFrom = 1.0 - m_dEdgeSpan;
}

double CQBLimitedOscillator::edgeCorrectedSaw(double naive, double phase) const
{
    constexpr double kCentre = kResidualTableLength / 2.0 - 1.0;
    const double d = std::fabs(m_dPhaseInc);
    if (m_dFrequency <= m_dSampleRate * kWideKernelMaxFraction)
        return naive + stepResidual(residualTableA(), false, false, kResidualTableLength, phase, d,
                                    1.0, kWideKernelPoints);
    // A frequency written without update can leave the increment at 0: nothing to smooth.
    if (!(d > 0.0))
        return naive;
    int index;
    // The last step before the wrap maps to the table's lower half, the first step after it to the
    // upper half, so the index stays within the table.
    if (phase > 1.0 - d)
        index = static_cast<int>(static_cast<float>(((phase - 1.0) / d + 1.0) * kCentre));
    else if (phase < d)
        index = static_cast<int>(static_cast<float>(phase / d * kCentre + kCentre + 1.0));
    else
        return naive;
    return naive - residualTableB()[index];
}
