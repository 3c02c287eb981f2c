#pragma once

// A point in view coordinates: x to the right, y down, in points (not pixels).
namespace VSTGUI
{
using CCoord = double;

struct CPoint
{
    constexpr CPoint() = default;
    constexpr CPoint(CCoord px, CCoord py) : x(px), y(py) {}

    constexpr CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint& offset(const CPoint& delta) { return offset(delta.x, delta.y); }

    constexpr CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr bool operator==(const CPoint& other) const = default;

    CCoord x = 0.0;
    CCoord y = 0.0;
};

} // namespace VSTGUI
