#pragma once

// The panel's colours, shared by every image so knobs, buttons and boxes match. The option
// menus and text displays of the view toolkit draw on #1e2026 with #6e788c frames; the
// panel is built around them.

namespace korvane::art
{

struct Rgba
{
    double r, g, b, a = 1.0;
};

constexpr Rgba rgb(int r, int g, int b, double a = 1.0)
{
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

namespace palette
{
inline constexpr Rgba kPanelTop = rgb(0x1a, 0x1d, 0x23);
inline constexpr Rgba kPanelBottom = rgb(0x11, 0x13, 0x17);
inline constexpr Rgba kHeader = rgb(0x0d, 0x0e, 0x11);
inline constexpr Rgba kSectionTop = rgb(0x25, 0x29, 0x31);
inline constexpr Rgba kSectionBottom = rgb(0x1e, 0x21, 0x28);
inline constexpr Rgba kSectionEdge = rgb(0x34, 0x3a, 0x46);
inline constexpr Rgba kSectionHighlight = rgb(0xff, 0xff, 0xff, 0.05);
inline constexpr Rgba kGroupFill = rgb(0x19, 0x1c, 0x22);
inline constexpr Rgba kGroupEdge = rgb(0x2d, 0x32, 0x3c);
inline constexpr Rgba kWell = rgb(0x08, 0x09, 0x0b);
inline constexpr Rgba kAccent = rgb(0xf2, 0xa5, 0x41);
inline constexpr Rgba kAccentDim = rgb(0xf2, 0xa5, 0x41, 0.35);
inline constexpr Rgba kHeading = rgb(0xf2, 0xa5, 0x41);
inline constexpr Rgba kSubHeading = rgb(0xc9, 0xce, 0xd8);
inline constexpr Rgba kMuted = rgb(0x7d, 0x85, 0x94);
inline constexpr Rgba kRule = rgb(0x33, 0x39, 0x44);
inline constexpr Rgba kKnobTrack = rgb(0x0c, 0x0d, 0x10);
inline constexpr Rgba kKnobBodyLight = rgb(0x4a, 0x50, 0x5c);
inline constexpr Rgba kKnobBodyDark = rgb(0x23, 0x26, 0x2d);
inline constexpr Rgba kKnobRim = rgb(0x08, 0x09, 0x0b);
inline constexpr Rgba kKnobPointer = rgb(0xf4, 0xf5, 0xf7);
inline constexpr Rgba kButtonTop = rgb(0x3b, 0x40, 0x4b);
inline constexpr Rgba kButtonBottom = rgb(0x2a, 0x2e, 0x36);
inline constexpr Rgba kButtonPressedTop = rgb(0x1a, 0x1c, 0x21);
inline constexpr Rgba kButtonPressedBottom = rgb(0x22, 0x25, 0x2b);
inline constexpr Rgba kButtonText = rgb(0xdc, 0xdf, 0xe6);
inline constexpr Rgba kLedOff = rgb(0x3a, 0x2c, 0x1a);
} // namespace palette

} // namespace korvane::art
