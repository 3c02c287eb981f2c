#pragma once

// queryInterface for host-side objects: they answer for their one interface and FUnknown, and
// live as long as their owner, not by reference count.

#include "pluginterfaces/base/funknown.h"

namespace korvane::vst3host
{

template <typename Interface>
Steinberg::tresult queryOwnInterface(Interface* self, const Steinberg::TUID iid, void** obj)
{
    if (!obj)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid))
    {
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace korvane::vst3host
