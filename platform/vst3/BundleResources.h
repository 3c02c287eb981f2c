#pragma once

#include <string>

namespace Steinberg::Vst
{

// The Resources folder of the bundle holding this module: the module sits in
// <name>.vst3/Contents/<arch>-linux/, its resources in <name>.vst3/Contents/Resources. Empty
// when the module's path cannot be found.
std::string bundleResourcesFolder();

// The handle the host entered the module with (ModuleEntry's argument; the bundle reference on
// macOS), for a plug-in's own editor; null outside a module or before the entry.
void* bundleModuleHandle();
void setBundleModuleHandle(void* handle);

} // namespace Steinberg::Vst
