/*
 * Supplies default component and processor behaviour on top of the edit controller, so a plug-in
 * overrides just what it needs. Subclasses add buses through the helpers; the host's bus calls
 * then reach them through getBusList and getBus, which do the range checks in one place. The
 * accepted processing set-up is stored for the subclass to read. State, routing and the audio
 * callback report not implemented until overridden, while activation and processing switches are
 * accepted without effect.
 */
#include "platform/vst3/SingleComponentEffect.h"

namespace Steinberg::Vst
{

// Each list is tagged with its media type and direction, which must agree with what getBusList
// returns for that pair.
SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput)
{
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                               BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    // The false argument makes the list take over the reference from new without adding another,
    // so clearing the list releases the bus. The same holds in the other three add helpers.
    audioInputs.emplace_back(bus, false);
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                                                BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    audioOutputs.emplace_back(bus, false);
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                               int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs.emplace_back(bus, false);
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                                int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.emplace_back(bus, false);
    return bus;
}

tresult SingleComponentEffect::removeAudioBusses()
{
    // Pointers returned earlier by the audio add helpers must not be used after this, unless the
    // caller took a reference of its own.
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // The direction is compared with both values, so an unknown one gives null and does not fall
    // through to the outputs.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

Bus* SingleComponentEffect::getBus(MediaType type, BusDirection dir, int32 index)
{
    BusList* list = getBusList(type, dir);
    // The negative check comes before the cast to size_t below, which would turn -1 into a huge
    // index.
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return nullptr;
    return list->at(static_cast<size_t>(index));
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    // Adds no buses or parameters; a subclass calls this first and then adds its own.
    return EditController::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Undoes what a subclass set up in initialize, so initializing the same object again starts
    // with empty lists and does not add the buses twice.
    removeAudioBusses();
    removeEventBusses();
    parameters.removeAll();
    return EditController::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classId*/)
{
    // Component and controller are this one object: there is no separate controller class.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/)
{
    return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    // An unknown type or direction counts as having no buses, since this call has no result code
    // to report it with.
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info)
{
    Bus* bus = getBus(type, dir, index);
    if (bus == nullptr)
        return kInvalidArgument;
    // Type and direction are filled in here because they come from the list, not the bus; the bus
    // adds its name, channel count, bus type and flags. On a bad index the caller's structure is
    // left untouched.
    info = {};
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/,
                                                         RoutingInfo& /*outInfo*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
    Bus* bus = getBus(type, dir, index);
    if (bus == nullptr)
        return kInvalidArgument;
    // Just records the flag on the bus; the number and order of buses stay the same.
    bus->setActive(state);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream* /*state*/)
{
    // Refuses by default. The component and controller interfaces both reach this one method, so
    // an override serves the two alike.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs,
                                                             int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts)
{
    // A null array is accepted when its count is zero, as for an instrument without audio inputs.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // Both counts are checked before anything is written, so a mismatch changes no bus. With one
    // input and two outputs, a request for one and one returns kResultFalse and keeps the old
    // arrangements.
    if (numIns != static_cast<int32>(audioInputs.size()) ||
        numOuts != static_cast<int32>(audioOutputs.size()))
        return kResultFalse;

    // The cast relies on the audio lists holding nothing but AudioBus objects, as the add helpers
    // ensure. No arrangement is refused here; a subclass that supports just some layouts must
    // check them before calling this.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs[static_cast<size_t>(i)].get())
            ->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs[static_cast<size_t>(i)].get())
            ->setArrangement(outputs[i]);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr)
{
    // Casting a null result is harmless and stays null, so one check afterwards covers a bad
    // direction and a bad index.
    auto* bus = static_cast<AudioBus*>(getBus(kAudio, dir, index));
    if (bus == nullptr)
        return kResultFalse;
    arr = bus->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Must agree with the test in setupProcessing; a subclass that adds 64-bit processing has to
    // override both.
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    // A subclass that delays its signal overrides this so the host can compensate.
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData& /*data*/)
{
    // Produces no audio and leaves the output buffers untouched; a working plug-in overrides this.
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    // Tells the host that output ends with the input; effects that ring on, such as a reverb,
    // override it.
    return kNoTail;
}

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // An index equal to the count is already out of range: with three parameters, 0 to 2 pass.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kInvalidArgument;
    return EditController::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID tag,
                                                                ParamValue valueNormalized,
                                                                String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;
    return EditController::getParamStringByValue(tag, valueNormalized, string);
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID tag, TChar* string,
                                                                ParamValue& valueNormalized)
{
    if (string == nullptr)
        return kInvalidArgument;
    return EditController::getParamValueByString(tag, string, valueNormalized);
}

} // namespace Steinberg::Vst
