#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

// The output's peak level, measured by the audio thread and taken by the editor's meters on
// the UI thread. Measuring costs nothing while no meter wants it.
class COutputLevel
{
public:
    static constexpr int kChannels = 2;

    // UI thread: the meters exist (or no longer do).
    void setWanted(bool wanted) { m_wanted.store(wanted, std::memory_order_relaxed); }
    bool wanted() const { return m_wanted.load(std::memory_order_relaxed); }

    // Audio thread: one block's output; a mono output counts for both channels. A peak not yet
    // taken is kept if it was higher.
    void measure(const float* left, const float* right, uint32_t frames)
    {
        const float* channels[kChannels] = {left, right ? right : left};
        for (int c = 0; c < kChannels; ++c)
        {
            float peak = 0.0f;
            for (uint32_t i = 0; i < frames; ++i)
                peak = std::max(peak, std::fabs(channels[c][i]));
            if (!(peak <= kCeiling)) // also a non-number: the meter pins, it never shows NaN
                peak = kCeiling;
            if (peak > m_peak[c].load(std::memory_order_relaxed))
                m_peak[c].store(peak, std::memory_order_relaxed);
        }
    }

    // UI thread: the highest peak since the last call. A block measured at the same moment may
    // land before or after the reset; either way it is shown within one more redraw.
    float take(int channel) { return m_peak[channel].exchange(0.0f, std::memory_order_relaxed); }

private:
    static constexpr float kCeiling = 16.0f; // +24 dB: far beyond anything a meter shows

    std::atomic<bool> m_wanted{false};
    std::atomic<float> m_peak[kChannels] = {0.0f, 0.0f};
};
