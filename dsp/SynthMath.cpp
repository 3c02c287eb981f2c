#include "dsp/SynthMath.h"

#include <array>
#include <cstdlib>

namespace
{

constexpr double kRandomScale = 2.3283064365386963e-10; // 2^-32: 32-bit draw to [0, 1]
constexpr unsigned kRandMax = 0x7FFFFFFFu;              // the range rand() returns

// MIDI note 69 is concert A; twelve equal semitones per octave.
constexpr double kConcertA_Hz = 440.0;
constexpr int kConcertANote = 69;

std::array<float, kNoteCount> buildNoteTable()
{
    std::array<float, kNoteCount> table{};
    for (int n = 0; n < kNoteCount; ++n)
        table[n] = static_cast<float>(kConcertA_Hz * std::pow(2.0, (n - kConcertANote) / 12.0));
    return table;
}

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

// Residual of a band-limited height-2 step: the normalised running sum of a (windowed) sinc
// minus the ideal step. lobes is the kernel span on each side in zero crossings.
std::array<double, kResidualTableLength> buildResidualTable(double lobes, bool blackman)
{
    constexpr int kLength = kResidualTableLength;
    constexpr int kHalf = kLength / 2;
    std::array<double, kLength> sums{};
    double sum = 0.0;
    for (int j = 0; j < kLength; ++j)
    {
        const double x = lobes * (static_cast<double>(j) / kHalf - 1.0);
        double w = 1.0;
        if (blackman)
            w = 0.42 - 0.5 * std::cos(2.0 * M_PI * j / kLength) +
                0.08 * std::cos(4.0 * M_PI * j / kLength);
        sum += sinc(x) * w;
        sums[j] = sum;
    }
    std::array<double, kLength> table{};
    for (int j = 0; j < kLength; ++j)
        table[j] = 2.0 * (sums[j] / sum - (j < kHalf ? 0.0 : 1.0));
    return table;
}

} // namespace

namespace
{
// A 64-bit xorshift-multiply generator per thread, seeded once from arc4random. Here
// arc4random makes a system call on every draw, which the audio thread cannot afford once per
// sample; the seeding call happens once per thread.
thread_local uint64_t t_noiseState = 0;

uint32_t nextNoiseWord()
{
    if (t_noiseState == 0)
        t_noiseState = (static_cast<uint64_t>(arc4random()) << 32 | arc4random()) | 1u;
    t_noiseState ^= t_noiseState >> 12;
    t_noiseState ^= t_noiseState << 25;
    t_noiseState ^= t_noiseState >> 27;
    return static_cast<uint32_t>((t_noiseState * 0x2545F4914F6CDD1DULL) >> 32);
}
} // namespace

double whiteNoise()
{
    const float v = static_cast<float>(nextNoiseWord()) * static_cast<float>(kRandomScale);
    return static_cast<float>(2.0 * v - 1.0);
}

unsigned pseudoNoiseSeed()
{
    return nextNoiseWord() & kRandMax;
}

const float* noteFrequencyTable()
{
    static const std::array<float, kNoteCount> table = buildNoteTable();
    return table.data();
}

const double* residualTableA()
{
    static const std::array<double, kResidualTableLength> table = buildResidualTable(2.0, true);
    return table.data();
}

const double* residualTableB()
{
    static const std::array<double, kResidualTableLength> table = buildResidualTable(1.0, false);
    return table.data();
}

namespace
{
// Build every table while the library loads, so the first audio-thread call never does.
[[maybe_unused]] const bool g_tablesBuilt =
    noteFrequencyTable() != nullptr && residualTableA() != nullptr && residualTableB() != nullptr;
} // namespace
