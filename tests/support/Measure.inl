#pragma once

#include <cmath>

namespace korvane::test
{

template <typename Process>
double sineGainDb(Process&& process, double hz, double sampleRate, double seconds)
{
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> in(total), out(total);
    for (std::size_t i = 0; i < total; ++i)
    {
        in[i] = std::sin(2.0 * M_PI * hz * static_cast<double>(i) / sampleRate);
        out[i] = process(in[i]);
    }
    // Skip the first half so the filter has settled.
    return toDb(rms(out, total / 2) / rms(in, total / 2));
}

} // namespace korvane::test
