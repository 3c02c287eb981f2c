#pragma once

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CMouseEventResult.h"
#include "platform/vstgui/CPoint.h"
#include "platform/vstgui/VstKeyCode.h"

#include <cstdint>
#include <string_view>

// Plays user input into a frame as its platform would, in frame coordinates, for tests and
// tools. Time moves on the frame's headless platform, if it has one, and on the shared headless
// scheduler.
namespace VSTGUI
{
class CFrame;

class CFrameDriver
{
public:
    explicit CFrameDriver(CFrame& frame) : m_frame(frame) {}

    CMouseEventResult mouseDown(CPoint where, CButtonState buttons = kLButton);
    CMouseEventResult mouseMove(CPoint where, CButtonState buttons = {});
    CMouseEventResult mouseUp(CPoint where, CButtonState buttons = kLButton);
    // The mouse leaves the window.
    void mouseExit();
    // Press and release at one point; the press's result.
    CMouseEventResult click(CPoint where, CButtonState buttons = kLButton);
    // Two clicks, the second press marked as a double click; the second press's result.
    CMouseEventResult doubleClick(CPoint where, CButtonState buttons = kLButton);
    // Press at from, steps moves evenly spaced ending at to, release at to. Fewer than one step
    // counts as one.
    void drag(CPoint from, CPoint to, int steps = 1, CButtonState buttons = kLButton);
    bool wheel(CPoint where, float distance, CButtonState buttons = {});

    // Each code point of utf8 pressed and released in turn; a malformed byte is skipped. The
    // number of presses a view took.
    int typeText(std::string_view utf8);
    // Clicks a text edit at field, deletes all its text from the end, types utf8 and presses
    // Enter, as a user replaces a field's text. False when the click gave no text edit the
    // focus.
    bool retype(CPoint field, std::string_view utf8);
    // Press and release; whether a view took the press.
    bool pressKey(VirtualKey key, uint8_t modifiers = 0);
    bool pressKey(const VstKeyCode& key);

    // Moves the headless clocks on by ms, firing the timers that fall due: the frame's first,
    // then the shared ones.
    void advanceTime(uint32_t ms);

private:
    CFrame& m_frame;
};

} // namespace VSTGUI
