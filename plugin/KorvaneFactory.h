#pragma once

#include "platform/vst3/PluginFactory.h"

#include "pluginterfaces/base/funknown.h"

namespace Deva2DEV3
{

// The processor's class id. Hosts store it in their projects: never change it.
extern const Steinberg::FUID kProcessorClassId;

// A new factory describing the one class ("Korvane" by "TALVERIN") with its creation function.
// The caller owns the returned reference.
Steinberg::PluginFactory* createKorvaneFactory();

} // namespace Deva2DEV3
