#pragma once

#include <cmath>
#include <cstdint>

// Small numeric pieces shared by the oscillators, the LFO, the filters and the synth's
// signal path. All of it is allocation-free per-sample arithmetic.

// For per-sample functions too large for the compiler to inline on its own, where the call
// and the reloads of fields it forces cost more than the code.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_FORCE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define KORVANE_FORCE_INLINE __forceinline
#else
#define KORVANE_FORCE_INLINE inline
#endif

// 2^y, the very double std::pow(2.0, y) returns, at a third of its cost for most y: a
// table and a short series give 2^y to about 1/30 of a unit in the last place, and pow runs
// only when that cannot tell which neighbour pow rounds to.
double powerOfTwo(double y);

// Pitch offset in semitones to a frequency ratio; exactly 1 for 0 without calling pow.
inline double semitonesToRatio(double semitones)
{
    return semitones == 0.0 ? 1.0 : powerOfTwo(semitones / 12.0);
}

// Fast sine of 2*pi*phase for phase in [0, 1): a parabola refined by a second parabola.
inline double parabolicSine(double phase)
{
    constexpr double kFourOverPiSquared = 0.40528470733153665;
    constexpr double kFourOverPi = 1.2732395093040454;
    constexpr double kRefine = 0.225;
    const double h = 2.0 * M_PI * phase - M_PI;
    const double y = kFourOverPiSquared * h * std::fabs(h) - kFourOverPi * h;
    return y + kRefine * (y * std::fabs(y) - y);
}

// The filters' saturation curve: odd, slope 2/3 at 0, tends to +-0.5.
inline float softSaturate(float x)
{
    return x / (std::fabs(2.0f * x) + 3.0f / (4.0f * x * x + 2.0f));
}

// Clip to +-limit, then scale so the limit maps to +-1.
inline double clipNormalize(double x, double limit)
{
    return x >= 0.0 ? (x < limit ? x : limit) / limit : (x > -limit ? x : -limit) / limit;
}

// Uniform noise in [-1, 1]: a per-thread generator seeded from the system's cryptographic one
// (no shared C RNG state, no system call per sample).
double whiteNoise();

// A seed for the pseudo-noise register in the range rand() gives (0..2^31-1), drawn from the
// same per-thread generator as whiteNoise: a note-on on the audio thread makes no system call.
unsigned pseudoNoiseSeed();

// Advances the 29-bit pseudo-noise register and returns its value scaled to [-1, 1).
inline double pseudoNoiseStep(unsigned& reg)
{
    const unsigned b = (reg ^ (reg >> 1) ^ (reg >> 27) ^ (reg >> 28)) & 1u;
    reg = (reg >> 1) | (b << 28);
    return static_cast<float>(reg) * 3.7252902984619140625e-09f - 1.0f; // 2^-28
}

// Frequency in Hz of a MIDI note; notes outside 0..127 read the nearest entry.
constexpr int kNoteCount = 128;
const float* noteFrequencyTable();
inline float noteFrequency(int note)
{
    return noteFrequencyTable()[note < 0 ? 0 : (note >= kNoteCount ? kNoteCount - 1 : note)];
}

// Band-limited step residual tables (height-2 falling step): A is the windowed sinc over
// +-2 lobes, B the bare main lobe. Built once on first use.
constexpr int kResidualTableLength = 4096;
const double* residualTableA();
const double* residualTableB();

// Correction to add near a discontinuity at phase 0/1; 0 away from it. Expects phase in
// [0, 1]; other phases, a zero or negative increment and 0 points read nothing and give 0.
// Inline: the sawtooths call it every sample and it is 0 almost everywhere.
inline double stepResidual(const double* table, bool risingEdge, bool nearestOnly,
                           double tableLength, double phase, double increment, double height,
                           double pointsPerSide)
{
    const int points = static_cast<int>(pointsPerSide);
    const double span = points * increment;
    // A zero increment would divide by zero below; there is no edge to smooth then anyway.
    if (points <= 0 || !(span > 0.0))
        return 0.0;
    const double centre = tableLength / 2.0 - 1.0;
    const auto length = static_cast<int>(tableLength);
    float position;
    if (phase > 1.0 - span && phase <= 1.0)
        position = static_cast<float>(centre * ((phase - 1.0) / span + 1.0));
    else if (phase >= 0.0 && phase < span)
        position = static_cast<float>(centre + 1.0 + centre * phase / span);
    else
        return 0.0;
    const auto i = static_cast<int>(position);
    float value;
    if (nearestOnly)
        value = static_cast<float>(table[i]);
    else
    {
        const float f = position - static_cast<float>(i);
        // The last entry's neighbour wraps to the first (both are 0).
        const int next = i + 1 < length ? i + 1 : 0;
        value = (1.0f - f) * static_cast<float>(table[i]) + f * static_cast<float>(table[next]);
    }
    return (risingEdge ? value : -value) * height;
}
