#include "dsp/CStereoDelayFX.h"

#include <benchmark/benchmark.h>

// Per-sample cost of the stereo delay as the synth drives it: updateDelays and process once
// per frame; "ns_per_sample" is the figure to read (one stereo frame).
namespace
{

constexpr int kBlock = 512; // frames per iteration, a typical host block

void BM_CStereoDelayFX(benchmark::State& state)
{
    CStereoDelayFX fx;
    fx.prepare(48000.0);
    fx.m_dDelay_ms = 500.0;
    fx.m_dFeedback_pct = 50.0;
    fx.m_dDelayRatio = -0.37; // a fractional left delay, so the interpolation is exercised
    fx.m_dWetMix = 0.5;
    double in = 0.0;
    double outL = 0.0;
    double outR = 0.0;
    for ([[maybe_unused]] auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            in = in > 1.0 ? -1.0 : in + 0.01;
            fx.updateDelays();
            fx.process(&in, &in, &outL, &outR);
            benchmark::DoNotOptimize(outL);
            benchmark::DoNotOptimize(outR);
        }
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CStereoDelayFX);
