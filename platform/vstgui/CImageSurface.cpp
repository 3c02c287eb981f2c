/*
 * Backs a CDrawContext with an in-memory ARGB32 cairo image, so that what is drawn in points can
 * be read back as pixels or saved as a PNG. The constructor stacks surface, cairo context and
 * drawing context, and the destructor takes them down in reverse. Both ways of reading flush the
 * surface first, so they see finished drawing.
 */
#include "platform/vstgui/CImageSurface.h"

#include "platform/vstgui/CDrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VSTGUI
{
namespace
{
int pixelsFor(CCoord points, double scaleFactor)
{
    // A hair below the exact product still rounds down, so 10 points at 1.1 make 11 pixels.
    const double pixels = std::ceil(std::max(points, 0.0) * scaleFactor - 1e-9);
    return static_cast<int>(std::max(pixels, 0.0));
}

// Cairo stores colour multiplied by alpha; this divides it out, rounding to nearest: channel 64 at
// alpha 128 gives (16320 + 64) / 128 = 128. Alpha must not be 0, which pixel() rules out first.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha)
{
    return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}
} // namespace

CImageSurface::CImageSurface(CCoord width, CCoord height, double scaleFactor)
    : m_width(width), m_height(height), m_scaleFactor(scaleFactor > 0.0 ? scaleFactor : 1.0)
{
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsFor(width, m_scaleFactor),
                                           pixelsFor(height, m_scaleFactor));
    m_cairo = cairo_create(m_surface);
    m_context = std::make_unique<CDrawContext>(m_cairo, m_scaleFactor);
}

CImageSurface::~CImageSurface()
{
    // CDrawContext holds the cairo pointer without owning it, so it goes first.
    m_context.reset();
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

CDrawContext& CImageSurface::context()
{
    return *m_context;
}

int CImageSurface::getPixelWidth() const
{
    return cairo_image_surface_get_width(m_surface);
}

int CImageSurface::getPixelHeight() const
{
    return cairo_image_surface_get_height(m_surface);
}

CColor CImageSurface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= getPixelWidth() || y >= getPixelHeight())
        return CColor(0, 0, 0, 0);
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    if (data == nullptr)
        return CColor(0, 0, 0, 0);
    const unsigned char* row =
        data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_surface);
    // A pixel is one 32-bit word in native byte order, so the shifts work on either endianness.
    uint32_t argb;
    std::memcpy(&argb, row + 4 * static_cast<std::ptrdiff_t>(x), sizeof argb);
    const uint32_t alpha = argb >> 24;
    if (alpha == 0)
        return CColor(0, 0, 0, 0);
    return CColor(unpremultiply((argb >> 16) & 0xFF, alpha),
                  unpremultiply((argb >> 8) & 0xFF, alpha), unpremultiply(argb & 0xFF, alpha),
                  static_cast<uint8_t>(alpha));
}

void CImageSurface::clear(const CColor& colour)
{
    // A fresh cairo context has no clip or translation, so the whole surface is cleared whatever
    // state context() is in.
    cairo_t* cairo = cairo_create(m_surface);
    // SOURCE replaces pixels instead of blending, so a transparent colour erases.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cairo, colour.normRed(), colour.normGreen(), colour.normBlue(),
                          colour.normAlpha());
    cairo_paint(cairo);
    cairo_destroy(cairo);
}

bool CImageSurface::writePNG(const std::string& path) const
{
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VSTGUI
