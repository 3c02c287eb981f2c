#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// Single-precision log2 and 2^x approximations of the volt-per-octave taper. The host-value
// conversion and the parameter class must use the same pair so that a value survives the
// round trip between them.

namespace Deva2DEV3
{

// Exponent bits plus a rational fit of the mantissa; finite for every input.
inline float fastLog2(float x)
{
    // The bits of a negative number or NaN would read as a large positive logarithm; they
    // read as the smallest normal float instead (about -126), like zero.
    if (!(x > 0.0f))
        x = std::numeric_limits<float>::min();
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float mantissa = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F000000u);
    const float y = static_cast<float>(bits) * 1.1920929e-7f;
    return y - 124.22552f - 1.4980303f * mantissa - 1.72588f / (0.35208872f + mantissa);
}

// Builds the float's bits directly from a rational fit of the fractional part.
inline float fastPow2(float p)
{
    // Below -126 the result would leave the normal range. Above 128 the bit pattern would
    // overflow the int conversion; 2^128 is already beyond float. NaN reads as the floor.
    constexpr float kMinExponent = -126.0f;
    constexpr float kMaxExponent = 128.0f;
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    float clipped = p > kMinExponent ? p : kMinExponent;
    if (clipped > kMaxExponent)
        clipped = kMaxExponent;
    const int whole = static_cast<int>(clipped);
    const float z = clipped - static_cast<float>(whole) + offset;
    const float scaled =
        8388608.0f * (clipped + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z);
    return std::bit_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(scaled)));
}

} // namespace Deva2DEV3
