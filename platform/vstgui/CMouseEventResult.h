#pragma once

// What a view did with a mouse event.
namespace VSTGUI
{

enum CMouseEventResult
{
    kMouseEventNotHandled,
    // The view took the press and receives the moves and the release that follow, wherever the
    // mouse goes.
    kMouseEventHandled,
    // The view took the press and needs nothing more of this gesture (a one-shot button).
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

} // namespace VSTGUI
