#pragma once

#include "dsp/CInputMemo.h"

#include <bit>
#include <cstdint>

// Common ground of every synth filter: the cutoff, resonance and saturation controls the
// synth writes, the cutoff modulation in semitones, and the pre-warped integrator gain of
// the bilinear transform that all the zero-delay-feedback models below share.
class CFilter
{
public:
    // Values of m_uFilterType, in the order of the synth's filter list. Persisted in
    // presets and host state: never renumber.
    static constexpr unsigned kSemLpf2 = 0;
    static constexpr unsigned kSemHpf2 = 1;
    static constexpr unsigned kSemBpf2 = 2;
    static constexpr unsigned kBitrDiode = 3;
    static constexpr unsigned kMgLpf2 = 4;
    static constexpr unsigned kMgLpf4 = 5;
    static constexpr unsigned kMgHpf2 = 6;
    static constexpr unsigned kMgBpf2 = 7;
    static constexpr unsigned kMgHpf4 = 8;
    static constexpr unsigned kMgBpf4 = 9;
    static constexpr unsigned kDiodeLpf4 = 10;
    static constexpr unsigned kK35Lpf = 11;
    static constexpr unsigned kK35Hpf = 12;

    static constexpr double kMinCutoffHz = 80.0;
    static constexpr double kMaxCutoffHz = 18000.0;
    static constexpr double kMinResonanceControl = 1.0;
    static constexpr double kMaxResonanceControl = 10.0;

    // Filters one sample; reads only the coefficients the last update derived.
    virtual double processSample(double x) = 0;
    virtual void setSampleRate(double sampleRate);
    // Clears the signal state; controls and coefficients stay.
    virtual void reset() {}
    // Maps the 1..10 resonance control to the model's Q or feedback gain.
    virtual void setResonanceControl(double control) {}
    // Derives the modulated, limited cutoff and the model's coefficients from the controls;
    // per sample this costs a comparison while no control the model reads has changed.
    void update()
    {
        if (m_derivedFrom.changed({m_dCutoffControl, m_dCutoffMod, m_dResonanceControl,
                                   m_dSaturation, m_dSampleRate,
                                   static_cast<double>(m_uFilterType)}))
            derive();
    }

    virtual ~CFilter() = default;

    double m_dCutoffControl = 10000.0;
    double m_dResonanceControl = 1.0;
    double m_dAuxControl = 0.0;
    unsigned int m_uNonlinear = 0;
    double m_dSaturation = 1.0;
    unsigned int m_uFilterType = 0;
    double m_dSampleRate = 44100.0;
    double m_dCutoff = 10000.0;
    double m_dQ = 0.707;
    double m_dCutoffMod = 0.0;

    // Per sample: a new cutoff modulation rederives the coefficients, the same one costs a
    // comparison. The owner calls update() after writing any other control, so the last
    // derivation always saw them.
    void modulateCutoff(double semitones)
    {
        if (std::bit_cast<uint64_t>(semitones) != std::bit_cast<uint64_t>(m_dCutoffMod))
        {
            m_dCutoffMod = semitones;
            update();
        }
    }

protected:
    // The model's coefficients from the controls; the base derives the cutoff.
    virtual void derive();

    // g = tan(pi * cutoff / sample rate), the integrator gain every model is built on.
    double prewarpedGain() const;

    // The resonance control limited to 1..10 (NaN reads as 1), so a stray control value
    // cannot push a model past self-oscillation into runaway.
    static double limitedResonanceControl(double control);

private:
    CInputMemo<6> m_derivedFrom;
};
