/*
 * Packs the input state into one small value whose bits are tested through masks. The double-click
 * bit lies outside both masks, so getButtonState and getModifierState drop it.
 */
#pragma once

#include <cstdint>

// The mouse buttons and modifier keys held during a mouse event, and whether it is the second
// press of a double click.
namespace VSTGUI
{

enum CButton : uint32_t
{
    kLButton = 1u << 0,
    kMButton = 1u << 1,
    kRButton = 1u << 2,
    kShift = 1u << 3,
    kControl = 1u << 4,
    kAlt = 1u << 5,
    kDoubleClick = 1u << 6,
};

class CButtonState
{
public:
    // Not explicit, so a CButton or an OR of several converts by itself. kLButton | kShift is 9:
    // its button state is 1 and its modifier state 8.
    constexpr CButtonState(uint32_t state = 0) : m_state(state) {}

    constexpr uint32_t getButtonState() const { return m_state & kButtonMask; }
    constexpr uint32_t getModifierState() const { return m_state & kModifierMask; }
    // Stays true when other buttons are held as well; compare getButtonState with kLButton to test
    // for it alone.
    constexpr bool isLeftButton() const { return (m_state & kLButton) != 0; }
    constexpr bool isMiddleButton() const { return (m_state & kMButton) != 0; }
    constexpr bool isRightButton() const { return (m_state & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (m_state & kDoubleClick) != 0; }
    constexpr bool isShift() const { return (m_state & kShift) != 0; }
    constexpr bool isControl() const { return (m_state & kControl) != 0; }
    constexpr bool isAlt() const { return (m_state & kAlt) != 0; }

    constexpr uint32_t operator&(uint32_t mask) const { return m_state & mask; }
    constexpr CButtonState operator|(uint32_t mask) const { return {m_state | mask}; }
    constexpr uint32_t raw() const { return m_state; }
    // Compares the whole state: a left press (1) differs from a left double click (65).
    constexpr bool operator==(const CButtonState& other) const = default;

private:
    static constexpr uint32_t kButtonMask = kLButton | kMButton | kRButton;
    static constexpr uint32_t kModifierMask = kShift | kControl | kAlt;

    uint32_t m_state;
};

} // namespace VSTGUI
