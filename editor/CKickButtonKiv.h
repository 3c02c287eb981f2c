#pragma once

#include "platform/vstgui/CKickButton.h"

// A kick button whose mode decides what the listener hears: the press, the release or both.
// Moves while pressed only show the button pressed or released; they tell nobody.
class CKickButtonKiv final : public VSTGUI::CKickButton
{
public:
    // Set by the custom view factory from the view's name.
    enum KickMode : int
    {
        kickOnPressAndRelease = 0,
        kickOnRelease = 1,
        kickOnPress = 2,
    };

    CKickButtonKiv(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                   const VSTGUI::CBitmap& strip, const VSTGUI::CPoint& backgroundOffset);
    ~CKickButtonKiv() override = default;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;

    int m_kickMode = kickOnPressAndRelease;

private:
    bool tellsOnPress() const { return m_kickMode != kickOnRelease; }
    bool tellsOnRelease() const { return m_kickMode != kickOnPress; }
    void showPressed(bool pressed);

    bool m_tracking = false;
};
