#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"

#include <string>
#include <vector>

// A choice among entries that steps in place instead of opening a pop-up: a click on the left
// half (the top half when vertical) goes to the previous entry, on the right (bottom) half to
// the next; the wheel steps too. It stops at the ends. The value is the entry's index: min 0,
// max the number of entries minus one. Shows the current entry between two arrows.
namespace VSTGUI
{

class COptionMenu final : public CControl
{
public:
    COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                CControlOrientation orientation = kHorizontal);

    void addEntry(std::string title);
    void removeAllEntries();
    int32_t getNbEntries() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry's text, empty for an index out of range.
    std::string getEntry(int32_t index) const;
    // The index of the current entry, -1 when there are none.
    int32_t getCurrentIndex() const;
    // Makes index current without telling the listener; out of range is clamped.
    void setCurrent(int32_t index);

    void setFont(const CFontDesc& font);
    void setColors(const CColor& back, const CColor& frame, const CColor& text);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

private:
    void updateRange();
    // Moves by steps entries, as one edit.
    void step(int32_t steps);
    void drawArrows(CDrawContext* context) const;

    CControlOrientation m_orientation;
    std::vector<std::string> m_entries;
    CFontDesc m_font{"Sans", 11};
    CColor m_back{30, 32, 38};
    CColor m_frame{110, 120, 140};
    CColor m_text{230, 232, 240};
};

} // namespace VSTGUI
