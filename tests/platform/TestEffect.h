#pragma once

// A tiny effect on SingleComponentEffect, as small as a plug-in can be: stereo in, stereo out,
// one event input and one parameter. It counts live instances so tests can see leaks and
// early deletes through the reference counts.

#include "platform/vst3/SingleComponentEffect.h"

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace korvane::test
{

class TestEffect : public Steinberg::Vst::SingleComponentEffect
{
public:
    static constexpr Steinberg::Vst::ParamID kGainId = 7;

    TestEffect() { ++s_liveCount; }
    ~TestEffect() override { --s_liveCount; }

    static Steinberg::FUnknown* create(void* /*context*/)
    {
        return static_cast<Steinberg::Vst::IAudioProcessor*>(new TestEffect);
    }

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE
    {
        using namespace Steinberg::Vst;
        const Steinberg::tresult result = SingleComponentEffect::initialize(context);
        if (result != Steinberg::kResultOk)
            return result;
        addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
        addEventInput(STR16("Events"), 16);
        parameters.addParameter(STR16("Gain"), STR16("dB"), 0, 0.5, ParameterInfo::kCanAutomate,
                                kGainId);
        return Steinberg::kResultOk;
    }

    // What the plug-in itself sees of the host's calls.
    const Steinberg::Vst::ProcessSetup& storedSetup() const { return processSetup; }
    bool isBusActive(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                     Steinberg::int32 index)
    {
        Steinberg::Vst::Bus* bus = getBus(type, dir, index);
        return bus != nullptr && bus->isActive();
    }

    static inline int s_liveCount = 0;
};

} // namespace korvane::test
