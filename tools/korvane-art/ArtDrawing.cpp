/*
 * Draws text, rounded shapes and gradients on the caller's cairo context, in its current user
 * units. roundedRect only adds a path, which a later call such as fillVertical paints. The source
 * set by setColour or fillVertical stays on the context, while drawText puts the previous one
 * back.
 */
#include "ArtDrawing.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace korvane::art
{

namespace
{
// The panel's texts use the family that the toolkit also resolves "Arial" to.
constexpr const char* kFamily = "Liberation Sans";
} // namespace

void setColour(cairo_t* cr, const Rgba& colour)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align,
                const TextStyle& style)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFamily);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in user units, so the font map's resolution does not scale it.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(
                                           static_cast<int>(style.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes);
    pango_layout_set_text(layout, text.c_str(), -1);

    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // The logical width counts advances and spaces, not just inked pixels, so alignment follows
    // the text's full extent.
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    // Centre the capitals: the baseline sits half a cap height below y.
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    // At size 10 the capitals are 7.16 high, so the baseline lands at y + 3.58. Pango draws from
    // the layout's top, hence the baseline offset is subtracted below.
    const double capHeight = style.size * 0.716;
    double left = x;
    if (align == Align::Centre)
        left = x - width / 2.0;
    else if (align == Align::Right)
        left = x - width;
    cairo_save(cr);
    setColour(cr, style.colour);
    cairo_move_to(cr, left, y + capHeight / 2.0 - baseline);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);

    pango_attr_list_unref(attributes);
    pango_font_description_free(font);
    g_object_unref(layout);
    return width;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // At most half the shorter side, or the arcs would overlap: 40 x 10 with radius 8 gets 5 and
    // round ends.
    const double r = std::min(radius, std::min(w, h) / 2.0);
    // Keeps a leftover current point from being joined to the first arc. Cairo adds the straight
    // sides between the arcs itself.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3.0 * M_PI / 2.0);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y, double h, const Rgba& top, const Rgba& bottom)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, gradient);
    // The fill consumes the path. The context holds its own reference to the gradient, so only the
    // local one is dropped next.
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

} // namespace korvane::art
