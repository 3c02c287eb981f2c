/*
 * Renders one painter callback into two PNG files, at one and at two pixels per point. The painter
 * runs afresh for each file, so the larger one is drawn in full detail, not enlarged. Failures
 * surface as exceptions.
 */
#include "CArtImage.h"

#include <memory>
#include <stdexcept>

namespace korvane::art
{

CArtImage::CArtImage(std::string name, int widthPoints, int heightPoints, Painter painter)
    : m_name(std::move(name)), m_width(widthPoints), m_height(heightPoints),
      m_painter(std::move(painter))
{
    if (m_width <= 0 || m_height <= 0)
        throw std::runtime_error("image \"" + m_name + "\" has no size");
}

void CArtImage::write(const std::string& folder) const
{
    // A 40 x 20 image gives 40 x 20 pixels here and 80 x 40 in the @2x file.
    writeAt(folder + "/" + m_name + ".png", 1);
    writeAt(folder + "/" + m_name + "@2x.png", 2);
}

void CArtImage::writeAt(const std::string& path, int scale) const
{
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
    const Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width * scale, m_height * scale),
        &cairo_surface_destroy);
    // Cairo reports failure through a surface in an error state, not through null.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a surface for \"" + path + "\"");
    {
        const Context cr(cairo_create(surface.get()), &cairo_destroy);
        // Lets the painter work in points at both scales.
        cairo_scale(cr.get(), scale, scale);
        m_painter(cr.get());
        // A cairo context keeps its first error, so one check covers the whole painting.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot draw \"" + path +
                                     "\": " + cairo_status_to_string(cairo_status(cr.get())));
    }
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write \"" + path + "\"");
}

} // namespace korvane::art
