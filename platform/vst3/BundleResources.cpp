#include "platform/vst3/BundleResources.h"

#include <dlfcn.h>
#include <filesystem>

namespace Steinberg::Vst
{
namespace
{
// Written by the module's entry and exit on the host's UI thread, read there too.
void* g_moduleHandle = nullptr;
} // namespace

void* bundleModuleHandle()
{
    return g_moduleHandle;
}

void setBundleModuleHandle(void* handle)
{
    g_moduleHandle = handle;
}

std::string bundleResourcesFolder()
{
    // Whichever binary this function was linked into: the bundle's module, or a test program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&bundleResourcesFolder), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path module = std::filesystem::weakly_canonical(info.dli_fname, error);
    if (error)
        return {};
    return (module.parent_path().parent_path() / "Resources").string();
}

} // namespace Steinberg::Vst
