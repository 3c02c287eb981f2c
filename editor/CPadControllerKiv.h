#pragma once

#include "editor/PadController.h"

// The pad controller that Joystick_X<a>_Y<b> and TrackPad_X<a>_Y<b> names make; it behaves as
// PadController does and differs only in the names that create it.
class CPadControllerKiv final : public PadController
{
public:
    using PadController::PadController;
    OBJ_METHODS(CPadControllerKiv, PadController)
};
