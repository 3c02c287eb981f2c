#pragma once

#include <cstddef>
#include <vector>

namespace korvane::test
{

// Fundamental of a periodic signal to a few parts per million: a coarse estimate from the
// first autocorrelation peak, then refined at ever longer lags (2, 4, 8 ... periods), where
// one lag of rounding weighs ever less. Works for shapes that cross their mean several times
// per period (folded waves), where zero crossings fail. Returns 0 when nothing periodic is
// found between minHz and maxHz.
double periodicityHz(const std::vector<double>& x, double sampleRate, double minHz, double maxHz,
                     std::size_t from = 0);

} // namespace korvane::test
