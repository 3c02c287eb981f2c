/*
 * Keeps a list of titles and uses the control's value as the index of the current one. Changes to
 * the list go through updateRange, which fits the value range to the number of entries. Clicks and
 * the wheel both end in step, which makes one complete edit per move, while setCurrent sets the
 * value without opening an edit. Drawing reads the index back through getCurrentIndex, which also
 * covers the empty list.
 */
#include "platform/vstgui/COptionMenu.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace
{
// The arrows' size and their distance from the edge.
constexpr CCoord kArrowSize = 4.0;
constexpr CCoord kArrowMargin = 4.0;
} // namespace

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
                         CControlOrientation orientation)
    : CControl(size, listener, tag),
      m_orientation(orientation == kVertical ? kVertical : kHorizontal)
{
    setDefaultValue(0.0f);
    // Without entries the range is the single value 0; addEntry widens it from there.
    setMax(0.0f);
}

void COptionMenu::addEntry(std::string title)
{
    m_entries.push_back(std::move(title));
    updateRange();
}

void COptionMenu::removeAllEntries()
{
    m_entries.clear();
    updateRange();
}

void COptionMenu::updateRange()
{
    // Three entries give a maximum of 2. For none the count minus one would be -1, below the
    // minimum, so it is held at 0.
    setMax(static_cast<float>(std::max<int32_t>(getNbEntries() - 1, 0)));
    invalid();
}

std::string COptionMenu::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return {};
    return m_entries[static_cast<size_t>(index)];
}

int32_t COptionMenu::getCurrentIndex() const
{
    // Must come before the clamp, whose upper bound would be -1 here, below its lower bound, which
    // std::clamp doesn't allow.
    if (m_entries.empty())
        return -1;
    // The value is a float, so it is rounded to the nearest entry: 1.6 selects index 2.
    return std::clamp(static_cast<int32_t>(std::lround(getValue())), 0, getNbEntries() - 1);
}

void COptionMenu::setCurrent(int32_t index)
{
    setValue(static_cast<float>(index));
}

void COptionMenu::setFont(const CFontDesc& font)
{
    m_font = font;
    invalid();
}

void COptionMenu::setColors(const CColor& back, const CColor& frame, const CColor& text)
{
    m_back = back;
    m_frame = frame;
    m_text = text;
    invalid();
}

void COptionMenu::step(int32_t steps)
{
    if (m_entries.empty())
        return;
    const int32_t current = getCurrentIndex();
    // With four entries, a step of 1 from index 3 is clamped back to 3 and ends below without an
    // edit.
    const int32_t target = std::clamp(current + steps, 0, getNbEntries() - 1);
    // At an end a step is no edit at all.
    if (target == current)
        return;
    beginEdit();
    changeValue(static_cast<float>(target));
    endEdit();
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CPoint centre = getViewSize().getCenter();
    // A click exactly on the centre line counts as next.
    const bool before = m_orientation == kVertical ? where.y < centre.y : where.x < centre.x;
    step(before ? -1 : 1);
    // The press is taken even when step changed nothing, at an end or with an empty list.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !(distance != 0.0f) || m_entries.empty())
        return false;
    // One call moves one entry however large the distance; only its sign matters. The event still
    // counts as handled at an end of the list.
    step(distance > 0.0f ? 1 : -1);
    return true;
}

void COptionMenu::drawArrows(CDrawContext* context) const
{
    const CRect& size = getViewSize();
    const CPoint centre = size.getCenter();
    std::vector<CPoint> previous, next;
    if (m_orientation == kVertical)
    {
        const CCoord top = size.top + kArrowMargin, bottom = size.bottom - kArrowMargin;
        // Each triangle lists the two corners of its base, then the tip. The tip lies on the
        // margin and points towards the view's edge.
        previous = {{centre.x - kArrowSize, top + kArrowSize},
                    {centre.x + kArrowSize, top + kArrowSize},
                    {centre.x, top}};
        next = {{centre.x - kArrowSize, bottom - kArrowSize},
                {centre.x + kArrowSize, bottom - kArrowSize},
                {centre.x, bottom}};
    }
    else
    {
        const CCoord left = size.left + kArrowMargin, right = size.right - kArrowMargin;
        previous = {{left + kArrowSize, centre.y - kArrowSize},
                    {left + kArrowSize, centre.y + kArrowSize},
                    {left, centre.y}};
        next = {{right - kArrowSize, centre.y - kArrowSize},
                {right - kArrowSize, centre.y + kArrowSize},
                {right, centre.y}};
    }
    context->setFillColor(m_frame);
    context->drawPolygon(previous, kDrawFilled);
    context->drawPolygon(next, kDrawFilled);
}

void COptionMenu::draw(CDrawContext* context)
{
    context->setFillColor(m_back);
    context->setFrameColor(m_frame);
    context->setLineWidth(1);
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    drawArrows(context);
    context->setFont(m_font);
    context->setFontColor(m_text);
    CRect text = getViewSize();
    // Horizontally the text clears the margin, the arrow and a second margin on both sides: 4 * 2
    // + 4 = 12 points. The vertical arrows sit above and below the text, so it keeps the full
    // width.
    text.inset(m_orientation == kVertical ? 0 : kArrowMargin * 2 + kArrowSize, 0);
    // With no entries the index is -1, for which getEntry returns an empty string, so only the
    // arrows and background show.
    context->drawString(getEntry(getCurrentIndex()), text, kCenterText);
}

} // namespace VSTGUI
