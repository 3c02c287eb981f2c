#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace korvane::art
{

// One image of the panel, drawn in points by a painter and written twice: "name.png" at one
// pixel per point and "name@2x.png" at two, so high-density screens get their own pixels.
class CArtImage
{
public:
    using Painter = std::function<void(cairo_t*)>;

    CArtImage(std::string name, int widthPoints, int heightPoints, Painter painter);

    // Writes both files into folder; throws std::runtime_error when cairo cannot.
    void write(const std::string& folder) const;

    const std::string& name() const { return m_name; }

private:
    void writeAt(const std::string& path, int scale) const;

    std::string m_name;
    int m_width;
    int m_height;
    Painter m_painter;
};

} // namespace korvane::art
