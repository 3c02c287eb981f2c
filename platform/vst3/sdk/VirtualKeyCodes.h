#pragma once

// The key codes and modifier bits a host passes to IPlugView::onKeyDown / onKeyUp for keys that
// type no character. The SDK copy on this machine lacks their header; the values are fixed by
// the interface. Only those the editor uses.

#include "pluginterfaces/base/ftypes.h"

namespace Steinberg
{
enum VirtualKeyCodes : int16
{
    KEY_BACK = 1,
    KEY_TAB = 2,
    KEY_RETURN = 4,
    KEY_ESCAPE = 6,
    KEY_END = 9,
    KEY_HOME = 10,
    KEY_LEFT = 11,
    KEY_UP = 12,
    KEY_RIGHT = 13,
    KEY_DOWN = 14,
    KEY_ENTER = 19,
    KEY_DELETE = 22,
};

enum KeyModifier : int16
{
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3,
};
} // namespace Steinberg
