#include "dsp/SynthMath.h"

#include <array>
#include <bit>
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

// 2^(j/64) for j = 0..63 as an unevaluated sum hi + lo, to about 2^-106: hi is the nearest
// double and lo the nearest double to the rest, both from 60-digit decimal arithmetic.
struct DoubleDouble
{
    double hi;
    double lo;
};
constexpr DoubleDouble kPowerOfTwoTable[64] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};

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

double powerOfTwo(double y)
{
    // Far outside the pitch range (and for NaN) pow handles overflow and underflow itself.
    if (!(std::fabs(y) <= 1000.0))
        return std::pow(2.0, y);

    // y = m + j/64 + r with |r| <= 1/128; every step of the split is exact.
    constexpr double kRoundingShift = 0x1.8p52;
    const double steps = (y * 64.0 + kRoundingShift) - kRoundingShift;
    const double r = y - steps * (1.0 / 64.0);
    const auto k = static_cast<int64_t>(steps);
    const int j = static_cast<int>(k & 63);
    const int64_t m = k >> 6; // floor(k / 64)

    // 2^r - 1 by its series in t = r ln 2 (|t| < 0.0055, so the terms past t^6 are below
    // 2^-64), then 2^(j/64) (1 + p) kept as c + d, c the nearest double.
    constexpr double kLn2 = 0x1.62e42fefa39efp-1;
    const double t = r * kLn2;
    const double p =
        t *
        (1.0 + t * (1.0 / 2 + t * (1.0 / 6 + t * (1.0 / 24 + t * (1.0 / 120 + t * (1.0 / 720))))));
    const DoubleDouble& base = kPowerOfTwoTable[j];
    const double a = base.hi * p;
    const double s = base.hi + a;
    const double e = ((base.hi - s) + a) + (base.lo + base.lo * p);
    const double c = s + e;
    const double d = (s - c) + e;

    // c is the correctly rounded 2^y unless 2^y lies near the middle between c and a
    // neighbour. pow is within 0.54 units of the last place and this estimate within 0.04,
    // so outside 0.08 of the middle both round to c. At an exact power of two the neighbour
    // below is closer: pow decides there too.
    constexpr double kMiddleMargin = 0.08;
    const auto bits = std::bit_cast<uint64_t>(c);
    constexpr uint64_t kExponentBits = 0x7ff0000000000000u;
    const double ulp = std::bit_cast<double>((bits & kExponentBits) - (uint64_t{52} << 52));
    if (!(std::fabs(d) < (0.5 - kMiddleMargin) * ulp) || (bits & ~kExponentBits) == 0)
        return std::pow(2.0, y);
    return c * std::bit_cast<double>(static_cast<uint64_t>(m + 1023) << 52);
}
