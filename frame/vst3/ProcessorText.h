#pragma once

// Text helpers shared by the processor's source files; not part of its interface.

#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>

namespace Deva2DEV3
{

// 8-bit descriptor text to the host's 16-bit text, character by character.
inline void toString128(const char* text, Steinberg::Vst::String128 out)
{
    std::size_t i = 0;
    for (; text && text[i] != '\0' && i < 127; ++i)
        out[i] = static_cast<Steinberg::char16>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

struct Text128
{
    explicit Text128(const char* text) { toString128(text, value); }
    Steinberg::Vst::String128 value;
};

} // namespace Deva2DEV3
