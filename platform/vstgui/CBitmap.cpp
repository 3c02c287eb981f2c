#include "platform/vstgui/CBitmap.h"

#include "platform/vstgui/UIResourceFile.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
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

// Beyond any image an editor uses; the 2x panel background is well under 1 MiB.
constexpr std::size_t kMaxPngBytes = std::size_t{32} << 20;
// Decoded, an image takes 4 bytes a pixel, and a small file may declare a huge one: at most
// 256 MiB, and no side beyond what a cairo image surface holds.
constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 26;
constexpr std::uint32_t kMaxPngSide = 32767;

// Where cairo's PNG reader takes its bytes from.
struct PngBytes
{
    const std::string& bytes;
    std::size_t offset = 0;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto& source = *static_cast<PngBytes*>(closure);
    if (length > source.bytes.size() - source.offset)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source.bytes.data() + source.offset, length);
    source.offset += length;
    return CAIRO_STATUS_SUCCESS;
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// The size a PNG's header declares: the signature, then the IHDR chunk (length, type, width,
// height). False when the bytes do not start that way.
bool pngDimensions(const std::string& bytes, std::uint32_t& width, std::uint32_t& height)
{
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    constexpr std::size_t kTypeAt = 12;
    constexpr std::size_t kWidthAt = 16;
    constexpr std::size_t kHeightAt = 20;
    if (bytes.size() < kHeightAt + 4 || bytes.compare(0, kSignature.size(), kSignature) != 0 ||
        bytes.compare(kTypeAt, 4, "IHDR") != 0)
        return false;
    width = bigEndian32(bytes, kWidthAt);
    height = bigEndian32(bytes, kHeightAt);
    return true;
}

// The image in a PNG file, or null with the reason in error. The file is read whole first, so
// that nothing but a regular file is ever read (see readResourceFile).
cairo_surface_t* loadPng(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!readResourceFile(path, kMaxPngBytes, bytes, error))
        return nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!pngDimensions(bytes, width, height))
    {
        error = "file \"" + path + "\" is not a PNG image";
        return nullptr;
    }
    if (width > kMaxPngSide || height > kMaxPngSide ||
        std::uint64_t{width} * height > kMaxPngPixels)
    {
        error = "image \"" + path + "\" is too large: " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return nullptr;
    }
    PngBytes source{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&readPngBytes, &source);
    cairo_surface_t* image = usableImage(surface);
    if (image == nullptr)
        error = "file \"" + path +
                "\" is not a PNG image: " + cairo_status_to_string(cairo_surface_status(surface));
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

CBitmap::CBitmap(const std::string& path, std::string* error)
{
    std::string reason;
    m_image = loadPng(path, reason);
    if (error != nullptr)
        *error = std::move(reason);
    if (m_image == nullptr)
        return;
    // The 2x variant is optional: whatever is wrong with it, the 1x picture serves alone.
    std::string ignored;
    if (cairo_surface_t* image2x = loadPng(highResolutionPath(path), ignored))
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
