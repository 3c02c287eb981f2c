/*
 * Builds the factory through which a host creates the plug-in: each createProcessor call makes a
 * new Processor and hands it makeKorvaneSynth as the way to get its synth.
 */
#include "plugin/KorvaneFactory.h"

#include "editor/CSynthViews.h"
#include "editor/EditorViewFactory.h"
#include "frame/vst3/Processor.h"
#include "synth/CQuorSynth.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace Deva2DEV3
{

CPlugIn* makeKorvaneSynth()
{
    // One views object, built on the first call, is shared by every synth made here, so no synth
    // may delete it.
    static CSynthViews views;
    auto* synth = new CQuorSynth;
    synth->setViews(&views);
    return synth;
}

namespace
{
// The factory's creation function: the processor hosting the synth.
Steinberg::FUnknown* createProcessor(void*)
{
    return static_cast<Steinberg::Vst::IAudioProcessor*>(new Processor(&makeKorvaneSynth));
}
} // namespace

const Steinberg::FUID kProcessorClassId(0x4B4F5256, 0x414E4531, 0x8F3A2C17, 0x5D9E0B64);

Steinberg::PluginFactory* createKorvaneFactory()
{
    using namespace Steinberg;
    const PFactoryInfo factoryInfo("TALVERIN", "", "", PFactoryInfo::kUnicode);
    auto* factory = new PluginFactory(factoryInfo);
    // Set for the whole class, before the factory can make a Processor.
    Processor::setViewFactory(&createEditorView);

    TUID cid;
    kProcessorClassId.toTUID(cid);
    const PClassInfo2 classInfo(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Korvane", 0,
                                "Instrument|Synth", "", "1.0.0.0", "VST 3.6.6");
    factory->registerClass(classInfo, &createProcessor);
    return factory;
}

} // namespace Deva2DEV3
