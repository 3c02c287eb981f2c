#include "platform/vstgui/CFontDesc.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <utility>

namespace VSTGUI
{

CFontDesc::CFontDesc(std::string name, CCoord size, int32_t style)
    : m_name(std::move(name)), m_size(size), m_style(style)
{
}

PangoFontDescription* CFontDesc::createPangoFontDescription() const
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, m_name.c_str());
    // Absolute: the size is in user-space units of the cairo context, that is in points.
    const CCoord size = m_size > 0.0 ? m_size : 1.0;
    // Pango counts in 1/1024 of a unit, so 12 points become 12288; a zero, negative or NaN size
    // has become 1 by here.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

std::string CFontDesc::getResolvedFamily() const
{
    PangoFontMap* map = fontMap();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* wanted = createPangoFontDescription();
    std::string family;
    if (PangoFont* font = pango_font_map_load_font(map, context, wanted))
    {
        PangoFontDescription* used = pango_font_describe(font);
        if (const char* name = pango_font_description_get_family(used))
            family = name;
        pango_font_description_free(used);
        g_object_unref(font);
    }
    pango_font_description_free(wanted);
    g_object_unref(context);
    return family;
}

PangoFontMap* fontMap()
{
    // Once per process, before any map: pango's own start-up thread then finds fontconfig
    // running and makes nothing that this thread reads.
    static const bool fontconfigStarted = FcInit() == FcTrue;
    static_cast<void>(fontconfigStarted);
    return pango_cairo_font_map_get_default();
}

} // namespace VSTGUI
