/*
 * Copies plug-in texts into fixed host buffers and bounds what is read back from the host. The
 * UTF-16 form of copyText converts first and leaves the cutting to the UTF-8 form.
 */
#include "platform/vst2/Vst2Text.h"

#include "platform/vst3/Utf16.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace korvane::vst2
{

namespace
{
bool isContinuation(char c)
{
    // UTF-8 continuation bytes have the bit pattern 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

void copyText(char* dest, std::size_t limit, std::string_view utf8)
{
    if (!dest)
        return;
    // With limit 4 and "abcé" (5 bytes), length starts at 4, the second byte of é, and steps back
    // to 3, so "abc" is kept.
    std::size_t length = std::min(utf8.size(), limit);
    // Cut before the lead byte of a character that does not fit whole.
    if (length < utf8.size())
        while (length > 0 && isContinuation(utf8[length]))
            --length;
    std::memcpy(dest, utf8.data(), length);
    dest[length] = '\0';
}

void copyText(char* dest, std::size_t limit, const char16_t* utf16, std::size_t maxUnits)
{
    if (!dest)
        return;
    if (!utf16)
    {
        dest[0] = '\0';
        return;
    }
    const std::string text = Steinberg::Vst::toUtf8(utf16, maxUnits);
    copyText(dest, limit, text);
}

std::string_view hostText(const char* text, std::size_t maxBytes)
{
    if (!text)
        return {};
    const void* end = std::memchr(text, '\0', maxBytes);
    return std::string_view(
        text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : maxBytes);
}

} // namespace korvane::vst2
