// Behaviour every filter model shares, run over each model and response type the synth uses.

#include "support/AllocationCounter.h"
#include "support/FilterProbe.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace korvane::test;

namespace
{

struct FilterCase
{
    FilterModel model;
    unsigned type;
    const char* name;
};

const FilterCase kFilterCases[] = {
    {FilterModel::OnePole, CFilter::kSemLpf2, "OnePole_LP"},
    {FilterModel::OnePole, CFilter::kSemHpf2, "OnePole_HP"},
    {FilterModel::Sem, CFilter::kSemLpf2, "SEM_LPF2"},
    {FilterModel::Sem, CFilter::kSemHpf2, "SEM_HPF2"},
    {FilterModel::Sem, CFilter::kSemBpf2, "SEM_BPF2"},
    {FilterModel::Moog, CFilter::kMgLpf2, "MG_LPF2"},
    {FilterModel::Moog, CFilter::kMgLpf4, "MG_LPF4"},
    {FilterModel::Moog, CFilter::kMgHpf2, "MG_HPF2"},
    {FilterModel::Moog, CFilter::kMgBpf2, "MG_BPF2"},
    {FilterModel::Moog, CFilter::kMgHpf4, "MG_HPF4"},
    {FilterModel::Moog, CFilter::kMgBpf4, "MG_BPF4"},
    {FilterModel::Diode, CFilter::kBitrDiode, "BITR_DIODE"},
    {FilterModel::Diode, CFilter::kDiodeLpf4, "DIOADE_LPF4"},
    {FilterModel::K35, CFilter::kK35Lpf, "K35_LPF"},
    {FilterModel::K35, CFilter::kK35Hpf, "K35_HPF"},
};

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

FilterSettings resonantSettings(unsigned type)
{
    FilterSettings s;
    s.type = type;
    s.resonance = 7.0;
    s.cutoffHz = 2000.0;
    return s;
}

class FilterBehaviourTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterBehaviourTest, ResetLeavesTheFilterAsAFreshOne)
{
    const FilterCase& c = GetParam();
    const FilterSettings s = resonantSettings(c.type);
    const auto input = testNoise(4800);

    auto fresh = makeFilter(c.model, s);
    const auto expected = run(*fresh, input);

    auto used = makeFilter(c.model, s);
    run(*used, testNoise(4800, 3.0, 11));
    used->reset();
    EXPECT_EQ(run(*used, input), expected);
}

TEST_P(FilterBehaviourTest, UpdateEverySampleKeepsTheSignalRunning)
{
    // The synth calls update once per frame while the cutoff is modulated: with unchanged
    // controls that must not disturb the signal.
    const FilterCase& c = GetParam();
    const FilterSettings s = resonantSettings(c.type);
    const auto input = testNoise(4800);

    auto once = makeFilter(c.model, s);
    const auto expected = run(*once, input);

    auto every = makeFilter(c.model, s);
    std::vector<double> out(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        every->update();
        out[i] = every->processSample(input[i]);
    }
    EXPECT_EQ(out, expected);
}

// Another response type of the same model.
unsigned siblingType(const FilterCase& c)
{
    for (const FilterCase& other : kFilterCases)
        if (other.model == c.model && other.type != c.type)
            return other.type;
    return c.type;
}

TEST_P(FilterBehaviourTest, ControlChangedInPlaceSoundsLikeAFreshFilterWithIt)
{
    // update derives the coefficients only when a control it reads has moved: each one,
    // moved alone and moved back, must reach them.
    struct Change
    {
        const char* name;
        void (*apply)(FilterSettings&, unsigned sibling);
    };
    const Change changes[] = {
        {"sample rate", [](FilterSettings& s, unsigned) { s.sampleRate = 44100.0; }},
        {"type", [](FilterSettings& s, unsigned sibling) { s.type = sibling; }},
        {"saturation", [](FilterSettings& s, unsigned) { s.saturation = 2.0; }},
        {"resonance", [](FilterSettings& s, unsigned) { s.resonance = 3.0; }},
        {"cutoff", [](FilterSettings& s, unsigned) { s.cutoffHz = 500.0; }},
        {"modulation up", [](FilterSettings& s, unsigned) { s.cutoffModSemitones = 7.0; }},
        {"modulation down", [](FilterSettings& s, unsigned) { s.cutoffModSemitones = -12.0; }},
    };
    const FilterCase& c = GetParam();
    const FilterSettings before = resonantSettings(c.type);
    const auto input = testNoise(2400);
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        FilterSettings after = before;
        change.apply(after, siblingType(c));
        auto filter = makeFilter(c.model, before);
        run(*filter, input);
        for (const FilterSettings& s : {after, before})
        {
            configure(*filter, s);
            filter->reset(); // the signal state, not the coefficients
            auto fresh = makeFilter(c.model, s);
            EXPECT_EQ(run(*filter, input), run(*fresh, input));
        }
    }
}

TEST_P(FilterBehaviourTest, CutoffIsModulatedAndLimitedTo80To18000Hz)
{
    struct CutoffCase
    {
        double controlHz;
        double modSemitones;
        double expectedHz;
    };
    const CutoffCase cases[] = {
        {20000.0, 0.0, 18000.0}, {10.0, 0.0, 80.0},       {1000.0, 12.0, 2000.0},
        {1000.0, -12.0, 500.0},  {9000.0, 24.0, 18000.0}, {320.0, -36.0, 80.0},
    };
    const FilterCase& c = GetParam();
    const auto input = testNoise(2400);
    for (const CutoffCase& cc : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << cc.controlHz << " Hz, " << cc.modSemitones << " semitones");
        FilterSettings s = resonantSettings(c.type);
        s.cutoffHz = cc.controlHz;
        s.cutoffModSemitones = cc.modSemitones;
        auto filter = makeFilter(c.model, s);
        EXPECT_NEAR(filter->m_dCutoff, cc.expectedHz, 1e-9);

        // And the coefficients follow the limited cutoff: it sounds like the plain setting.
        FilterSettings plain = resonantSettings(c.type);
        plain.cutoffHz = cc.expectedHz;
        auto reference = makeFilter(c.model, plain);
        const auto got = run(*filter, input);
        const auto want = run(*reference, input);
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-9) << "sample " << i;
    }
}

TEST_P(FilterBehaviourTest, StaysFiniteUnderExtremeSettings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FilterCase& c = GetParam();
    const auto loud = testNoise(12000, 100.0);
    for (double resonance : {1.0, 10.0, 50.0, -3.0, nan})
        for (unsigned nonlinear : {0u, 1u})
            for (double cutoff : {80.0, 18000.0, nan})
                for (double rate : {22050.0, 44100.0, 96000.0, 0.0})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "resonance " << resonance << ", nonlinear " << nonlinear
                                 << ", cutoff " << cutoff << ", rate " << rate);
                    FilterSettings s;
                    s.type = c.type;
                    s.resonance = resonance;
                    s.nonlinear = nonlinear;
                    s.saturation = 20.0;
                    s.cutoffHz = cutoff;
                    s.sampleRate = rate;
                    auto filter = makeFilter(c.model, s);
                    for (std::size_t i = 0; i < loud.size(); ++i)
                    {
                        // Sweep the modulation over +-5 octaves, as an envelope would.
                        filter->m_dCutoffMod = 60.0 * std::sin(static_cast<double>(i) * 1e-3);
                        filter->update();
                        ASSERT_TRUE(std::isfinite(filter->processSample(loud[i])))
                            << "sample " << i;
                    }
                }
}

TEST_P(FilterBehaviourTest, UpdateAndProcessSampleAllocateNothing)
{
    const FilterCase& c = GetParam();
    FilterSettings s = resonantSettings(c.type);
    s.nonlinear = 1;
    auto filter = makeFilter(c.model, s);
    const auto input = testNoise(1024);

    double sink = 0.0;
    AllocationCounter counter;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        filter->m_dCutoffMod = static_cast<double>(i % 24);
        filter->update();
        sink += filter->processSample(input[i]);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_TRUE(std::isfinite(sink));
}

INSTANTIATE_TEST_SUITE_P(AllModels, FilterBehaviourTest, testing::ValuesIn(kFilterCases),
                         caseName<FilterCase>);

// Settled output for a constant input: the pass-band gain of the low-passes, the blocked DC
// of the high- and band-passes, and the resonance gain's pass-band loss.
struct DcCase
{
    FilterModel model;
    unsigned type;
    double resonance;
    double aux;
    double input;
    double expected;
    double tolerance;
    const char* name;
};

constexpr double kExact = 1e-9;
// At maximum resonance the ladders ring forever; the mean over the window is then only as
// close as the ringing lets it be.
constexpr double kRinging = 2e-3;
// Resonance controls that give the ladders a feedback gain of exactly 1.
constexpr double kDiodeUnityK = 1.0 + 9.0 / 17.0;
constexpr double kK35UnityK = 1.0 + 0.99 * 9.0 / 1.99;

const DcCase kDcCases[] = {
    {FilterModel::OnePole, CFilter::kSemLpf2, 1.0, 0.0, 1.0, 1.0, kExact, "OnePole_LP"},
    {FilterModel::OnePole, CFilter::kSemHpf2, 1.0, 0.0, 1.0, 0.0, kExact, "OnePole_HP"},
    {FilterModel::Sem, CFilter::kSemLpf2, 1.0, 0.5, 0.7, 0.7, kExact, "SEM_LPF2"},
    {FilterModel::Sem, CFilter::kSemLpf2, 10.0, 0.5, 0.7, 0.7, kExact, "SEM_LPF2_MaxQ"},
    {FilterModel::Sem, CFilter::kSemHpf2, 5.0, 0.5, 1.0, 0.0, kExact, "SEM_HPF2"},
    {FilterModel::Sem, CFilter::kSemBpf2, 5.0, 0.5, 1.0, 0.0, kExact, "SEM_BPF2"},
    {FilterModel::Moog, CFilter::kMgLpf4, 1.0, 0.0, 0.8, 0.8, kExact, "MG_LPF4_NoFeedback"},
    {FilterModel::Moog, CFilter::kMgLpf4, 10.0, 0.0, 1.0, 0.2, kRinging, "MG_LPF4_MaxK"},
    {FilterModel::Moog, CFilter::kMgLpf4, 10.0, 1.0, 1.0, 1.0, kRinging,
     "MG_LPF4_MaxK_Compensated"},
    {FilterModel::Moog, CFilter::kMgLpf4, 5.5, 0.5, 1.0, 2.0 / 3.0, kExact,
     "MG_LPF4_HalfCompensated"},
    {FilterModel::Moog, CFilter::kMgLpf2, 5.5, 0.0, 1.0, 1.0 / 3.0, kExact, "MG_LPF2"},
    {FilterModel::Moog, CFilter::kMgHpf2, 5.5, 0.0, 1.0, 0.0, kExact, "MG_HPF2"},
    {FilterModel::Moog, CFilter::kMgBpf2, 5.5, 0.0, 1.0, 0.0, kExact, "MG_BPF2"},
    {FilterModel::Moog, CFilter::kMgHpf4, 5.5, 0.0, 1.0, 0.0, kExact, "MG_HPF4"},
    {FilterModel::Moog, CFilter::kMgBpf4, 5.5, 0.0, 1.0, 0.0, kExact, "MG_BPF4"},
    {FilterModel::Diode, CFilter::kDiodeLpf4, 1.0, 0.0, 1.0, 4.0, kExact, "DIOADE_LPF4"},
    {FilterModel::Diode, CFilter::kDiodeLpf4, kDiodeUnityK, 0.0, 1.0, 2.0, kExact,
     "DIOADE_LPF4_UnityK"},
    {FilterModel::Diode, CFilter::kDiodeLpf4, 10.0, 0.0, 1.0, 4.0 / 18.0, kRinging,
     "DIOADE_LPF4_MaxK"},
    // 4y creeps up to 4 from below, so the truncated output stops one step short.
    {FilterModel::Diode, CFilter::kBitrDiode, 1.0, 0.0, 1.0, 3.96875, 0.0, "BITR_DIODE"},
    {FilterModel::Diode, CFilter::kBitrDiode, 1.0, 0.0, -1.0, -3.96875, 0.0,
     "BITR_DIODE_TruncatesTowardsZero"},
    {FilterModel::K35, CFilter::kK35Lpf, 1.0, 0.0, 1.0, 1.0, kExact, "K35_LPF"},
    {FilterModel::K35, CFilter::kK35Lpf, kK35UnityK, 0.0, 1.0, 1.0, kExact, "K35_LPF_UnityK"},
    {FilterModel::K35, CFilter::kK35Lpf, 10.0, 0.0, 1.0, 1.0, kRinging, "K35_LPF_MaxK"},
    {FilterModel::K35, CFilter::kK35Hpf, 10.0, 0.0, 1.0, 0.0, kExact, "K35_HPF"},
};

class FilterDcTest : public testing::TestWithParam<DcCase>
{
};

TEST_P(FilterDcTest, SettlesToItsDcValue)
{
    const DcCase& c = GetParam();
    FilterSettings s;
    s.type = c.type;
    s.resonance = c.resonance;
    s.aux = c.aux;
    auto filter = makeFilter(c.model, s);
    EXPECT_NEAR(settledOutput(*filter, c.input, s.sampleRate), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(AllModels, FilterDcTest, testing::ValuesIn(kDcCases), caseName<DcCase>);

// Sine gain at multiples of the 1 kHz cutoff (48 kHz, lowest resonance). Unless noted the
// figures are the analog prototype's: the pre-warp makes the cutoff exact and the warp adds
// well under 1 dB at 4 kHz.
struct Probe
{
    double ratio;
    double expectedDb;
};

struct ResponseCase
{
    FilterModel model;
    unsigned type;
    const char* name;
    std::array<Probe, 4> probes;
};

const ResponseCase kResponseCases[] = {
    {FilterModel::OnePole,
     CFilter::kSemLpf2,
     "OnePole_LP",
     {{{0.1, -0.04}, {1.0, -3.01}, {2.0, -6.99}, {4.0, -12.30}}}},
    {FilterModel::OnePole,
     CFilter::kSemHpf2,
     "OnePole_HP",
     {{{10.0, -0.04}, {1.0, -3.01}, {0.5, -6.99}, {0.25, -12.30}}}},
    // Q 0.5: two real poles at the cutoff.
    {FilterModel::Sem,
     CFilter::kSemLpf2,
     "SEM_LPF2",
     {{{0.1, -0.09}, {1.0, -6.02}, {2.0, -13.98}, {4.0, -24.61}}}},
    {FilterModel::Sem,
     CFilter::kSemHpf2,
     "SEM_HPF2",
     {{{10.0, -0.09}, {1.0, -6.02}, {0.5, -13.98}, {0.25, -24.61}}}},
    {FilterModel::Sem,
     CFilter::kSemBpf2,
     "SEM_BPF2",
     {{{0.25, -12.57}, {1.0, -6.02}, {2.0, -7.96}, {4.0, -12.57}}}},
    {FilterModel::Moog,
     CFilter::kMgLpf2,
     "MG_LPF2",
     {{{0.1, -0.09}, {1.0, -6.02}, {2.0, -13.98}, {4.0, -24.61}}}},
    {FilterModel::Moog,
     CFilter::kMgLpf4,
     "MG_LPF4",
     {{{0.1, -0.17}, {1.0, -12.04}, {2.0, -27.96}, {4.0, -49.22}}}},
    {FilterModel::Moog,
     CFilter::kMgHpf2,
     "MG_HPF2",
     {{{10.0, -0.09}, {1.0, -6.02}, {0.5, -13.98}, {0.25, -24.61}}}},
    {FilterModel::Moog,
     CFilter::kMgBpf2,
     "MG_BPF2",
     {{{0.25, -6.55}, {1.0, 0.0}, {2.0, -1.94}, {4.0, -6.55}}}},
    {FilterModel::Moog,
     CFilter::kMgHpf4,
     "MG_HPF4",
     {{{10.0, -0.17}, {1.0, -12.04}, {0.5, -27.96}, {0.25, -49.22}}}},
    {FilterModel::Moog,
     CFilter::kMgBpf4,
     "MG_BPF4",
     {{{0.25, -13.09}, {1.0, 0.0}, {2.0, -3.88}, {4.0, -13.09}}}},
    // Measured: the coupled stages spread the poles, so the diode ladder is already well
    // down at its cutoff setting; the output carries its gain of 4 (+12 dB).
    {FilterModel::Diode,
     CFilter::kDiodeLpf4,
     "DIOADE_LPF4",
     {{{0.1, 7.55}, {1.0, -18.81}, {2.0, -35.16}, {4.0, -56.38}}}},
    {FilterModel::K35,
     CFilter::kK35Lpf,
     "K35_LPF",
     {{{0.1, -0.09}, {1.0, -6.02}, {2.0, -13.98}, {4.0, -24.61}}}},
    // Measured: at its lowest resonance the Korg-35 high-pass falls like a single pole.
    {FilterModel::K35,
     CFilter::kK35Hpf,
     "K35_HPF",
     {{{10.0, -0.04}, {1.0, -3.01}, {0.5, -6.99}, {0.25, -12.30}}}},
};

class FilterResponseTest : public testing::TestWithParam<ResponseCase>
{
};

TEST_P(FilterResponseTest, GainAroundTheCutoffMatchesTheResponse)
{
    constexpr double kCutoffHz = 1000.0;
    constexpr double kToleranceDb = 1.0;
    const ResponseCase& c = GetParam();
    FilterSettings s;
    s.type = c.type;
    s.cutoffHz = kCutoffHz;
    for (const Probe& p : c.probes)
    {
        SCOPED_TRACE(testing::Message() << p.ratio << " x cutoff");
        auto filter = makeFilter(c.model, s);
        const double db = sineGainDb([&](double x) { return filter->processSample(x); },
                                     kCutoffHz * p.ratio, s.sampleRate);
        EXPECT_NEAR(db, p.expectedDb, kToleranceDb);
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, FilterResponseTest, testing::ValuesIn(kResponseCases),
                         caseName<ResponseCase>);

// What a filter does before the synth has ever called update.
struct StartUpCase
{
    FilterModel model;
    bool silent;
    const char* name;
};

const StartUpCase kStartUpCases[] = {
    // Its stage gain starts at 1: the cutoff sits at Nyquist.
    {FilterModel::OnePole, false, "OnePole"},
    // The mix weights start at 0.
    {FilterModel::Moog, true, "MoogLadder"},
    // Their start types are not their own, so they stay out of the path.
    {FilterModel::Diode, false, "DiodeLadder"},
    {FilterModel::K35, false, "K35"},
};

class FilterStartUpTest : public testing::TestWithParam<StartUpCase>
{
};

TEST_P(FilterStartUpTest, UntouchedFilterIsSilentOrPassesItsInput)
{
    const StartUpCase& c = GetParam();
    auto filter = makeFilter(c.model);
    const auto input = testNoise(2000);
    const auto out = run(*filter, input);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(out[i], c.silent ? 0.0 : input[i], 1e-12) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(AllModels, FilterStartUpTest, testing::ValuesIn(kStartUpCases),
                         caseName<StartUpCase>);

// The top of the resonance control puts the feedback gain right at the self-oscillation
// threshold of each resonant low-pass loop (K 4, 17 and 2): an impulse rings on undamped
// there and dies away just below it.
class FilterResonanceLimitTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterResonanceLimitTest, MaximumResonanceSitsAtSelfOscillation)
{
    const FilterCase& c = GetParam();
    FilterSettings s;
    s.type = c.type;
    s.resonance = 10.0;
    auto atMax = makeFilter(c.model, s);
    EXPECT_NEAR(impulseDecayDb(*atMax, s.sampleRate), 0.0, 0.5);

    s.resonance = 9.9;
    auto below = makeFilter(c.model, s);
    EXPECT_LT(impulseDecayDb(*below, s.sampleRate), -60.0);
}

const FilterCase kSelfOscillatingCases[] = {
    {FilterModel::Moog, CFilter::kMgLpf4, "MG_LPF4"},
    {FilterModel::Diode, CFilter::kDiodeLpf4, "DIOADE_LPF4"},
    {FilterModel::K35, CFilter::kK35Lpf, "K35_LPF"},
};

INSTANTIATE_TEST_SUITE_P(ResonantLowPasses, FilterResonanceLimitTest,
                         testing::ValuesIn(kSelfOscillatingCases), caseName<FilterCase>);

} // namespace
