#include "dsp/CAdsrEnvelope.h"
#include "dsp/CLFO.h"
#include "dsp/CVoiceAmp.h"

#include <benchmark/benchmark.h>

// Per-sample cost of the modulation sources and the amplifier, rendered in blocks so the loop
// overhead is spread; "ns_per_sample" is the figure to read.
namespace
{

constexpr int kBlock = 512; // samples per iteration, a typical host block

void reportPerSample(benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <unsigned Shape>
void BM_CLFO(benchmark::State& state)
{
    CLFO lfo;
    lfo.setSampleRate(48000.0);
    lfo.m_uWaveform = Shape;
    lfo.m_dBaseFreq = 5.0;
    lfo.update();
    lfo.start();
    for ([[maybe_unused]] auto _ : state)
        for (int n = 0; n < kBlock; ++n)
            benchmark::DoNotOptimize(lfo.render(nullptr));
    reportPerSample(state);
}

void BM_CAdsrEnvelope(benchmark::State& state)
{
    // Long segments keep it in the recursion (attack, then decay) rather than sustain.
    CAdsrEnvelope env;
    env.m_dSampleRate = 48000.0;
    env.m_dAttack_ms = 2000.0;
    env.m_dDecay_ms = 2000.0;
    env.calculateAttack();
    env.setSustain(0.3);
    env.start();
    double biased = 0.0;
    for ([[maybe_unused]] auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
            benchmark::DoNotOptimize(env.render(&biased));
        if (env.m_uState == CAdsrEnvelope::kSustain)
            env.start();
    }
    reportPerSample(state);
}

void BM_CVoiceAmp(benchmark::State& state)
{
    CVoiceAmp amp;
    double left = 0.0;
    double right = 0.0;
    double level = 0.0;
    for ([[maybe_unused]] auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            // As the synth drives it: a new envelope input, update, then process.
            level = level > 1.0 ? 0.0 : level + 1e-4;
            amp.m_dEGMod = level;
            amp.update();
            amp.process(0.5, &left, &right);
            benchmark::DoNotOptimize(left);
            benchmark::DoNotOptimize(right);
        }
    }
    reportPerSample(state);
}

} // namespace

BENCHMARK(BM_CLFO<CLFO::kSine>)->Name("BM_CLFO_Sine");
BENCHMARK(BM_CLFO<CLFO::kUpSaw>)->Name("BM_CLFO_UpSaw");
BENCHMARK(BM_CLFO<CLFO::kDownSaw>)->Name("BM_CLFO_DownSaw");
BENCHMARK(BM_CLFO<CLFO::kTriangle>)->Name("BM_CLFO_Triangle");
BENCHMARK(BM_CLFO<CLFO::kSquare>)->Name("BM_CLFO_Square");
BENCHMARK(BM_CLFO<CLFO::kExpo>)->Name("BM_CLFO_Expo");
BENCHMARK(BM_CLFO<CLFO::kRandomHold>)->Name("BM_CLFO_RandomHold");
BENCHMARK(BM_CLFO<CLFO::kPseudoRandomHold>)->Name("BM_CLFO_PseudoRandomHold");
BENCHMARK(BM_CAdsrEnvelope);
BENCHMARK(BM_CVoiceAmp);
