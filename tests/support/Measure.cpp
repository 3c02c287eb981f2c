/*
 * Measures level, pitch and spectrum of sample vectors, skipping the first `from` samples so that
 * a start-up transient can be left out. Both pitch estimators first subtract the mean, then refine
 * their result to a fraction of a sample. The alias measure builds on the magnitude spectrum,
 * which windows a power-of-two block and passes it to a file-local FFT. No state is kept between
 * calls, and a pitch that cannot be determined is returned as 0.
 */
#include "support/Measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace korvane::test
{

double rms(const std::vector<double>& x, std::size_t from)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < x.size(); ++i, ++n)
        sum += x[i] * x[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

double peak(const std::vector<double>& x, std::size_t from)
{
    double p = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

double mean(const std::vector<double>& x, std::size_t from)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < x.size(); ++i, ++n)
        sum += x[i];
    return n ? sum / static_cast<double>(n) : 0.0;
}

double zeroCrossingHz(const std::vector<double>& x, double sampleRate, std::size_t from)
{
    // Crossings are counted about the mean, so a constant offset does not hide them.
    const double m = mean(x, from);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - m, b = x[i] - m;
        if (a < 0.0 && b >= 0.0)
        {
            // Linear interpolation between the two samples: a = -1 and b = 3 put the crossing 0.25
            // of a sample after i - 1.
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // N crossings enclose N - 1 periods. For example, 11 crossings over 1000 samples at 48000 Hz
    // give 480 Hz.
    return sampleRate * (crossings - 1) / (last - first);
}

double autocorrelationHz(const std::vector<double>& x, double sampleRate, double minHz,
                         double maxHz, std::size_t from)
{
    const double m = mean(x, from);
    // High frequencies mean short lags: at 48000 Hz, a range of 100 to 1000 Hz searches lags 48 to
    // 480. Rounding outwards keeps both limits inside the range.
    const auto minLag = static_cast<std::size_t>(std::floor(sampleRate / maxHz));
    const auto maxLag = static_cast<std::size_t>(std::ceil(sampleRate / minHz));
    const std::size_t n = x.size() - from;
    // The correlation runs one lag past each end, so minLag - 1 must not wrap below zero and the
    // longest lag must still have samples to sum.
    if (n <= maxLag + 2 || minLag < 1)
        return 0.0;
    std::vector<double> r(maxLag + 2, 0.0);
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double s = 0.0;
        for (std::size_t i = from; i + lag < x.size(); ++i)
            s += (x[i] - m) * (x[i + lag] - m);
        // Dividing by the number of products keeps long lags, which sum fewer of them, comparable
        // with short ones.
        r[lag] = s / static_cast<double>(n - lag);
    }
    const auto lagAt = [&r](std::size_t lag)
    { return r.begin() + static_cast<std::ptrdiff_t>(lag); };
    const double best = *std::max_element(lagAt(minLag), lagAt(maxLag + 1));
    // First local maximum that reaches 90 % of the best: avoids picking a multiple.
    for (std::size_t lag = minLag; lag <= maxLag; ++lag)
    {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
        {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denom = a - 2.0 * b + c;
            // Vertex of the parabola through three neighbouring values: 0.8, 1.0, 0.9 move the
            // peak by about +0.17 lag. A zero denominator means the points lie on a line, so the
            // lag stays as it is.
            const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
            return sampleRate / (static_cast<double>(lag) + offset);
        }
    }
    return 0.0;
}

namespace
{
// In-place radix-2 transform without scaling; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    // Here j counts in bit-reversed order, for n = 8 as 4, 2, 6, 1, 5, 3, 7. Swapping only when i
    // < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of length len, relying
    // on the reordering above.
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double ang = -2.0 * M_PI / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0);
            for (std::size_t j = 0; j < len / 2; ++j)
            {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}
} // namespace

std::vector<double> magnitudeSpectrum(const std::vector<double>& x, std::size_t from,
                                      std::size_t length)
{
    std::size_t avail = x.size() > from ? x.size() - from : 0;
    if (length == 0 || length > avail)
        length = avail;
    // Largest power of two that fits, so 1000 samples use the first 512.
    std::size_t n = 1;
    while (n * 2 <= length)
        n *= 2;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        a[i] = x[from + i] * w;
    }
    fft(a);
    // Real input gives a mirrored upper half, so only bins below half the sample rate are
    // returned.
    std::vector<double> mag(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

double aliasEnergyDb(const std::vector<double>& x, double sampleRate, double f0, std::size_t from)
{
    const auto mag = magnitudeSpectrum(x, from);
    // The spectrum holds half the transform length, hence the factor 2: 2048 bins at 48000 Hz are
    // about 11.7 Hz apart.
    const double binHz = sampleRate / (2.0 * static_cast<double>(mag.size()));
    double onHarmonics = 0.0, elsewhere = 0.0;
    // Starting at bin 1 leaves the constant offset out of both sums.
    for (std::size_t k = 1; k < mag.size(); ++k)
    {
        const double f = static_cast<double>(k) * binHz;
        const double h = std::round(f / f0);
        // Hann main lobe spans two bins either side of a harmonic.
        const bool near = h >= 1.0 && std::fabs(f - h * f0) <= 3.0 * binHz;
        (near ? onHarmonics : elsewhere) += mag[k] * mag[k];
    }
    // The tiny terms keep the ratio and its logarithm finite when either sum is zero.
    return 10.0 * std::log10((elsewhere + 1e-30) / (onHarmonics + 1e-30));
}

double toDb(double linear)
{
    // The floor turns silence into -600 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(linear, 1e-30));
}

} // namespace korvane::test
