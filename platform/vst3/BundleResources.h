#pragma once

#include <string>

namespace Steinberg::Vst
{

// The Resources folder of the bundle holding this module: the module sits in
// <name>.vst3/Contents/<arch>-linux/, its resources in <name>.vst3/Contents/Resources. Empty
// when the module's path cannot be found.
std::string bundleResourcesFolder();

} // namespace Steinberg::Vst
