#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/UIAttributes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The reader of a UI description file (XML, read with Expat): named bitmaps, colours, fonts and
// control tags, and the templates as trees of view nodes whose attributes the view factory
// interprets. platform/vstgui/README.md describes the format and the rules it follows.
namespace VSTGUI
{

// A font as the description names it; the font class is built from it elsewhere.
struct UIFontEntry
{
    std::string family;
    double size = 12.0;
    bool bold = false;
    bool italic = false;

    bool operator==(const UIFontEntry& other) const = default;
};

// One element of a template: the template itself ("template") or a view in it ("view"), with
// all its attributes (a template's include its name) and its views in document order.
struct UINode
{
    std::string element;
    UIAttributes attributes;
    std::vector<UINode> children;
};

class UIDescription final
{
public:
    static constexpr std::string_view kRootElement = "vstgui-ui-description";
    // Elements nested deeper than this (the root element is level 1) make the input invalid.
    static constexpr int kMaxNestingDepth = 256;
    // Larger input is refused before it is parsed to the end.
    static constexpr std::size_t kMaxInputBytes = std::size_t{16} << 20;

    // Each replaces everything held before. On failure the description is left empty and
    // lastError() says why; on success lastError() is empty. parseFile reads a regular file
    // only, and never blocks: a FIFO or a device at path is refused.
    bool parseFile(const std::string& path);
    bool parseString(std::string_view xml);
    const std::string& lastError() const { return m_lastError; }

    void clear();
    bool empty() const;

    // A colour named in "colors", else any notation CColor::fromString accepts ("#RRGGBB",
    // "#RRGGBBAA", "red"...): a name defined in the file wins over a built-in one.
    bool lookupColor(std::string_view name, CColor& out) const;
    // A tag named in "control-tags", else the text itself when parseControlTag reads it;
    // -1 otherwise.
    int32_t lookupControlTag(std::string_view name) const;
    // The path as written in the file (resolving it is the bitmap loader's job).
    const std::string* lookupBitmapPath(std::string_view name) const;
    const UIFontEntry* lookupFont(std::string_view name) const;
    const UINode* getTemplate(std::string_view name) const;
    // In name order.
    std::vector<std::string> templateNames() const;
    // Extension point: the controller layer adds the control listener look-up by name here,
    // beside the other look-ups; the description itself knows no listeners.

    // A control tag's text: a non-negative decimal int32, or four printable ASCII characters
    // in single quotes ("'prst'") read as a big-endian 32-bit value.
    static bool parseControlTag(std::string_view text, int32_t& out);

private:
    // What one successful parse produced; names are unique, the last definition wins.
    struct Content
    {
        std::map<std::string, std::string, std::less<>> bitmapPaths;
        std::map<std::string, CColor, std::less<>> colors;
        std::map<std::string, UIFontEntry, std::less<>> fonts;
        std::map<std::string, int32_t, std::less<>> controlTags;
        std::map<std::string, UINode, std::less<>> templates;
    };
    // The Expat side, in UIDescription.cpp.
    class Reader;

    // Takes the reader's content, or its error (after source, the file's path) and nothing.
    bool finish(Reader& reader, std::string_view source);
    bool fail(std::string message);

    Content m_content;
    std::string m_lastError;
};

} // namespace VSTGUI
