#pragma once

#include "platform/vstgui/CRect.h"

#include <cstddef>
#include <vector>

// The area waiting for a redraw, as a few rectangles on whole points. Past kMaxRects the
// rectangles merge into their bounds: redrawing a little more beats tracking many pieces.
namespace VSTGUI
{

class CInvalidRegion
{
public:
    static constexpr size_t kMaxRects = 8;

    // Adds rect; an empty one or one already covered changes nothing.
    void add(const CRect& rect);
    void clear() { m_rects.clear(); }
    bool isEmpty() const { return m_rects.empty(); }
    const std::vector<CRect>& getRects() const { return m_rects; }
    // The smallest rectangle holding the whole region.
    CRect getBounds() const;
    // Whether the region covers point.
    bool pointInside(const CPoint& point) const;

private:
    std::vector<CRect> m_rects;
};

} // namespace VSTGUI
