#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Headless drawing: an ARGB picture of a size in points at a scale factor (its pixels are
// the points times the scale, rounded up), with a drawing context on it. Starts transparent.
namespace VSTGUI
{
class CDrawContext;

class CImageSurface
{
public:
    CImageSurface(CCoord width, CCoord height, double scaleFactor = 1.0);
    ~CImageSurface();
    CImageSurface(const CImageSurface&) = delete;
    CImageSurface& operator=(const CImageSurface&) = delete;

    // The one drawing context on the picture, living as long as it.
    CDrawContext& context();

    CCoord getWidth() const { return m_width; }
    CCoord getHeight() const { return m_height; }
    double getScaleFactor() const { return m_scaleFactor; }
    int getPixelWidth() const;
    int getPixelHeight() const;

    // The colour at a pixel, not premultiplied; transparent black outside the picture.
    CColor pixel(int x, int y) const;
    // Every pixel to the colour, whatever the context's clip.
    void clear(const CColor& colour);
    bool writePNG(const std::string& path) const;

    cairo_surface_t* surface() const { return m_surface; }

private:
    CCoord m_width;
    CCoord m_height;
    double m_scaleFactor;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    std::unique_ptr<CDrawContext> m_context;
};

} // namespace VSTGUI
