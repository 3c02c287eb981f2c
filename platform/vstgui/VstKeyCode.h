#pragma once

#include <cstdint>
#include <string>

// A key press: a character, or a virtual key for keys that type no character, with the
// modifiers held.
namespace VSTGUI
{

enum class VirtualKey : uint8_t
{
    None,
    Enter,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Tab,
    Up,
    Down,
};

enum KeyModifier : uint8_t
{
    kModifierShift = 1u << 0,
    kModifierControl = 1u << 1,
    kModifierAlt = 1u << 2,
};

struct VstKeyCode
{
    static VstKeyCode fromCharacter(char32_t codePoint, uint8_t modifiers = 0)
    {
        return {codePoint, VirtualKey::None, modifiers};
    }
    static VstKeyCode fromVirtualKey(VirtualKey key, uint8_t modifiers = 0)
    {
        return {0, key, modifiers};
    }

    bool isCharacter() const { return virt == VirtualKey::None && character != 0; }
    // The character as UTF-8; empty for virtual keys and for values that are no Unicode scalar
    // (surrogates, beyond U+10FFFF).
    std::string utf8() const;

    bool operator==(const VstKeyCode& other) const = default;

    char32_t character = 0;
    VirtualKey virt = VirtualKey::None;
    uint8_t modifier = 0;
};

} // namespace VSTGUI
