#pragma once

#include "platform/vstgui/CPoint.h"
#include "platform/vstgui/CRect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// The attributes of one element of a UI description: text values by name, iterated in name
// order. The typed readers parse strictly and leave their output untouched when they fail.
namespace VSTGUI
{

class UIAttributes final
{
public:
    using Map = std::map<std::string, std::string, std::less<>>;
    using const_iterator = Map::const_iterator;

    bool hasAttribute(std::string_view name) const;
    // Null when absent; valid until the attribute is set again, removed or the map destroyed.
    const std::string* getAttributeValue(std::string_view name) const;
    // Adds the attribute or replaces its value.
    void setAttribute(std::string_view name, std::string_view value);
    // False when there was no such attribute.
    bool removeAttribute(std::string_view name);

    bool getIntegerAttribute(std::string_view name, int32_t& out) const;
    bool getDoubleAttribute(std::string_view name, double& out) const;
    bool getBooleanAttribute(std::string_view name, bool& out) const;
    bool getPointAttribute(std::string_view name, CPoint& out) const;
    bool getRectAttribute(std::string_view name, CRect& out) const;

    // The text forms the readers accept, also used for the description's own entries. Nothing
    // around a single value, not even white space: a decimal int32 with an optional minus
    // sign; a finite decimal number (optional minus, fraction, exponent; never the locale's
    // decimal comma); exactly "true" or "false"; a point "x, y" and a rectangle
    // "left, top, right, bottom" as numbers separated by commas, with spaces or tabs allowed
    // around each number. Rectangle edges are taken as written, not normalized.
    static bool parseInteger(std::string_view text, int32_t& out);
    static bool parseDouble(std::string_view text, double& out);
    static bool parseBoolean(std::string_view text, bool& out);
    static bool parsePoint(std::string_view text, CPoint& out);
    static bool parseRect(std::string_view text, CRect& out);

    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }

    bool operator==(const UIAttributes& other) const = default;

private:
    Map m_values;
};

} // namespace VSTGUI
