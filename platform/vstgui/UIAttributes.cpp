/*
 * Keeps an element's attributes as text and converts them to numbers, booleans, points and
 * rectangles on request. Each typed getter looks its name up through getAttributeValue and hands
 * the text to the static parser of the same kind, so an absent attribute and a malformed one both
 * give false. The parsers write their output only once the whole text has been accepted, which
 * lets a caller preload a default and ignore the result.
 */
#include "platform/vstgui/UIAttributes.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace VSTGUI
{
namespace
{
std::string_view trimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank character exists here, so the second search succeeds too: " 12 " has first 1 and
    // last 2, giving length 2.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Exactly count numbers separated by commas, blanks allowed around each.
template <std::size_t count>
bool parseNumberList(std::string_view text, double (&values)[count])
{
    // Each pass wants a comma exactly when more numbers are due. With count 2, "1, 2" passes, "1"
    // fails in the first pass and "1,2,3" in the second. On failure values may be partly filled,
    // so callers pass a scratch array.
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t comma = text.find(',');
        const bool last = k + 1 == count;
        if (last != (comma == std::string_view::npos))
            return false;
        if (!UIAttributes::parseDouble(trimBlanks(text.substr(0, comma)), values[k]))
            return false;
        if (!last)
            text.remove_prefix(comma + 1);
    }
    return true;
}
} // namespace

bool UIAttributes::hasAttribute(std::string_view name) const
{
    return m_values.find(name) != m_values.end();
}

const std::string* UIAttributes::getAttributeValue(std::string_view name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

void UIAttributes::setAttribute(std::string_view name, std::string_view value)
{
    // The map's transparent comparator lets find take a string_view, so a key string is built only
    // for a new name.
    const auto it = m_values.find(name);
    if (it != m_values.end())
        it->second.assign(value);
    else
        m_values.emplace(std::string(name), std::string(value));
}

bool UIAttributes::removeAttribute(std::string_view name)
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

bool UIAttributes::getIntegerAttribute(std::string_view name, int32_t& out) const
{
    const std::string* value = getAttributeValue(name);
    return value && parseInteger(*value, out);
}

bool UIAttributes::getDoubleAttribute(std::string_view name, double& out) const
{
    const std::string* value = getAttributeValue(name);
    return value && parseDouble(*value, out);
}

bool UIAttributes::getBooleanAttribute(std::string_view name, bool& out) const
{
    const std::string* value = getAttributeValue(name);
    return value && parseBoolean(*value, out);
}

bool UIAttributes::getPointAttribute(std::string_view name, CPoint& out) const
{
    const std::string* value = getAttributeValue(name);
    return value && parsePoint(*value, out);
}

bool UIAttributes::getRectAttribute(std::string_view name, CRect& out) const
{
    const std::string* value = getAttributeValue(name);
    return value && parseRect(*value, out);
}

bool UIAttributes::parseInteger(std::string_view text, int32_t& out)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // Comparing next with end refuses trailing text: "12px" stops at the "p". A number outside
    // int32 sets error instead.
    if (error != std::errc() || next != end)
        return false;
    out = value;
    return true;
}

bool UIAttributes::parseDouble(std::string_view text, double& out)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so "0.5" reads the same under a decimal-comma locale.
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which the isfinite test refuses.
    if (error != std::errc() || next != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool UIAttributes::parseBoolean(std::string_view text, bool& out)
{
    if (text == "true")
        out = true;
    else if (text == "false")
        out = false;
    else
        return false;
    return true;
}

bool UIAttributes::parsePoint(std::string_view text, CPoint& out)
{
    double values[2];
    if (!parseNumberList(text, values))
        return false;
    out = CPoint(values[0], values[1]);
    return true;
}

bool UIAttributes::parseRect(std::string_view text, CRect& out)
{
    double values[4];
    if (!parseNumberList(text, values))
        return false;
    out = CRect(values[0], values[1], values[2], values[3]);
    return true;
}

} // namespace VSTGUI
