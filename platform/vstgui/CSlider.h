#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

// A handle travelling along a track, horizontally (minimum at the left) or vertically (minimum
// at the bottom). A press on the handle grabs it where it was hit; a press beside it brings the
// handle's middle to the mouse. Then the handle follows the mouse; with shift held it moves a
// tenth as far.
namespace VSTGUI
{

class CSlider final : public CControl
{
public:
    CSlider(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
            CControlOrientation orientation = kHorizontal);

    CControlOrientation getOrientation() const { return m_orientation; }
    // Drawn for the handle, which takes its size. Without one the handle is a filled bar
    // kHandleLength long.
    void setHandleBitmap(const CBitmap& bitmap);
    void setColors(const CColor& track, const CColor& frame, const CColor& handle);
    // Where the handle lies now, in the parent's coordinates.
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    static constexpr CCoord kHandleLength = 12.0;

private:
    bool isVertical() const { return m_orientation == kVertical; }
    CPoint handleSize() const;
    // The distance the handle's leading edge travels over the range.
    CCoord travel() const;
    // The handle's position along the track (0 at the minimum end) and the mouse's.
    CCoord handlePosition() const;
    CCoord positionOf(const CPoint& where) const;
    // Moves the handle as the user does, telling the listener.
    void setHandlePosition(CCoord position);

    CControlOrientation m_orientation;
    CBitmap m_handle;
    CColor m_track{30, 32, 38};
    CColor m_frame{110, 120, 140};
    CColor m_handleColour{210, 212, 220};
    bool m_tracking = false;
    CCoord m_grab = 0.0; // the mouse's position minus the handle's
    CCoord m_lastPosition = 0.0;
};

} // namespace VSTGUI
