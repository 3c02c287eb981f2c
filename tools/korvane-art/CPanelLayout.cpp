/*
 * Reads a UI description with expat and collects the boxes that the panel background needs. The
 * constructor loads the whole file, then expat calls LayoutParser::start and end as elements open
 * and close. start waits for the template "Editor", takes its size and passes the views inside it
 * to openView, which adds items with absolute positions to the layout. The stack of origins
 * mirrors the open views, so each push in openView needs its pop in end.
 */
#include "CPanelLayout.h"

#include <expat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace korvane::art
{

namespace
{
constexpr const char* kTemplate = "Editor";

// expat passes names and values in turn, closed by a null pointer. A null result means absent,
// which differs from present but empty: a view with an empty "art-well" still gets its well.
const char* attribute(const XML_Char** attributes, const char* name)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

// "x, y"; absent or unreadable gives 0, 0 like the view factory.
std::pair<double, double> point(const XML_Char** attributes, const char* name)
{
    double x = 0.0, y = 0.0;
    // A text such as "12" sets x before the scan fails, so both values are reset.
    if (const char* text = attribute(attributes, name))
        if (std::sscanf(text, "%lf , %lf", &x, &y) != 2)
            x = y = 0.0;
    return {x, y};
}

constexpr std::array<std::pair<const char*, CPanelLayout::Kind>, 4> kArtAttributes{{
    {"art-header", CPanelLayout::Kind::Header},
    {"art-section", CPanelLayout::Kind::Section},
    {"art-group", CPanelLayout::Kind::Group},
    {"art-well", CPanelLayout::Kind::Well},
}};
} // namespace

// Walks the template's views, keeping the origin of each open view to place its children.
struct LayoutParser
{
    CPanelLayout& layout;
    int templateDepth = 0; // nesting inside the "Editor" template, 0 outside it
    bool sawTemplate = false;
    std::vector<std::pair<double, double>> origins;

    // Static because expat takes plain function pointers; data is the parser given to
    // XML_SetUserData.
    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<LayoutParser*>(data);
        if (self.templateDepth > 0)
        {
            // Elements of every name count here, not just views, so that end can tell when the
            // template itself closes.
            ++self.templateDepth;
            if (std::strcmp(name, "view") == 0)
                self.openView(attributes);
            return;
        }
        const char* templateName = attribute(attributes, "name");
        if (std::strcmp(name, "template") == 0 && templateName != nullptr &&
            std::strcmp(templateName, kTemplate) == 0)
        {
            self.templateDepth = 1;
            self.sawTemplate = true;
            const auto [w, h] = point(attributes, "size");
            self.layout.m_width = static_cast<int>(w);
            self.layout.m_height = static_cast<int>(h);
            // The base entry gives the template's direct views a parent at 0, 0.
            self.origins.assign(1, {0.0, 0.0});
        }
    }

    static void end(void* data, const XML_Char* name)
    {
        auto& self = *static_cast<LayoutParser*>(data);
        if (self.templateDepth == 0)
            return;
        --self.templateDepth;
        // The depth has already dropped, so closing the template leaves the base origin in place.
        // The name test matches the one in start; popping for other elements would shift later
        // views.
        if (self.templateDepth > 0 && std::strcmp(name, "view") == 0)
            self.origins.pop_back();
    }

    void openView(const XML_Char** attributes)
    {
        const auto [ox, oy] = point(attributes, "origin");
        const auto [w, h] = point(attributes, "size");
        const double x = origins.back().first + ox;
        const double y = origins.back().second + oy;
        // Pushed for views without an art attribute too, since their children are placed from it.
        // A view at 10, 20 inside one at 100, 50 lands at 110, 70.
        origins.emplace_back(x, y);
        for (const auto& [attributeName, kind] : kArtAttributes)
            if (const char* title = attribute(attributes, attributeName))
                layout.m_items.push_back({kind, title, x, y, w, h});
    }
};

CPanelLayout::CPanelLayout(const std::string& uidescPath)
{
    std::ifstream file(uidescPath, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open \"" + uidescPath + "\"");
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();

    LayoutParser parser{*this, 0, false, {}};
    XML_Parser xml = XML_ParserCreate(nullptr);
    XML_SetUserData(xml, &parser);
    XML_SetElementHandler(xml, &LayoutParser::start, &LayoutParser::end);
    // The final 1 marks the end of the input, so a document that is cut short fails here.
    const bool parsed =
        XML_Parse(xml, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    // The error code and the line belong to the parser, so both are fetched before it is freed,
    // and freeing comes before any of the throws below.
    const std::string error = parsed ? "" : XML_ErrorString(XML_GetErrorCode(xml));
    const auto line = XML_GetCurrentLineNumber(xml);
    XML_ParserFree(xml);
    if (!parsed)
        throw std::runtime_error(uidescPath + ":" + std::to_string(line) + ": " + error);
    if (!parser.sawTemplate)
        throw std::runtime_error(uidescPath + ": no template \"" + kTemplate + "\"");
    if (m_width <= 0 || m_height <= 0)
        throw std::runtime_error(uidescPath + ": template \"" + kTemplate + "\" has no size");
}

} // namespace korvane::art
