/*
 * Keeps a short list of whole-point rectangles in which none contains another, though they may
 * overlap.
 */
#include "platform/vstgui/CInvalidRegion.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
// Shared edges count as inside, so a duplicate is found to be covered.
bool contains(const CRect& outer, const CRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
} // namespace

void CInvalidRegion::add(const CRect& rect)
{
    CRect whole = rect;
    whole.normalize().makeIntegral();
    if (whole.isEmpty())
        return;
    for (const CRect& existing : m_rects)
    {
        if (contains(existing, whole))
            return;
    }
    // Pieces the new rectangle swallows go first, which keeps them from counting towards the
    // limit.
    std::erase_if(m_rects, [&](const CRect& existing) { return contains(whole, existing); });
    m_rects.push_back(whole);
    // The ninth rectangle triggers the merge, leaving one.
    if (m_rects.size() > kMaxRects)
        m_rects.assign(1, getBounds());
}

CRect CInvalidRegion::getBounds() const
{
    CRect bounds;
    for (const CRect& r : m_rects)
        bounds.unite(r);
    return bounds;
}

bool CInvalidRegion::pointInside(const CPoint& point) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const CRect& r) { return r.pointInside(point); });
}

} // namespace VSTGUI
