/*
 * Builds a keymap and a modifier state from the server's core keyboard and keeps both current from
 * the XKB events the connection delivers. The constructor returns early when a step fails, which
 * leaves m_state null and makes translate answer nothing. Key presses do not change the state
 * here; translate only reads it, so the XKB events have to reach handleEvent in the order they
 * arrive for the modifiers to be right.
 */
#include "platform/vstgui/x11/CX11Keyboard.h"

#include <xcb/xcb.h>
// xkb.h names a struct member "explicit"; clang warns of any macro named after a keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace VSTGUI::X11
{
namespace
{
struct VirtualKeyOfSym
{
    xkb_keysym_t sym;
    VirtualKey key;
};

// Keypad keys share the virtual key of their main counterpart. Shift+Tab commonly arrives as
// ISO_Left_Tab, so it becomes Tab with the shift modifier.
constexpr VirtualKeyOfSym kVirtualKeys[] = {
    {XKB_KEY_Return, VirtualKey::Enter},  {XKB_KEY_KP_Enter, VirtualKey::Enter},
    {XKB_KEY_Escape, VirtualKey::Escape}, {XKB_KEY_BackSpace, VirtualKey::Backspace},
    {XKB_KEY_Delete, VirtualKey::Delete}, {XKB_KEY_KP_Delete, VirtualKey::Delete},
    {XKB_KEY_Left, VirtualKey::Left},     {XKB_KEY_KP_Left, VirtualKey::Left},
    {XKB_KEY_Right, VirtualKey::Right},   {XKB_KEY_KP_Right, VirtualKey::Right},
    {XKB_KEY_Up, VirtualKey::Up},         {XKB_KEY_KP_Up, VirtualKey::Up},
    {XKB_KEY_Down, VirtualKey::Down},     {XKB_KEY_KP_Down, VirtualKey::Down},
    {XKB_KEY_Home, VirtualKey::Home},     {XKB_KEY_KP_Home, VirtualKey::Home},
    {XKB_KEY_End, VirtualKey::End},       {XKB_KEY_KP_End, VirtualKey::End},
    {XKB_KEY_Tab, VirtualKey::Tab},       {XKB_KEY_ISO_Left_Tab, VirtualKey::Tab},
};

constexpr uint16_t kSelectedEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
} // namespace

CX11Keyboard::CX11Keyboard(xcb_connection_t* connection) : m_connection(connection)
{
    // The server assigns the extension's event number at run time; m_firstEvent keeps it for
    // handleEvent to compare with.
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m_firstEvent, nullptr))
        return;
    m_deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (m_deviceId < 0 || m_context == nullptr)
        return;
    // The server tells us of modifier and layout changes, also those made while another
    // window had the keyboard.
    xcb_xkb_select_events(connection, static_cast<xcb_xkb_device_spec_t>(m_deviceId),
                          kSelectedEvents, 0, kSelectedEvents, 0, 0, nullptr);
    // Loaded after the events are selected, so a layout change in between is still reported and
    // not lost.
    loadKeymap();
}

CX11Keyboard::~CX11Keyboard()
{
    // The unref calls accept null, so a keyboard whose setup stopped halfway is released the same
    // way.
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

// Makes the new keymap and state completely before giving up the old pair, so a failed reload
// leaves the previous layout working. The state is read from the server, which carries over
// modifiers held at that moment.
void CX11Keyboard::loadKeymap()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, m_connection, m_deviceId,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state =
        keymap ? xkb_x11_state_new_from_device(keymap, m_connection, m_deviceId) : nullptr;
    if (state == nullptr)
    {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
}

bool CX11Keyboard::handleEvent(const xcb_generic_event_t& event)
{
    // The mask removes the bit that marks events sent by a client. Without a context there was no
    // successful setup, and m_firstEvent must not be compared.
    if (m_context == nullptr || (event.response_type & 0x7f) != m_firstEvent)
        return false;
    // Every XKB event shares the header: its kind and the device.
    const auto& any = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    // An XKB event of another device counts as handled, but must not touch this keyboard's state.
    if (any.deviceID != m_deviceId)
        return true;
    switch (any.xkbType)
    {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        loadKeymap();
        break;
    case XCB_XKB_STATE_NOTIFY:
        // The masks are the server's full current values and replace the old ones, so a missed
        // change does not add up to a lasting error.
        if (m_state)
            xkb_state_update_mask(m_state, any.baseMods, any.latchedMods, any.lockedMods,
                                  static_cast<xkb_layout_index_t>(any.baseGroup),
                                  static_cast<xkb_layout_index_t>(any.latchedGroup),
                                  any.lockedGroup);
        break;
    default:
        break;
    }
    return true;
}

std::optional<VstKeyCode> CX11Keyboard::translate(uint8_t keycode) const
{
    if (m_state == nullptr)
        return std::nullopt;
    uint8_t modifiers = 0;
    // Above zero, not just nonzero: the call returns a negative value when the keymap has no
    // modifier of that name.
    if (xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= kModifierShift;
    if (xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= kModifierControl;
    if (xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= kModifierAlt;

    // The table comes before the text, because keys such as Return and Tab also yield control
    // characters, which are refused below. With Num Lock on, a keypad key gives a digit's symbol
    // instead, misses the table and is typed as text.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_state, keycode);
    for (const auto& entry : kVirtualKeys)
    {
        if (entry.sym == sym)
            return VstKeyCode::fromVirtualKey(entry.key, modifiers);
    }
    // The character the layout types, with shift and level 3 applied; control characters are
    // no text.
    const uint32_t character = xkb_state_key_get_utf32(m_state, keycode);
    // A key without a character yields 0 and ends here as well.
    if (character < 0x20 || character == 0x7f)
        return std::nullopt;
    return VstKeyCode::fromCharacter(static_cast<char32_t>(character), modifiers);
}

} // namespace VSTGUI::X11
