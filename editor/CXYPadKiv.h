#pragma once

#include "platform/vstgui/CXYPad.h"

// An XY pad whose y axis points up for everything outside it: the listener reads, and
// setValue receives, the packed position (x, 1 - y), while the stored value keeps the drawn
// position (y down). As a joystick the handle stays inside a diamond through the pad's
// middles, drawn with its cross. The handle's diameter is the round-rect radius.
class CXYPadKiv final : public VSTGUI::CXYPad
{
public:
    explicit CXYPadKiv(const VSTGUI::CRect& size);
    ~CXYPadKiv() override = default;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    // From outside: (x, y up). Ignored for a joystick position outside the diamond.
    void setValue(float value) override;

    // Even-odd crossing test against the diamond, in pad coordinates (0..1, y down).
    bool insideDiamond(float x, float y) const;
    // The closed diamond, within the packing's resolution: what a host's value may hold.
    bool withinDiamond(float x, float y) const;

    bool m_dragging = false;
    bool m_isJoystick = false;
    // Corners in pad coordinates: left, top, right, bottom.
    float m_diamondX[4] = {0.0f, 0.5f, 1.0f, 0.5f};
    float m_diamondY[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    float m_lastInsideX = 0.0f;
    float m_lastInsideY = 0.0f;

private:
    VSTGUI::CCoord handleDiameter() const { return getRoundRectRadius(); }
    void drawDiamond(VSTGUI::CDrawContext* context);
};
