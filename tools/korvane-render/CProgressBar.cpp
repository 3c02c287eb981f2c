/*
 * Paints a throttled progress line that overwrites itself in place; update draws it, and finish,
 * which the destructor also runs, wipes it only if it was drawn.
 */
#include "tools/korvane-render/CProgressBar.h"

#include <string>

namespace korvane::render
{

CProgressBar::CProgressBar(std::FILE* stream, bool enabled) : m_stream(stream), m_enabled(enabled)
{
}

CProgressBar::~CProgressBar()
{
    finish();
}

void CProgressBar::update(std::int64_t done, std::int64_t total)
{
    if (!m_enabled || total <= 0)
        return;
    const auto now = Clock::now();
    if (now - m_start < kShowAfter || now - m_lastDraw < kRedrawEvery)
        return;
    m_lastDraw = now;
    m_shown = true;

    constexpr int kWidth = 40;
    // done must stay within 0 to total, because kWidth - filled becomes a string length. For 300
    // of 1200 the fraction is 0.25: 10 '#', 30 '-' and 25%.
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
    std::fprintf(m_stream, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(fraction * 100));
    std::fflush(m_stream);
}

void CProgressBar::finish()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_shown = false;
}

} // namespace korvane::render
