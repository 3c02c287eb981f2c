/*
 * Turns a typed character into UTF-8 bytes by range; virtual keys and values that are no Unicode
 * scalar give an empty string.
 */
#include "platform/vstgui/VstKeyCode.h"

namespace VSTGUI
{
namespace
{
constexpr char32_t kLastOneByte = 0x7F;
constexpr char32_t kLastTwoBytes = 0x7FF;
constexpr char32_t kLastThreeBytes = 0xFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// A continuation byte carrying six bits of c from bit shift on.
char continuation(char32_t c, int shift)
{
    return static_cast<char>(0x80 | ((c >> shift) & 0x3F));
}
} // namespace

std::string VstKeyCode::utf8() const
{
    const char32_t c = character;
    std::string out;
    if (virt != VirtualKey::None || c == 0 || c > kLastCodePoint ||
        (c >= kFirstSurrogate && c <= kLastSurrogate))
        return out;
    // The ranges are tested from the smallest up, which gives the shortest encoding. U+20AC falls
    // in the three-byte case: 0xE0 | 2 is 0xE2, then 0x80 | 0x02 is 0x82 and 0x80 | 0x2C is 0xAC.
    if (c <= kLastOneByte)
        out += static_cast<char>(c);
    else if (c <= kLastTwoBytes)
        out += {static_cast<char>(0xC0 | (c >> 6)), continuation(c, 0)};
    else if (c <= kLastThreeBytes)
        out += {static_cast<char>(0xE0 | (c >> 12)), continuation(c, 6), continuation(c, 0)};
    else
        out += {static_cast<char>(0xF0 | (c >> 18)), continuation(c, 12), continuation(c, 6),
                continuation(c, 0)};
    return out;
}

} // namespace VSTGUI
