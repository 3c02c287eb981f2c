#include "support/PeriodMeasure.h"

#include "support/Measure.h"

#include <algorithm>
#include <cmath>

namespace korvane::test
{

double periodicityHz(const std::vector<double>& x, double sampleRate, double minHz, double maxHz,
                     std::size_t from)
{
    const double coarse = autocorrelationHz(x, sampleRate, minHz, maxHz, from);
    if (coarse <= 0.0)
        return 0.0;
    const double m = mean(x, from);
    const auto n = static_cast<long>(x.size() - from);
    auto correlation = [&](long lag)
    {
        double s = 0.0;
        for (long i = 0; i + lag < n; ++i)
            s += (x[from + i] - m) * (x[from + i + lag] - m);
        return s / static_cast<double>(n - lag);
    };

    double period = sampleRate / coarse;
    // The predicted lag is off by well under a lag at each stage; stay clear of the
    // neighbouring period's peak.
    const long window = std::max(1L, std::min(2L, static_cast<long>((period - 1.0) / 2.0)));
    // Lags stay under half the samples, so that each correlation still sums over half of them.
    const long maxLag = n / 2;
    for (double k = 2.0; k * period + window + 1 < maxLag; k *= 2.0)
    {
        const auto predicted = static_cast<long>(std::lround(k * period));
        long best = predicted;
        double bestValue = correlation(best);
        for (long lag = predicted - window; lag <= predicted + window; ++lag)
        {
            const double v = correlation(lag);
            if (v > bestValue)
            {
                bestValue = v;
                best = lag;
            }
        }
        const double a = correlation(best - 1), c = correlation(best + 1);
        const double denom = a - 2.0 * bestValue + c;
        const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
        period = (static_cast<double>(best) + offset) / k;
    }
    return sampleRate / period;
}

} // namespace korvane::test
