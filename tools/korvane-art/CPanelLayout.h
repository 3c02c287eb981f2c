#pragma once

#include <string>
#include <vector>

namespace korvane::art
{

// What the panel background draws, read from the UI description so the layout lives in one
// place: views of template "Editor" that carry one of the attributes "art-header",
// "art-section", "art-group" or "art-well" get a header bar, a section box with its heading,
// a group box with its title, or a recessed display well behind them. The value of the
// attribute is the heading (empty for a well).
class CPanelLayout
{
public:
    enum class Kind
    {
        Header,
        Section,
        Group,
        Well,
    };

    struct Item
    {
        Kind kind;
        std::string title;
        double x, y, width, height; // points, in the template's coordinates
    };

    // Reads the file; throws std::runtime_error when it cannot, or when the template
    // "Editor" is missing or has no size.
    explicit CPanelLayout(const std::string& uidescPath);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // In document order, so enclosing boxes come before what they hold.
    const std::vector<Item>& items() const { return m_items; }

private:
    friend struct LayoutParser;

    int m_width = 0;
    int m_height = 0;
    std::vector<Item> m_items;
};

} // namespace korvane::art
