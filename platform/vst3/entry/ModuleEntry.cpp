// The module's entry and exit functions, called by a host right after loading the module and
// right before unloading it. A host (or several hosts in one process) may enter more than once;
// the hooks run on the first entry and the last exit only. Hosts call these on their UI thread.

#include "platform/vst3/BundleResources.h"
#include "platform/vst3/ModuleHooks.h"

#if __APPLE__
#include <CoreFoundation/CoreFoundation.h>
#endif

namespace
{

int g_entryCount = 0;
void* g_moduleHandle = nullptr;

bool enterModule(void* handle)
{
    if (++g_entryCount > 1)
        return true;
    g_moduleHandle = handle;
    Steinberg::Vst::setBundleModuleHandle(handle);
    if (!InitModule())
    {
        // A failed entry leaves the module as if never entered, so the host may try again.
        --g_entryCount;
        g_moduleHandle = nullptr;
        Steinberg::Vst::setBundleModuleHandle(nullptr);
        return false;
    }
    return true;
}

// Returns the handle the module was entered with on the last exit, so the caller can release it.
bool exitModule(void** releasedHandle)
{
    // An exit without a matching entry is the host's error: refuse it, run no hook.
    if (g_entryCount <= 0)
        return false;
    if (--g_entryCount > 0)
        return true;
    *releasedHandle = g_moduleHandle;
    g_moduleHandle = nullptr;
    Steinberg::Vst::setBundleModuleHandle(nullptr);
    return DeinitModule();
}

} // namespace

#if __APPLE__

KORVANE_EXPORT bool bundleEntry(CFBundleRef bundle)
{
    if (!enterModule(bundle))
        return false;
    // The first entry keeps a reference to the bundle until the last exit.
    if (g_entryCount == 1 && bundle != nullptr)
        CFRetain(bundle);
    return true;
}

KORVANE_EXPORT bool bundleExit()
{
    void* released = nullptr;
    const bool result = exitModule(&released);
    if (released != nullptr)
        CFRelease(static_cast<CFBundleRef>(released));
    return result;
}

#else

KORVANE_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    return enterModule(sharedLibraryHandle);
}

KORVANE_EXPORT bool ModuleExit()
{
    void* released = nullptr;
    return exitModule(&released);
}

#endif
