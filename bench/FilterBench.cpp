#include "dsp/CDiodeLadderFilter.h"
#include "dsp/CKThreeFiveFilter.h"
#include "dsp/CMoogLadderFilter.h"
#include "dsp/CSEMFilter.h"
#include "dsp/CVAOnePoleFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>

// Per-sample cost of each filter type, called through the CFilter base as the synth's filter
// slots do: once with fixed controls, once with an update every sample as while the cutoff
// is modulated ("_Update"), and with the saturation stage on ("_Saturated"). "ns_per_sample" is the
// figure to read.
namespace
{

constexpr int kBlock = 512; // samples per iteration, a typical host block

struct FilterBenchCase
{
    const char* name;
    std::unique_ptr<CFilter> (*make)();
    unsigned type;
};

template <typename Filter>
std::unique_ptr<CFilter> make()
{
    return std::make_unique<Filter>();
}

const FilterBenchCase kCases[] = {
    {"CVAOnePoleFilter_LP", make<CVAOnePoleFilter>, CFilter::kSemLpf2},
    {"CSEMFilter_LPF2", make<CSEMFilter>, CFilter::kSemLpf2},
    {"CSEMFilter_HPF2", make<CSEMFilter>, CFilter::kSemHpf2},
    {"CSEMFilter_BPF2", make<CSEMFilter>, CFilter::kSemBpf2},
    {"CMoogLadderFilter_LPF2", make<CMoogLadderFilter>, CFilter::kMgLpf2},
    {"CMoogLadderFilter_LPF4", make<CMoogLadderFilter>, CFilter::kMgLpf4},
    {"CMoogLadderFilter_HPF2", make<CMoogLadderFilter>, CFilter::kMgHpf2},
    {"CMoogLadderFilter_BPF2", make<CMoogLadderFilter>, CFilter::kMgBpf2},
    {"CMoogLadderFilter_HPF4", make<CMoogLadderFilter>, CFilter::kMgHpf4},
    {"CMoogLadderFilter_BPF4", make<CMoogLadderFilter>, CFilter::kMgBpf4},
    {"CDiodeLadderFilter_BITR", make<CDiodeLadderFilter>, CFilter::kBitrDiode},
    {"CDiodeLadderFilter_LPF4", make<CDiodeLadderFilter>, CFilter::kDiodeLpf4},
    {"CKThreeFiveFilter_LPF", make<CKThreeFiveFilter>, CFilter::kK35Lpf},
    {"CKThreeFiveFilter_HPF", make<CKThreeFiveFilter>, CFilter::kK35Hpf},
};

void runFilter(benchmark::State& state, const FilterBenchCase& c, bool updateEverySample,
               bool saturate)
{
    auto filter = c.make();
    filter->m_uFilterType = c.type;
    filter->m_dCutoffControl = 1200.0;
    filter->m_dResonanceControl = 6.0;
    filter->m_dAuxControl = 0.5;
    filter->m_uNonlinear = saturate ? 1 : 0;
    filter->m_dSaturation = 2.0;
    filter->setSampleRate(48000.0);
    filter->update();

    std::array<double, kBlock> input{};
    std::array<double, kBlock> modulation{};
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int n = 0; n < kBlock; ++n)
    {
        input[n] = noise(rng);
        // An envelope-like sweep over two octaves, so every update does real work.
        modulation[n] = 24.0 * static_cast<double>(n) / kBlock;
    }

    for ([[maybe_unused]] auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            if (updateEverySample)
            {
                filter->m_dCutoffMod = modulation[n];
                filter->update();
            }
            benchmark::DoNotOptimize(filter->processSample(input[n]));
        }
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const bool kRegistered = []
{
    for (const FilterBenchCase& c : kCases)
    {
        const std::string name = std::string("BM_") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), runFilter, c, false, false);
        benchmark::RegisterBenchmark((name + "_Update").c_str(), runFilter, c, true, false);
        // The lone one-pole stage has no saturator.
        if (c.make != make<CVAOnePoleFilter>)
            benchmark::RegisterBenchmark((name + "_Saturated").c_str(), runFilter, c, false, true);
    }
    return true;
}();

} // namespace
