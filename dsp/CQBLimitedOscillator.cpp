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
    COscillator::reset();
    // Mid-cycle, away from the edge: the sawtooths start at their middle value.
    if (m_uWaveform == SAW1 || m_uWaveform == TRI || m_uWaveform == SAW2 || m_uWaveform == SAW3)
        m_dPhase = 0.5;
}
