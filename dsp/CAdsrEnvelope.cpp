#include "dsp/CAdsrEnvelope.h"

#include <cmath>

namespace
{
// Coefficient that carries a segment from its start to its target, aiming tco past it, in
// time_ms. A zero length gives 0 (the segment ends on its first sample); a negative or
// unusable length is treated the same, so a bad time or rate never feeds an overflowing
// coefficient into the recursion.
double segmentCoeff(double time_ms, double sampleRate, double tco)
{
    const double samples = time_ms / 1000.0 * sampleRate;
    return samples > 0.0 ? std::exp(-std::log((1.0 + tco) / tco) / samples) : 0.0;
}
} // namespace

void CAdsrEnvelope::calculateAttack()
{
    if (m_attackFrom.changed({m_dAttack_ms, m_dSampleRate, m_dAttackTCO}))
        m_dAttackCoeff = segmentCoeff(m_dAttack_ms, m_dSampleRate, m_dAttackTCO);
    m_dAttackOffset = (1.0 + m_dAttackTCO) * (1.0 - m_dAttackCoeff);
}

void CAdsrEnvelope::calculateDecay()
{
    if (m_decayFrom.changed({m_dDecay_ms, m_dSampleRate, m_dDecayTCO}))
        m_dDecayCoeff = segmentCoeff(m_dDecay_ms, m_dSampleRate, m_dDecayTCO);
    m_dDecayOffset = (m_dSustain - m_dDecayTCO) * (1.0 - m_dDecayCoeff);
}

void CAdsrEnvelope::calculateRelease()
{
    if (m_releaseFrom.changed({m_dRelease_ms, m_dSampleRate, m_dReleaseTCO}))
        m_dReleaseCoeff = segmentCoeff(m_dRelease_ms, m_dSampleRate, m_dReleaseTCO);
    m_dReleaseOffset = -m_dReleaseTCO * (1.0 - m_dReleaseCoeff);
}

void CAdsrEnvelope::setSustain(double level)
{
    m_dSustain = level;
    calculateDecay();
    // A release under way keeps the curve it started with.
    if (m_uState != kRelease)
        calculateRelease();
}

void CAdsrEnvelope::reset()
{
    m_uState = kOff;
    m_dAttackTCO = kAttackTCO;
    m_dDecayTCO = kDecayTCO;
    m_dReleaseTCO = kReleaseTCO;
    calculateAttack();
    calculateDecay();
    calculateRelease();
    if (m_bResetToZero)
        m_dEnvOutput = 0.0;
}

void CAdsrEnvelope::start()
{
    if (m_bLegato && m_uState != kOff && m_uState != kRelease)
        return;
    reset();
    m_uState = kAttack;
}

void CAdsrEnvelope::noteOff()
{
    m_uState = m_dEnvOutput > 0.0 ? kRelease : kOff;
}
