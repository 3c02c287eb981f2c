#pragma once

#include <cstddef>
#include <vector>

// Measuring helpers shared by the tests: they observe a signal the way a listener or an
// analyser would, never by restating the code under test.
namespace korvane::test
{

double rms(const std::vector<double>& x, std::size_t from = 0);
double peak(const std::vector<double>& x, std::size_t from = 0);
double mean(const std::vector<double>& x, std::size_t from = 0);

// Frequency from rising zero crossings, interpolated between samples. Works for any
// waveform with one rising crossing of its mean per period.
double zeroCrossingHz(const std::vector<double>& x, double sampleRate, std::size_t from = 0);

// Fundamental from the first strong autocorrelation peak (robust to several crossings
// per period); searches periods between minHz and maxHz.
double autocorrelationHz(const std::vector<double>& x, double sampleRate, double minHz,
                         double maxHz, std::size_t from = 0);

// Magnitude spectrum of a Hann-windowed block (length rounded down to a power of two).
std::vector<double> magnitudeSpectrum(const std::vector<double>& x, std::size_t from = 0,
                                      std::size_t length = 0);

// Energy outside the harmonics of f0 relative to the energy on them, in dB.
double aliasEnergyDb(const std::vector<double>& x, double sampleRate, double f0,
                     std::size_t from = 0);

// Steady-state gain in dB of a process fed a sine at frequency hz.
template <typename Process>
double sineGainDb(Process&& process, double hz, double sampleRate, double seconds = 0.5);

double toDb(double linear);

} // namespace korvane::test

#include "support/Measure.inl"
