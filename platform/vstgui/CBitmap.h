#pragma once

#include "platform/vstgui/CPoint.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

// A picture from a PNG file, with an optional variant at twice the resolution for
// high-density screens ("name@2x.png" beside "name.png"). Sizes are in points: the size of
// the 1x picture in pixels. A file that is missing or cannot be read gives an empty bitmap:
// isLoaded() false, size 0, and drawing it draws nothing.
//
// A strip of N frames stacked vertically is one bitmap; one frame is drawn by passing
// CDrawContext::drawBitmap the offset (0, frameIndex * frameHeight).
namespace VSTGUI
{

class CBitmap
{
public:
    CBitmap() = default;
    // Reads only regular files, never blocking on a FIFO or device in a file's place. When the
    // picture cannot be loaded, error (if given) says why; it is emptied otherwise.
    explicit CBitmap(const std::string& path, std::string* error = nullptr);
    // Shares the given image surfaces (each is referenced, not copied). A null or failed
    // surface, or one that is not an image surface, gives an empty bitmap; a 2x variant
    // whose size is not exactly twice the 1x size is left out.
    explicit CBitmap(cairo_surface_t* image, cairo_surface_t* image2x = nullptr);
    ~CBitmap();
    CBitmap(const CBitmap& other);
    CBitmap& operator=(const CBitmap& other);
    CBitmap(CBitmap&& other) noexcept;
    CBitmap& operator=(CBitmap&& other) noexcept;

    bool isLoaded() const { return m_image != nullptr; }
    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    bool hasHighResolution() const { return m_image2x != nullptr; }

    // The pictures, owned by the bitmap; null when absent.
    cairo_surface_t* getSurface() const { return m_image; }
    cairo_surface_t* getSurface2x() const { return m_image2x; }

    // Where the 2x variant of a file is looked for: "dir/name.png" gives "dir/name@2x.png".
    static std::string highResolutionPath(const std::string& path);

private:
    void reset();

    cairo_surface_t* m_image = nullptr;
    cairo_surface_t* m_image2x = nullptr;
};

} // namespace VSTGUI
