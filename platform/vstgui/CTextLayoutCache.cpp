#include "platform/vstgui/CTextLayoutCache.h"

#include "platform/vstgui/CFontDesc.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <iterator>

namespace VSTGUI
{
namespace
{
PangoLayout* createLayout(PangoContext* pango, const CFontDesc& font, std::string_view text)
{
    PangoLayout* layout = pango_layout_new(pango);
    PangoFontDescription* description = font.createPangoFontDescription();
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Bytes that are not UTF-8 become U+FFFD instead of a warning from pango.
    const auto length = static_cast<gssize>(text.size());
    if (g_utf8_validate(text.data(), length, nullptr))
        pango_layout_set_text(layout, text.data(), static_cast<int>(length));
    else
    {
        gchar* valid = g_utf8_make_valid(text.data(), length);
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
    if (font.isUnderlined() || font.isStruckThrough())
    {
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.isUnderlined())
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.isStruckThrough())
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}
} // namespace

CTextLayoutCache::CTextLayoutCache() : m_pango(pango_font_map_create_context(fontMap()))
{
    // Unhinted metrics and unrounded glyph positions: a string is as wide in points at 2x as at
    // 1x, and twice as wide at twice the size.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(m_pango, FALSE);
}

CTextLayoutCache::~CTextLayoutCache()
{
    clear();
    g_object_unref(m_pango);
}

void CTextLayoutCache::clear()
{
    for (auto& [key, layout] : m_layouts)
        g_object_unref(layout);
    m_layouts.clear();
}

PangoLayout* CTextLayoutCache::layout(cairo_t* cairo, const CFontDesc& font, std::string_view text)
{
    // Updating pango's context always makes it lay every layout out again, so only a new
    // transformation (a translation does not count) is passed on.
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    const double linear[4] = {matrix.xx, matrix.yx, matrix.xy, matrix.yy};
    // By value: a zero of the other sign is the same transformation.
    if (!m_updated || !std::equal(std::begin(linear), std::end(linear), std::begin(m_linear)))
    {
        pango_cairo_update_context(cairo, m_pango);
        std::copy(std::begin(linear), std::end(linear), std::begin(m_linear));
        m_updated = true;
    }
    const double size = font.getSize();
    const int32_t style = font.getStyle();
    const size_t nameLength = font.getName().size();
    m_key.assign(reinterpret_cast<const char*>(&nameLength), sizeof nameLength);
    m_key.append(font.getName());
    m_key.append(reinterpret_cast<const char*>(&size), sizeof size);
    m_key.append(reinterpret_cast<const char*>(&style), sizeof style);
    m_key.append(text);
    if (const auto found = m_layouts.find(m_key); found != m_layouts.end())
        return found->second;
    if (m_layouts.size() >= kMaxLayouts)
        clear();
    PangoLayout* layout = createLayout(m_pango, font, text);
    m_layouts.emplace(m_key, layout);
    return layout;
}

} // namespace VSTGUI
