#pragma once

#include "platform/vst3/PluginFactory.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

class CPlugIn;

namespace Deva2DEV3
{

// The processor's class id. Hosts store it in their projects: never change it.
extern const Steinberg::FUID kProcessorClassId;
// The VST 2 unique id, a four-character code VST 2 hosts store in their projects and match
// chunks and presets with: never change it either.
constexpr int32_t kVst2UniqueId = ('K' << 24) | ('r' << 16) | ('v' << 8) | 'n'; // 'Krvn'

// The synth the processor hosts, with the editor's views.
CPlugIn* makeKorvaneSynth();

// A new factory describing the one class ("Korvane" by "TALVERIN") with its creation function.
// The caller owns the returned reference.
Steinberg::PluginFactory* createKorvaneFactory();

} // namespace Deva2DEV3
