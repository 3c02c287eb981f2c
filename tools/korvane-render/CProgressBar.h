#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace korvane::render
{

// A one-line progress bar on a terminal. It stays hidden for renders that finish quickly,
// redraws a few times a second, and clears its line when done. Disabled when the stream is
// not a terminal.
class CProgressBar
{
public:
    CProgressBar(std::FILE* stream, bool enabled);
    ~CProgressBar();

    void update(std::int64_t done, std::int64_t total);
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kShowAfter{500};
    static constexpr std::chrono::milliseconds kRedrawEvery{100};

    std::FILE* m_stream;
    bool m_enabled;
    bool m_shown = false;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastDraw{};
};

} // namespace korvane::render
