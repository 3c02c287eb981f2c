/*
 * Converts text between UTF-16 and UTF-8 one code point at a time: each direction decodes a
 * character from its input, then passes it to the matching append helper for encoding. Malformed
 * input never stops a conversion; it becomes U+FFFD and decoding goes on behind it.
 */
#include "platform/vst3/Utf16.h"

#include <cstdint>

namespace Steinberg::Vst
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's high bits give the length and each later byte carries six bits: U+00E9 becomes
// C3 A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000)
        out += static_cast<char16_t>(c);
    else
    {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

} // namespace

std::string toUtf8(const char16_t* text, std::size_t maxUnits)
{
    std::string out;
    // Ends at a zero unit or after maxUnits, whichever comes first, so a full buffer needs no
    // terminator.
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        char32_t c = text[i];
        // The bound on i + 1 keeps the look-ahead inside the buffer. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200, which is U+1F600, and ++i consumes the second unit. A surrogate without
        // its partner takes the next branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = kReplacement;
        appendUtf8(out, c);
    }
    return out;
}

std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto b = static_cast<std::uint8_t>(text[i]);
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        // Covers a stray continuation byte and a sequence cut off by the end of the text; the
        // check keeps text[i + k] below in range.
        if (length == 0 || i + length > text.size())
        {
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k)
        {
            const auto cont = static_cast<std::uint8_t>(text[i + k]);
            valid = valid && (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        appendUtf16(out, valid && c <= 0x10FFFF ? c : kReplacement);
        // After a bad continuation byte just the lead is skipped, so C3 41 gives U+FFFD and then
        // A.
        i += valid ? length : 1;
    }
    return out;
}

} // namespace Steinberg::Vst
