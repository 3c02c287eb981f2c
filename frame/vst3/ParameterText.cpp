#include "frame/vst3/ParameterText.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>

namespace Steinberg::Vst::Deva2DEV3
{

namespace
{
// printf's default when the precision is negative.
constexpr int32 kDefaultPrecision = 6;
// More decimals than a 127-character text can show are never visible.
constexpr int32 kMaxPrecision = 127;
// Sign, the 309 integer digits of the largest double, point, decimals, terminator.
constexpr int kFixedBufferSize = 512;
// Longest number prefix we look at; longer digit runs are cut (no real entry is that long).
constexpr int kNumberBufferSize = 256;

bool isBlank(TChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isNumberChar(TChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
           c == u'-';
}
} // namespace

void formatFixed(double value, int32 precision, String128 text)
{
    if (precision < 0)
        precision = kDefaultPrecision;
    precision = std::min(precision, kMaxPrecision);
    char buffer[kFixedBufferSize];
    const auto result = std::to_chars(buffer, buffer + kFixedBufferSize - 1, value,
                                      std::chars_format::fixed, precision);
    if (result.ec != std::errc())
    {
        text[0] = 0;
        return;
    }
    *result.ptr = '\0';
    UString(text, str16BufferSize(String128)).fromAscii(buffer);
}

namespace
{
// Reads the number at the start of a text; false when there is none.
bool scanLeadingNumber(const TChar* text, double& value)
{
    const TChar* p = text;
    while (isBlank(*p))
        ++p;
    // from_chars takes a minus but not a plus.
    if (*p == u'+')
        ++p;

    char buffer[kNumberBufferSize];
    int length = 0;
    if (*p == u'-')
    {
        buffer[length++] = '-';
        ++p;
    }
    for (; *p && isNumberChar(*p) && length < kNumberBufferSize - 1; ++p)
        buffer[length++] = static_cast<char>(*p);

    double parsed = 0.0;
    const auto result = std::from_chars(buffer, buffer + length, parsed);
    if (result.ec == std::errc::invalid_argument)
        return false;
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small reads as 0, too large as the largest number, like the C conversion
        // without its infinity (a plain infinity would turn into a non-finite host value).
        const std::string_view number(buffer, static_cast<size_t>(result.ptr - buffer));
        const auto exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        const bool negative = length > 0 && buffer[0] == '-';
        const double huge = std::numeric_limits<double>::max();
        value = tiny ? 0.0 : (negative ? -huge : huge);
        return true;
    }
    value = parsed;
    return true;
}
} // namespace

bool parseLeadingNumber(const TChar* text, double& value)
{
    if (!text)
        return false;
    if (!scanLeadingNumber(text, value))
        value = 0.0;
    return true;
}

bool parseNumber(const TChar* text, double& value)
{
    return text && scanLeadingNumber(text, value);
}

bool parsePlainText(const Parameter& parameter, const TChar* text, ParamValue& valueNormalized)
{
    double plain = 0.0;
    if (!parseLeadingNumber(text, plain))
        return false;
    const ParamValue n = parameter.toNormalized(plain);
    valueNormalized = n > 0.0 ? std::min(n, 1.0) : 0.0;
    return true;
}

} // namespace Steinberg::Vst::Deva2DEV3
