#pragma once

#include <cstdint>

// What a control tells its owner: every change of its value, and the start and end of a gesture
// that may change it many times (so a host can record the gesture as one edit).
namespace VSTGUI
{
class CControl;

class IControlListener
{
public:
    virtual ~IControlListener() = default;

    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl* control) {}
    virtual void controlEndEdit(CControl* control) {}
};

} // namespace VSTGUI
