#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// An 8-bit RGBA colour, alpha 255 opaque.
namespace VSTGUI
{

struct CColor
{
    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a)
    {
    }

    // "#RRGGBB", "#RRGGBBAA" (hex digits in either case) or a colour name (black, white,
    // grey or gray, red, green, blue, yellow, cyan, magenta, transparent; any case). False,
    // and out untouched, for anything else.
    static bool fromString(std::string_view text, CColor& out);
    // "#RRGGBBAA".
    std::string toString() const;

    // Channels as 0..1, for drawing.
    constexpr double normRed() const { return red / 255.0; }
    constexpr double normGreen() const { return green / 255.0; }
    constexpr double normBlue() const { return blue / 255.0; }
    constexpr double normAlpha() const { return alpha / 255.0; }

    constexpr bool operator==(const CColor& other) const = default;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};

inline constexpr CColor kBlackCColor{0, 0, 0};
inline constexpr CColor kWhiteCColor{255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127};
inline constexpr CColor kRedCColor{255, 0, 0};
inline constexpr CColor kGreenCColor{0, 255, 0};
inline constexpr CColor kBlueCColor{0, 0, 255};
inline constexpr CColor kYellowCColor{255, 255, 0};
inline constexpr CColor kCyanCColor{0, 255, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255};
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};

} // namespace VSTGUI
