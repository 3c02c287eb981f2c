#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace korvane::test
{

// A host's 128-character text with more memory behind it, all marked: whatever a plug-in
// writes past the 128 characters shows in the guard instead of overwriting the stack.
class GuardedText
{
public:
    static constexpr std::size_t kTextSize = 128;
    // Longer than the longest fixed-point double text, so an overrun stays inside the array.
    static constexpr std::size_t kGuardSize = 512;
    static constexpr Steinberg::Vst::TChar kMark = u'#';

    GuardedText() { std::fill(std::begin(m_chars), std::end(m_chars), kMark); }

    Steinberg::Vst::TChar* text() { return m_chars; }
    bool guardIntact() const
    {
        return std::all_of(m_chars + kTextSize, std::end(m_chars),
                           [](Steinberg::Vst::TChar c) { return c == kMark; });
    }
    bool terminated() const
    {
        return std::find(m_chars, m_chars + kTextSize, 0) != m_chars + kTextSize;
    }
    // The text up to its terminator, or "<unterminated>".
    std::string ascii() const
    {
        if (!terminated())
            return "<unterminated>";
        std::string out;
        for (const Steinberg::Vst::TChar* c = m_chars; *c; ++c)
            out.push_back(static_cast<char>(*c));
        return out;
    }

private:
    Steinberg::Vst::TChar m_chars[kTextSize + kGuardSize];
};

} // namespace korvane::test
