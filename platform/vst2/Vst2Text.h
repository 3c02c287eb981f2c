#pragma once

// Texts handed to a VST 2 host: the host's buffer holds `limit` characters and a terminating
// zero, and nothing is ever written beyond it. A text that does not fit is cut before the
// character that would overflow, never inside a UTF-8 sequence.

#include <cstddef>
#include <string_view>

namespace korvane::vst2
{

// Writes at most limit bytes of UTF-8 text and a zero into dest (limit + 1 bytes in all).
// A null dest is ignored.
void copyText(char* dest, std::size_t limit, std::string_view utf8);

// The same for UTF-16 text of at most maxUnits units, stopping at its terminator.
void copyText(char* dest, std::size_t limit, const char16_t* utf16, std::size_t maxUnits);

// The same for a UTF-16 text in a fixed array (the VST 3 interfaces' String128).
template <std::size_t N>
void copyText(char* dest, std::size_t limit, const char16_t (&utf16)[N])
{
    copyText(dest, limit, utf16, N);
}

// The UTF-8 text of a host's string in a buffer: at most maxBytes bytes, stopping at the first
// zero, so a string without a terminator is never read beyond its buffer.
std::string_view hostText(const char* text, std::size_t maxBytes);

} // namespace korvane::vst2
