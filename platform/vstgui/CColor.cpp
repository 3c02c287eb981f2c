/*
 * Converts colours to and from text. fromString tries the names first and then hex digits, writing
 * out only on success; toString produces the eight-digit form, which fromString accepts.
 */
#include "platform/vstgui/CColor.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

namespace VSTGUI
{
namespace
{
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Equal lengths let one index serve both views.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr std::array<std::pair<std::string_view, CColor>, 11> kNamedColours = {{
    {"black", kBlackCColor},
    {"white", kWhiteCColor},
    {"grey", kGreyCColor},
    {"gray", kGreyCColor},
    {"red", kRedCColor},
    {"green", kGreenCColor},
    {"blue", kBlueCColor},
    {"yellow", kYellowCColor},
    {"cyan", kCyanCColor},
    {"magenta", kMagentaCColor},
    {"transparent", kTransparentCColor},
}};
} // namespace

bool CColor::fromString(std::string_view text, CColor& out)
{
    for (const auto& [name, colour] : kNamedColours)
        if (equalsIgnoringCase(text, name))
        {
            out = colour;
            return true;
        }
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
        return false;
    // Alpha starts opaque for the six-digit form: "#FF8000" gives 255, 128, 0, 255.
    uint8_t channels[4] = {0, 0, 0, 255};
    // The length test above bounds k: 7 characters fill three channels and 9 fill four, so the
    // array is not overrun.
    for (std::size_t k = 0; 1 + 2 * k < text.size(); ++k)
    {
        const int high = hexDigit(text[1 + 2 * k]);
        const int low = hexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return false;
        channels[k] = static_cast<uint8_t>(high * 16 + low);
    }
    out = CColor(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

std::string CColor::toString() const
{
    // Room for '#', eight digits and the terminating zero.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", red, green, blue, alpha);
    return text;
}

} // namespace VSTGUI
