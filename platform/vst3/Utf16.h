#pragma once

#include <cstddef>
#include <string>

namespace Steinberg::Vst
{

// The host interfaces carry texts as UTF-16; the command line, the terminal and the editor
// use UTF-8.

// Reads at most maxUnits code units, stopping at a terminating zero.
std::string toUtf8(const char16_t* text, std::size_t maxUnits);
std::u16string toUtf16(const std::string& text);

} // namespace Steinberg::Vst
