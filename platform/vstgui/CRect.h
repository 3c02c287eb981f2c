#pragma once

#include "platform/vstgui/CPoint.h"

#include <algorithm>
#include <cmath>

// A rectangle by its edges. Left and top are inside it, right and bottom just outside, so
// rectangles that share an edge do not overlap.
namespace VSTGUI
{

struct CRect
{
    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b)
    {
    }
    // From an origin and a size (the size's x is the width, its y the height).
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    constexpr CRect& setWidth(CCoord width)
    {
        right = left + width;
        return *this;
    }
    constexpr CRect& setHeight(CCoord height)
    {
        bottom = top + height;
        return *this;
    }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getTopRight() const { return {right, top}; }
    constexpr CPoint getBottomLeft() const { return {left, bottom}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getCenter() const
    {
        return {left + getWidth() / 2.0, top + getHeight() / 2.0};
    }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }

    constexpr CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    // Keeps the size, puts the top left corner at origin.
    constexpr CRect& moveTo(const CPoint& origin)
    {
        return offset(origin.x - left, origin.y - top);
    }
    // Moves every edge inwards by dx and dy (outwards when negative).
    constexpr CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }

    constexpr bool isEmpty() const { return !(right > left) || !(bottom > top); }
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& other) const
    {
        return !isEmpty() && !other.isEmpty() && other.left < right && left < other.right &&
               other.top < bottom && top < other.bottom;
    }
    // The part inside other as well; an empty rectangle at left/top when they do not meet.
    constexpr CRect& bound(const CRect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::max(left, std::min(right, other.right));
        bottom = std::max(top, std::min(bottom, other.bottom));
        return *this;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr CRect& unite(const CRect& other)
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return *this = other;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }
    // Swaps edges given in the wrong order.
    constexpr CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    // Outwards to whole points, so a redraw covers every pixel the rectangle touches.
    CRect& makeIntegral()
    {
        left = std::floor(left);
        top = std::floor(top);
        right = std::ceil(right);
        bottom = std::ceil(bottom);
        return *this;
    }

    constexpr bool operator==(const CRect& other) const = default;

    CCoord left = 0.0;
    CCoord top = 0.0;
    CCoord right = 0.0;
    CCoord bottom = 0.0;
};

} // namespace VSTGUI
