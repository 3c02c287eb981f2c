#pragma once

#include "pluginterfaces/base/funknown.h"

#include <new>

namespace Deva2DEV3
{

// Called in the handler of a host call's function-try-block: no exception may cross into the
// host, which cannot unwind through the plug-in boundary. A failed allocation reports
// kOutOfMemory, anything else kInternalError.
inline Steinberg::tresult hostCallFailure() noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return Steinberg::kOutOfMemory;
    }
    catch (...)
    {
        return Steinberg::kInternalError;
    }
}

} // namespace Deva2DEV3
