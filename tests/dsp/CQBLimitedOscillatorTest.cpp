#include "dsp/CQBLimitedOscillator.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/PeriodMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using korvane::test::periodicityHz;
using Osc = CQBLimitedOscillator;

const char* waveformName(unsigned w)
{
    static const char* const names[] = {"SAW1", "TRIFOLD", "SINEFOLD", "TRI",  "SQUARE",
                                        "SINE", "NOISE",   "SAW2",     "SAW3", "PNOISE"};
    return w < Osc::kWaveformCount ? names[w] : "unknown";
}

struct Settings
{
    unsigned waveform = Osc::SAW1;
    double sampleRate = 44100.0;
    double baseFreq = 440.0;
    double pulseWidth = 50.0;
};

// A started oscillator, as the synth has it after note-on.
Osc started(const Settings& s)
{
    Osc osc;
    osc.setSampleRate(s.sampleRate);
    osc.m_dBaseFreq = s.baseFreq;
    osc.m_uWaveform = s.waveform;
    osc.m_dPulseWidthControl = s.pulseWidth;
    osc.update();
    osc.start();
    return osc;
}

std::vector<double> renderN(Osc& osc, std::size_t n)
{
    std::vector<double> x(n);
    for (auto& v : x)
        v = osc.render(nullptr);
    return x;
}

std::vector<double> renderN(const Settings& s, std::size_t n)
{
    Osc osc = started(s);
    return renderN(osc, n);
}

const unsigned kPeriodicWaveforms[] = {Osc::SAW1,   Osc::TRIFOLD, Osc::SINEFOLD, Osc::TRI,
                                       Osc::SQUARE, Osc::SINE,    Osc::SAW2,     Osc::SAW3};

// Measured fundamental over one second; the first few samples are skipped so the start-up
// sample of the triangles does not weigh in.
double measuredHz(const Settings& s, double expectedHz)
{
    const auto x = renderN(s, static_cast<std::size_t>(s.sampleRate));
    return periodicityHz(x, s.sampleRate, expectedHz / 1.5, expectedHz * 1.5, 16);
}

// Well under one cent (5.8e-4) everywhere; the folded shapes at 16 Hz are the loosest.
constexpr double kPitchTolerance = 5e-4;

struct PitchCase
{
    unsigned waveform;
    double sampleRate;
    int note;
};

void PrintTo(const PitchCase& c, std::ostream* os)
{
    *os << waveformName(c.waveform) << " at " << c.sampleRate << " Hz, note " << c.note;
}

std::string pitchCaseName(const testing::TestParamInfo<PitchCase>& info)
{
    return std::string(waveformName(info.param.waveform)) + "_" +
           std::to_string(static_cast<int>(info.param.sampleRate)) + "Hz_note" +
           std::to_string(info.param.note);
}

class CQBLimitedOscillatorPitchTest : public testing::TestWithParam<PitchCase>
{
};

TEST_P(CQBLimitedOscillatorPitchTest, MeasuredPeriodMatchesTheNote)
{
    const auto& c = GetParam();
    const double set = noteFrequency(c.note);
    // TRIFOLD's parabola flips only once per cycle of the phase: it sounds an octave down.
    const double expected = c.waveform == Osc::TRIFOLD ? set / 2.0 : set;
    const double hz = measuredHz({c.waveform, c.sampleRate, set}, expected);
    EXPECT_NEAR(hz / expected, 1.0, kPitchTolerance) << "measured " << hz << " Hz";
}

std::vector<PitchCase> pitchCases()
{
    std::vector<PitchCase> cases;
    // 24 (32.7 Hz), 69 (440 Hz), 117 (7040 Hz: above fs/8 at 44.1 kHz, the short kernel).
    for (double fs : {44100.0, 96000.0})
        for (int note : {24, 69, 117})
            for (unsigned w : kPeriodicWaveforms)
                cases.push_back({w, fs, note});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllPeriodicWaveforms, CQBLimitedOscillatorPitchTest,
                         testing::ValuesIn(pitchCases()), pitchCaseName);

TEST(CQBLimitedOscillatorTest, PitchOffsetsMoveThePitchByTheirRatio)
{
    struct Case
    {
        const char* name;
        int octave, semitones, cents;
        double bend, pitchMod, freqRatio, expectedRatio;
        double previousBase = 0.0; // the note derived before, when it was not the base
    };
    const Case cases[] = {
        {"octave up", 1, 0, 0, 0.0, 0.0, 1.0, 2.0},
        {"two octaves down", -2, 0, 0, 0.0, 0.0, 1.0, 0.25},
        {"fifth up", 0, 7, 0, 0.0, 0.0, 1.0, std::pow(2.0, 7.0 / 12.0)},
        {"semitone down", 0, -1, 0, 0.0, 0.0, 1.0, std::pow(2.0, -1.0 / 12.0)},
        {"7 cents up", 0, 0, 7, 0.0, 0.0, 1.0, std::pow(2.0, 0.07 / 12.0)},
        {"33 cents down", 0, 0, -33, 0.0, 0.0, 1.0, std::pow(2.0, -0.33 / 12.0)},
        {"bend down a tone", 0, 0, 0, -2.0, 0.0, 1.0, std::pow(2.0, -2.0 / 12.0)},
        {"pitch mod +0.3", 0, 0, 0, 0.0, 0.3, 1.0, std::pow(2.0, 0.3 / 12.0)},
        {"ratio 1.5", 0, 0, 0, 0.0, 0.0, 1.5, 1.5},
        {"all together", 1, -5, 25, 0.5, -1.25, 0.75,
         0.75 * std::pow(2.0, (12.0 - 5.0 + 0.25 + 0.5 - 1.25) / 12.0)},
        {"new note", 0, 0, 0, 0.0, 0.0, 1.0, 1.0, 330.0},
    };
    const double fs = 48000.0, base = 220.0;
    // Derived before: the pitch was already worked out without the offsets, so the update
    // that follows them must see that they moved.
    for (bool derivedBefore : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << c.name << (derivedBefore ? ", derived before" : ", fresh"));
            Osc osc;
            osc.setSampleRate(fs);
            osc.m_uWaveform = Osc::SINE;
            if (derivedBefore)
            {
                osc.m_dBaseFreq = c.previousBase > 0.0 ? c.previousBase : base;
                osc.update();
            }
            osc.m_dBaseFreq = base;
            osc.m_nOctave = c.octave;
            osc.m_nSemitones = c.semitones;
            osc.m_nCents = c.cents;
            osc.m_dFreqRatio = c.freqRatio;
            osc.start();
            // Modulation inputs are written after start, as the synth does every frame.
            osc.m_dPitchBend = c.bend;
            osc.m_dPitchMod = c.pitchMod;
            osc.update();
            const auto x = renderN(osc, static_cast<std::size_t>(fs));
            const double hz = korvane::test::zeroCrossingHz(x, fs);
            // One cent is 5.8e-4; this resolves a tenth of that.
            EXPECT_NEAR(hz / base, c.expectedRatio, c.expectedRatio * 5e-5) << "measured " << hz;
        }
}

TEST(CQBLimitedOscillatorTest, FrequencyIsClampedToPlusMinus20480Hz)
{
    struct Case
    {
        const char* name;
        double baseFreq;
        int octave;
        double expectedHz;
    };
    const Case cases[] = {
        {"base 30000 Hz", 30000.0, 0, 20480.0},
        {"base -30000 Hz", -30000.0, 0, 20480.0},
        {"5 kHz three octaves up", 5000.0, 3, 20480.0},
        {"just inside", 20000.0, 0, 20000.0},
    };
    const double fs = 96000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Osc osc;
        osc.setSampleRate(fs);
        osc.m_dBaseFreq = c.baseFreq;
        osc.m_nOctave = c.octave;
        osc.m_uWaveform = Osc::SINE;
        osc.update();
        osc.start();
        const auto x = renderN(osc, static_cast<std::size_t>(fs));
        EXPECT_NEAR(periodicityHz(x, fs, 15000.0, 30000.0), c.expectedHz, 0.5);
    }
}

// A negative frequency runs the phase backwards: same pitch, mirrored sawtooth.
TEST(CQBLimitedOscillatorTest, NegativeFrequencyKeepsThePitchAndMirrorsTheSaw)
{
    const double fs = 44100.0;
    const auto up = renderN({Osc::SAW1, fs, 440.0}, 44100);
    const auto down = renderN({Osc::SAW1, fs, -440.0}, 44100);
    EXPECT_NEAR(periodicityHz(down, fs, 300.0, 600.0), 440.0, 0.05);
    EXPECT_NEAR(korvane::test::mean(down), 0.0, 0.01);
    // Rising ramps turn into falling ones: successive differences change sign.
    int rising = 0;
    for (std::size_t i = 1; i < 1000; ++i)
        rising += down[i] > down[i - 1] ? 1 : -1;
    EXPECT_LT(rising, -800);
    EXPECT_NEAR(korvane::test::rms(up), korvane::test::rms(down), 1e-3);
}

double naiveSaw(double phase)
{
    return 2.0 * phase - 1.0;
}

// Energy away from the harmonics, in dB against the energy on them, of the oscillator and of
// a naive waveform at the same pitch and phase.
struct AliasFigures
{
    double corrected_dB, naive_dB;
};

AliasFigures aliasFigures(unsigned waveform, double hz, double pulseWidth = 50.0)
{
    const double fs = 44100.0;
    const std::size_t n = 1 << 16;
    const auto x = renderN({waveform, fs, hz, pulseWidth}, n);
    std::vector<double> naive(n);
    const double w = pulseWidth / 100.0;
    double phase = waveform == Osc::SQUARE ? 0.0 : 0.5;
    for (auto& v : naive)
    {
        v = waveform == Osc::SQUARE ? (phase < 1.0 - w ? -1.0 : 1.0) : naiveSaw(phase);
        phase += hz / fs;
        if (phase >= 1.0)
            phase -= 1.0;
    }
    return {korvane::test::aliasEnergyDb(x, fs, hz, 1000),
            korvane::test::aliasEnergyDb(naive, fs, hz, 1000)};
}

TEST(CQBLimitedOscillatorTest, EdgeCorrectionCutsAliasingAgainstNaiveWaves)
{
    // Measured at 44.1 kHz: 3520 Hz uses the long windowed kernel, 7040 Hz (above fs/8) the
    // short one. Figures when written (corrected / naive, dB of non-harmonic energy):
    //   SAW1 3520 Hz -40.1 / -9.9, 7040 Hz -27.0 / -6.8;
    //   SQUARE 50 % 3520 Hz -39.4 / -11.4; 30 % 7040 Hz -29.9 / -6.3.
    struct Case
    {
        const char* name;
        unsigned waveform;
        double hz, pulseWidth, minImprovement_dB;
    };
    const Case cases[] = {
        {"SAW1 3520 Hz", Osc::SAW1, 3520.0, 50.0, 28.0},
        {"SAW1 7040 Hz", Osc::SAW1, 7040.0, 50.0, 18.0},
        {"SQUARE 50 % 3520 Hz", Osc::SQUARE, 3520.0, 50.0, 25.0},
        {"SQUARE 30 % 3520 Hz", Osc::SQUARE, 3520.0, 30.0, 28.0},
        {"SQUARE 30 % 7040 Hz", Osc::SQUARE, 7040.0, 30.0, 20.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto f = aliasFigures(c.waveform, c.hz, c.pulseWidth);
        EXPECT_LT(f.corrected_dB, f.naive_dB - c.minImprovement_dB)
            << "corrected " << f.corrected_dB << " dB, naive " << f.naive_dB << " dB";
    }
}

// How many samples around each wrap differ from the naive sawtooth: the long kernel touches
// four samples on each side, the short one a single sample.
TEST(CQBLimitedOscillatorTest, KernelWidthSwitchesAboveAnEighthOfTheSampleRate)
{
    struct Case
    {
        const char* name;
        double hz;
        int expectedPerEdge;
    };
    const double fs = 44100.0;
    const Case cases[] = {
        {"just below fs/8", fs / 8.0 - 10.0, 8},
        {"1000 Hz", 1000.0, 8},
        {"just above fs/8", fs / 8.0 + 10.0, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Osc osc = started({Osc::SAW1, fs, c.hz});
        double phase = osc.m_dPhase;
        int touched = 0, edges = 0;
        for (int i = 0; i < 20000; ++i)
        {
            if (phase >= 1.0)
            {
                phase -= 1.0;
                ++edges;
            }
            if (std::fabs(osc.render(nullptr) - naiveSaw(phase)) > 1e-9)
                ++touched;
            phase += osc.m_dPhaseInc;
        }
        EXPECT_NEAR(static_cast<double>(touched) / edges, c.expectedPerEdge, 0.1);
    }
}

TEST(CQBLimitedOscillatorTest, TriStartsAtMinusOneThenRepeatsEvery441SamplesAt100Hz)
{
    const auto x = renderN({Osc::TRI, 44100.0, 100.0}, 3000);
    EXPECT_EQ(x[0], -1.0);
    EXPECT_NEAR(x[1], 0.0, 0.01);
    EXPECT_GT(x[2], x[1]); // rises from 0
    double worst = 0.0;
    for (std::size_t i = 1; i + 441 < x.size(); ++i)
        worst = std::max(worst, std::fabs(x[i + 441] - x[i]));
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(*std::max_element(x.begin() + 1, x.end()), 1.0, 1e-12);
    EXPECT_NEAR(*std::min_element(x.begin() + 1, x.end()), -1.0, 1e-12);
    // Limited at 0.95 and normalised: flat tops of about 5 % of each half cycle.
    const auto flat =
        std::count_if(x.begin() + 1, x.begin() + 442, [](double v) { return std::fabs(v) == 1.0; });
    EXPECT_NEAR(static_cast<double>(flat), 0.05 * 441, 4.0);
}

TEST(CQBLimitedOscillatorTest, TrifoldStartsAtZeroSpansHalfAndRepeatsEvery882Samples)
{
    const auto x = renderN({Osc::TRIFOLD, 44100.0, 100.0}, 4000);
    EXPECT_EQ(x[0], 0.0);
    double worst = 0.0;
    for (std::size_t i = 1; i + 882 < x.size(); ++i)
        worst = std::max(worst, std::fabs(x[i + 882] - x[i]));
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(korvane::test::peak(x), 0.5, 1e-3);
}

TEST(CQBLimitedOscillatorTest, TriangleWithoutNormalisingSpansAboutOne)
{
    Osc osc;
    osc.m_bNormalizeTriangle = false;
    osc.m_dBaseFreq = 100.0;
    osc.m_uWaveform = Osc::TRI;
    osc.update();
    osc.start();
    const auto x = renderN(osc, 2000);
    // The unlimited start-up difference: a full unit step scaled by fs / 8f.
    EXPECT_NEAR(x[0], -44100.0 / 800.0, 0.5);
    EXPECT_NEAR(korvane::test::peak(x, 1), 1.0, 0.01);
}

TEST(CQBLimitedOscillatorTest, PulseLevelsFollowTheWidth)
{
    struct Case
    {
        double width;
        double lowLevel, highLevel, highFraction;
    };
    // The shorter part reaches full scale, the longer one sits at the level that keeps the
    // mean at zero.
    const Case cases[] = {
        {50.0, -1.0, 1.0, 0.5},
        {20.0, -0.25, 1.0, 0.2},
        {80.0, -1.0, 0.25, 0.8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " %");
        const auto x = renderN({Osc::SQUARE, 44100.0, 100.0, c.width}, 44100);
        int high = 0, settled = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const bool isHigh = x[i] > 0.5 * (c.lowLevel + c.highLevel);
            high += isHigh ? 1 : 0;
            if (std::fabs(x[i] - (isHigh ? c.highLevel : c.lowLevel)) < 1e-9)
                ++settled;
        }
        EXPECT_NEAR(static_cast<double>(high) / x.size(), c.highFraction, 0.005);
        // Apart from a few samples around each of the 200 edges every sample sits on a level.
        EXPECT_GT(settled, 44100 - 200 * 9);
        EXPECT_NEAR(korvane::test::mean(x), 0.0, 1e-3);
    }
}

TEST(CQBLimitedOscillatorTest, PulseWidthModulationMovesAndClampsTheDutyCycle)
{
    struct Case
    {
        double control, pwm, expectedHighFraction;
    };
    const Case cases[] = {
        {50.0, 1.0, 0.98}, {50.0, -1.0, 0.02}, {50.0, 0.5, 0.74},
        {90.0, 1.0, 0.98}, {10.0, -0.5, 0.02},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " pwm " << c.pwm);
        Osc osc = started({Osc::SQUARE, 44100.0, 100.0, c.control});
        osc.m_dPwmInput = c.pwm;
        osc.update();
        const auto x = renderN(osc, 44100);
        // Midway between the two levels: the long part sits close to 0 at extreme widths.
        const double w = c.expectedHighFraction;
        const double threshold =
            w < 0.5 ? 0.5 * (1.0 - w / (1.0 - w)) : 0.5 * ((1.0 - w) / w - 1.0);
        const auto high =
            std::count_if(x.begin(), x.end(), [&](double v) { return v > threshold; });
        EXPECT_NEAR(static_cast<double>(high) / x.size(), c.expectedHighFraction, 0.005);
    }
}

TEST(CQBLimitedOscillatorTest, SawtoothsStartAtTheirMidCycle)
{
    struct Case
    {
        unsigned waveform;
        bool symmetric; // odd about mid-cycle, so it starts at 0
    };
    const Case cases[] = {{Osc::SAW1, true}, {Osc::SAW2, false}, {Osc::SAW3, true}};
    // 441 Hz is 100 samples a cycle: a start at mid-cycle puts the first wrap 50 samples in,
    // and the first sample is the one in the middle of every later cycle.
    constexpr std::size_t kCycle = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(waveformName(c.waveform));
        const auto x = renderN({c.waveform, 44100.0, 441.0}, 4 * kCycle);
        std::size_t steepestDrop = 1;
        for (std::size_t i = 1; i < kCycle; ++i)
            if (x[i] - x[i - 1] < x[steepestDrop] - x[steepestDrop - 1])
                steepestDrop = i;
        EXPECT_NEAR(static_cast<double>(steepestDrop), kCycle / 2.0, 1.0);
        for (std::size_t i = kCycle; i < x.size(); i += kCycle)
            EXPECT_NEAR(x[i], x[0], 1e-9) << "sample " << i;
        if (c.symmetric)
            EXPECT_NEAR(x[0], 0.0, 1e-15);
        else
            EXPECT_GT(x[0], 0.1) << "the bend lifts the middle of the ramp";
    }
}

TEST(CQBLimitedOscillatorTest, TrifoldFoldsOnlySamplesPastItsThreshold)
{
    // At an eighth of the sample rate the phase steps in eighths: the parabola's steps of
    // +-5/16 scaled by fs / (8 f (1 - 1/8)) = 8/7 give samples of exactly +-5/14 (samples 2
    // and 7 of the first cycle), rounded once. A threshold equal to them leaves them alone;
    // one a rounding below folds them to about 0.
    const double onThreshold = 5.0 / 14.0;
    const struct
    {
        const char* name;
        double threshold;
        bool folded;
    } cases[] = {
        {"threshold on the samples", onThreshold, false},
        {"threshold a rounding below", std::nextafter(onThreshold, 0.0), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Osc osc;
        osc.m_dBaseFreq = 44100.0 / 8.0;
        osc.m_uWaveform = Osc::TRIFOLD;
        osc.m_dFoldThreshold = c.threshold;
        osc.update();
        osc.start();
        const auto x = renderN(osc, 8);
        if (c.folded)
        {
            EXPECT_NEAR(x[7], 0.0, 1e-15);
            EXPECT_NEAR(x[2], 0.0, 1e-15);
        }
        else
        {
            EXPECT_EQ(x[7], onThreshold) << "off by " << x[7] - onThreshold;
            EXPECT_EQ(x[2], -onThreshold) << "off by " << x[2] + onThreshold;
        }
    }
}

TEST(CQBLimitedOscillatorTest, SineFoldIsPeriodicAndBounded)
{
    // 1000 samples per cycle, so some sample lands close to the fold point.
    const auto x = renderN({Osc::SINEFOLD, 44100.0, 44.1}, 4000);
    double worst = 0.0;
    for (std::size_t i = 0; i + 1000 < x.size(); ++i)
        worst = std::max(worst, std::fabs(x[i + 1000] - x[i]));
    EXPECT_LT(worst, 1e-9);
    // Tops above the threshold fold to 0; bottoms below -0.5 fold up and are scaled by 1.5.
    EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 0.5, 0.01);
    EXPECT_LE(*std::max_element(x.begin(), x.end()), 0.5);
    EXPECT_NEAR(*std::min_element(x.begin(), x.end()), -0.75, 1e-3);
}

TEST(CQBLimitedOscillatorTest, NoiseWaveformsStayInRangeAndDifferPerStart)
{
    for (unsigned w : {Osc::NOISE, Osc::PNOISE})
    {
        SCOPED_TRACE(waveformName(w));
        const auto a = renderN({w, 44100.0, 440.0}, 44100);
        const auto b = renderN({w, 44100.0, 440.0}, 44100);
        // The pseudo-noise seed may exceed 29 bits for the first two steps.
        EXPECT_LE(korvane::test::peak(a, 2), 1.0);
        EXPECT_NEAR(korvane::test::mean(a, 2), 0.0, 0.02);
        EXPECT_NEAR(korvane::test::rms(a, 2), 1.0 / std::sqrt(3.0), 0.02);
        EXPECT_NE(a, b);
    }
}

TEST(CQBLimitedOscillatorTest, AmplitudeAndAmpModScaleTheOutput)
{
    Osc osc = started({Osc::SINE, 44100.0, 441.0});
    osc.m_dAmplitude = 0.5;
    osc.m_dAmpModInput = 0.5;
    EXPECT_NEAR(korvane::test::peak(renderN(osc, 1000)), 0.25, 1e-3);
}

TEST(CQBLimitedOscillatorTest, PhaseModulationShiftsTheReadPhase)
{
    Osc plain = started({Osc::SINE, 44100.0, 441.0});
    Osc shifted = started({Osc::SINE, 44100.0, 441.0});
    const auto reference = renderN(plain, 400);
    // Any whole number of cycles added to the offset reads the same place.
    for (double offset : {0.25, -0.75, 3.25, -1000.75})
    {
        SCOPED_TRACE(offset);
        shifted.start();
        shifted.m_dPhaseModInput = offset;
        const auto x = renderN(shifted, 300);
        for (std::size_t i = 0; i < x.size(); i += 7)
            ASSERT_NEAR(x[i], reference[i + 25], 1e-6) << "sample " << i;
    }
}

TEST(CQBLimitedOscillatorTest, StoppedOscillatorIsSilentAndLeavesTheSecondOutput)
{
    Osc osc = started({Osc::SINE, 44100.0, 441.0});
    osc.render(nullptr);
    double quad = 0.0;
    const double out = osc.render(&quad);
    EXPECT_NE(out, 0.0);
    EXPECT_EQ(quad, out);
    osc.stop();
    quad = 123.0;
    EXPECT_EQ(osc.render(&quad), 0.0);
    EXPECT_EQ(quad, 123.0);
    Osc fresh;
    EXPECT_EQ(fresh.render(nullptr), 0.0);
}

TEST(CQBLimitedOscillatorTest, IndexBeyondTheWaveformsRendersSilence)
{
    const auto x = renderN({Osc::kWaveformCount, 44100.0, 440.0}, 100);
    EXPECT_EQ(korvane::test::peak(x), 0.0);
}

// start resets: modulation inputs, triangle memory and phase are cleared, so a restarted
// oscillator plays exactly what a fresh one plays.
TEST(CQBLimitedOscillatorTest, RestartSoundsLikeAFreshOscillator)
{
    for (unsigned w : kPeriodicWaveforms)
    {
        SCOPED_TRACE(waveformName(w));
        const Settings s{w, 44100.0, 1234.5, 30.0};
        Osc used = started(s);
        renderN(used, 777);
        used.m_dPhaseModInput = 0.3;
        used.m_dAmpModInput = 0.2;
        used.m_dPwmInput = 0.4;
        renderN(used, 50);
        used.start();
        EXPECT_EQ(renderN(used, 2000), renderN(s, 2000));
    }
}

TEST(CQBLimitedOscillatorTest, SampleRateTakesEffectAtTheNextUpdate)
{
    Osc osc = started({Osc::SINE, 44100.0, 441.0});
    osc.setSampleRate(88200.0);
    EXPECT_NEAR(korvane::test::zeroCrossingHz(renderN(osc, 44100), 44100.0), 441.0, 0.01);
    osc.update();
    EXPECT_NEAR(korvane::test::zeroCrossingHz(renderN(osc, 88200), 88200.0), 441.0, 0.01);
    // A meaningless rate is ignored rather than turned into an infinite increment.
    for (double bad : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity()})
        osc.setSampleRate(bad);
    osc.update();
    EXPECT_NEAR(korvane::test::zeroCrossingHz(renderN(osc, 88200), 88200.0), 441.0, 0.01);
}

// A frequency of 0, or an increment of 0 that update has not yet replaced, must not divide by
// zero or read outside the residual tables.
TEST(CQBLimitedOscillatorTest, ZeroFrequencyOrIncrementGivesFiniteBoundedOutput)
{
    struct Case
    {
        const char* name;
        double sampleRate, baseFreq;
        bool callUpdate;
    };
    const Case cases[] = {
        {"frequency 0", 44100.0, 0.0, true},
        {"increment 0 before update", 44100.0, 440.0, false},
        {"increment 0, frequency above fs/8", 2000.0, 440.0, false},
    };
    for (const auto& c : cases)
        for (unsigned w = 0; w < Osc::kWaveformCount; ++w)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << waveformName(w));
            Osc osc;
            osc.setSampleRate(c.sampleRate);
            osc.m_dBaseFreq = c.baseFreq;
            osc.m_uWaveform = w;
            if (c.callUpdate)
                osc.update();
            osc.start();
            for (int i = 0; i < 1000; ++i)
            {
                // Reads below the stored phase; the triangles answer the jump with one large
                // but finite difference.
                if (i == 500)
                    osc.m_dPhaseModInput = -0.3;
                const double v = osc.render(nullptr);
                ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
            }
        }
}

TEST(CQBLimitedOscillatorTest, ExtremeSettingsStayFinite)
{
    struct Case
    {
        const char* name;
        double sampleRate, baseFreq, pitchMod, phaseMod;
    };
    const Case cases[] = {
        {"clamped at 8 kHz rate", 8000.0, 30000.0, 0.0, 0.0},
        {"clamped negative", 44100.0, -1e9, 0.0, 0.0},
        {"deep pitch mod down", 44100.0, 440.0, -400.0, 0.0},
        {"huge phase mod", 44100.0, 440.0, 0.0, 1e9 + 0.1},
        {"tiny negative phase mod", 44100.0, 440.0, 0.0, -1e-20},
    };
    for (const auto& c : cases)
        for (unsigned w = 0; w < Osc::kWaveformCount; ++w)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << waveformName(w));
            Osc osc = started({w, c.sampleRate, c.baseFreq});
            osc.m_dPitchMod = c.pitchMod;
            osc.m_dPhaseModInput = c.phaseMod;
            osc.update();
            for (int i = 0; i < 2000; ++i)
            {
                const double v = osc.render(nullptr);
                ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
            }
        }
}

TEST(CQBLimitedOscillatorTest, RenderAndUpdateDoNotAllocate)
{
    for (unsigned w = 0; w < Osc::kWaveformCount; ++w)
    {
        SCOPED_TRACE(waveformName(w));
        Osc osc = started({w, 44100.0, 6000.0});
        korvane::test::AllocationCounter allocations;
        double quad = 0.0;
        for (int i = 0; i < 4096; ++i)
        {
            osc.m_dPitchMod = 0.001 * (i % 100);
            osc.update();
            osc.render(&quad);
        }
        EXPECT_EQ(allocations.count(), 0u);
    }
}

} // namespace
