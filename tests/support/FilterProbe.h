#pragma once

#include "dsp/CDiodeLadderFilter.h"
#include "dsp/CFilter.h"
#include "dsp/CKThreeFiveFilter.h"
#include "dsp/CMoogLadderFilter.h"
#include "dsp/CSEMFilter.h"
#include "dsp/CVAOnePoleFilter.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <vector>

// Drives the synth's filters the way the synth does (write controls, update, one sample at
// a time) and observes them from the outside.
namespace korvane::test
{

enum class FilterModel
{
    OnePole,
    Sem,
    Moog,
    Diode,
    K35
};

inline std::unique_ptr<CFilter> makeFilter(FilterModel model)
{
    switch (model)
    {
    case FilterModel::OnePole:
        return std::make_unique<CVAOnePoleFilter>();
    case FilterModel::Sem:
        return std::make_unique<CSEMFilter>();
    case FilterModel::Moog:
        return std::make_unique<CMoogLadderFilter>();
    case FilterModel::Diode:
        return std::make_unique<CDiodeLadderFilter>();
    case FilterModel::K35:
        return std::make_unique<CKThreeFiveFilter>();
    }
    return nullptr;
}

// The controls the synth writes before it calls update.
struct FilterSettings
{
    unsigned type = 0;
    double resonance = 1.0;
    double cutoffHz = 1000.0;
    double sampleRate = 48000.0;
    double aux = 0.0;
    unsigned nonlinear = 0;
    double saturation = 1.0;
    double cutoffModSemitones = 0.0;
};

inline void configure(CFilter& filter, const FilterSettings& s)
{
    filter.m_uFilterType = s.type;
    filter.m_dResonanceControl = s.resonance;
    filter.m_dCutoffControl = s.cutoffHz;
    filter.m_dAuxControl = s.aux;
    filter.m_uNonlinear = s.nonlinear;
    filter.m_dSaturation = s.saturation;
    filter.m_dCutoffMod = s.cutoffModSemitones;
    filter.setSampleRate(s.sampleRate);
    filter.update();
}

inline std::unique_ptr<CFilter> makeFilter(FilterModel model, const FilterSettings& s)
{
    auto filter = makeFilter(model);
    configure(*filter, s);
    return filter;
}

inline std::vector<double> run(CFilter& filter, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = filter.processSample(in[i]);
    return out;
}

// Reproducible white noise in [-amplitude, amplitude].
inline std::vector<double> testNoise(std::size_t n, double amplitude = 1.0, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(rng);
    return x;
}

// Mean output over the last quarter of `seconds` of a constant input: the settled value,
// or, for a filter ringing at its oscillation threshold, the level it rings around.
inline double settledOutput(CFilter& filter, double input, double sampleRate, double seconds = 1.0)
{
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < total; ++i)
    {
        const double y = filter.processSample(input);
        if (i >= total - total / 4)
        {
            sum += y;
            ++n;
        }
    }
    return sum / static_cast<double>(n);
}

// Impulse response level from 1.9 to 2 s relative to 0.1 to 0.2 s, in dB: about 0 for a
// filter that rings on undamped, far below 0 (down to -infinity) for one that dies away.
inline double impulseDecayDb(CFilter& filter, double sampleRate)
{
    const auto at = [sampleRate](double seconds)
    { return static_cast<std::size_t>(seconds * sampleRate); };
    double early = 0.0, late = 0.0;
    for (std::size_t i = 0; i < at(2.0); ++i)
    {
        const double y = filter.processSample(i == 0 ? 1.0 : 0.0);
        if (i >= at(0.1) && i < at(0.2))
            early += y * y;
        else if (i >= at(1.9))
            late += y * y;
    }
    // A response that is gone before the first window has died away completely.
    if (early == 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(late / early);
}

} // namespace korvane::test
