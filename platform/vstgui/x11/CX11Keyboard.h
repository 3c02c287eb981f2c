#pragma once

#include <xcb/xcb.h>

#include "platform/vstgui/VstKeyCode.h"

#include <cstdint>
#include <optional>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The keyboard of an X connection through xkbcommon: the user's layout and the modifier state
// the server reports, so a key press becomes the character that layout types (or a virtual key).
namespace VSTGUI::X11
{

class CX11Keyboard
{
public:
    explicit CX11Keyboard(xcb_connection_t* connection);
    ~CX11Keyboard();
    CX11Keyboard(const CX11Keyboard&) = delete;
    CX11Keyboard& operator=(const CX11Keyboard&) = delete;

    // False when the server has no XKB: no key then types anything.
    bool isValid() const { return m_state != nullptr; }
    // Takes the XKB events (state and layout changes); false for any other event.
    bool handleEvent(const xcb_generic_event_t& event);
    // The key as the toolkit sees it; nothing for keys that are neither text nor a known
    // virtual key (a modifier alone, function keys).
    std::optional<VstKeyCode> translate(uint8_t keycode) const;

private:
    void loadKeymap();

    xcb_connection_t* m_connection;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    int32_t m_deviceId = -1;
    uint8_t m_firstEvent = 0;
};

} // namespace VSTGUI::X11
