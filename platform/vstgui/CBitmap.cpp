/*
 * Manages shared ownership of one or two cairo image surfaces. usableImage adds a reference,
 * release drops one, and copies of a bitmap share the same pixels. A 2x surface is kept only
 * beside a 1x surface of exactly half its size.
 */
#include "platform/vstgui/CBitmap.h"

#include <cairo.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace VSTGUI
{
namespace
{
// A new reference to an image surface that works, or null.
cairo_surface_t* usableImage(cairo_surface_t* surface)
{
    // Cairo reports failure through a non-null surface in an error state, so testing for null
    // alone is not enough.
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    return cairo_surface_reference(surface);
}

// The image in a PNG file, or null when there is no such file or it is no PNG.
cairo_surface_t* loadPng(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    cairo_surface_t* image = usableImage(surface);
    // Drops the reference from loading; a good image lives on through the one usableImage took,
    // and a failed surface goes away here.
    cairo_surface_destroy(surface);
    return image;
}

void release(cairo_surface_t*& surface)
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
    surface = nullptr;
}
} // namespace

CBitmap::CBitmap(const std::string& path)
{
    m_image = loadPng(path);
    if (m_image == nullptr)
        return;
    // Going through the other constructor applies its size check. The temporary takes its own
    // reference to m_image before the move assignment resets the old one, so the count goes 1, 2,
    // 1 and the picture survives.
    if (cairo_surface_t* image2x = loadPng(highResolutionPath(path)))
    {
        *this = CBitmap(m_image, image2x);
        cairo_surface_destroy(image2x);
    }
}

CBitmap::CBitmap(cairo_surface_t* image, cairo_surface_t* image2x)
{
    m_image = usableImage(image);
    if (m_image == nullptr)
        return;
    m_image2x = usableImage(image2x);
    // A 100x50 picture accepts only a 200x100 variant.
    if (m_image2x != nullptr &&
        (cairo_image_surface_get_width(m_image2x) != 2 * cairo_image_surface_get_width(m_image) ||
         cairo_image_surface_get_height(m_image2x) != 2 * cairo_image_surface_get_height(m_image)))
        release(m_image2x);
}

CBitmap::~CBitmap()
{
    reset();
}

CBitmap::CBitmap(const CBitmap& other)
    : m_image(other.m_image != nullptr ? cairo_surface_reference(other.m_image) : nullptr),
      m_image2x(other.m_image2x != nullptr ? cairo_surface_reference(other.m_image2x) : nullptr)
{
}

CBitmap& CBitmap::operator=(const CBitmap& other)
{
    if (this != &other)
    {
        // The new references are taken before the old ones are released.
        CBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CBitmap::CBitmap(CBitmap&& other) noexcept : m_image(other.m_image), m_image2x(other.m_image2x)
{
    // Without this the source's destructor would drop references that now belong here.
    other.m_image = nullptr;
    other.m_image2x = nullptr;
}

CBitmap& CBitmap::operator=(CBitmap&& other) noexcept
{
    if (this != &other)
    {
        reset();
        m_image = other.m_image;
        m_image2x = other.m_image2x;
        other.m_image = nullptr;
        other.m_image2x = nullptr;
    }
    return *this;
}

void CBitmap::reset()
{
    release(m_image);
    release(m_image2x);
}

CCoord CBitmap::getWidth() const
{
    return m_image != nullptr ? cairo_image_surface_get_width(m_image) : 0;
}

CCoord CBitmap::getHeight() const
{
    return m_image != nullptr ? cairo_image_surface_get_height(m_image) : 0;
}

std::string CBitmap::highResolutionPath(const std::string& path)
{
    const std::filesystem::path file(path);
    std::filesystem::path name = file.stem();
    name += "@2x";
    name += file.extension();
    return (file.parent_path() / name).string();
}

} // namespace VSTGUI
