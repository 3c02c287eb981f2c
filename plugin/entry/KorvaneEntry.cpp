// The module's exported factory, the VST 2.4 entry and the module hooks the entry points call.
#include "platform/vst2/Vst2Wrapper.h"
#include "platform/vst3/ModuleHooks.h"
#include "plugin/KorvaneFactory.h"

bool InitModule()
{
    return true;
}
bool DeinitModule()
{
    return true;
}

KORVANE_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using Steinberg::PluginFactory;
    if (PluginFactory* existing = PluginFactory::moduleInstance())
    {
        existing->addRef();
        return existing;
    }
    PluginFactory* factory = Deva2DEV3::createKorvaneFactory();
    PluginFactory::setModuleInstance(factory);
    return factory;
}

// A VST 2.4 host loads the same module and calls this once per instance, on its UI thread: the
// processor behind our VST 2 wrapper, made by the same factory. A host that does not answer the
// version request gets no plug-in.
KORVANE_EXPORT korvane::vst2::AEffect* VSTPluginMain(korvane::vst2::AudioMasterCallback audioMaster)
{
    using namespace korvane::vst2;
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    if (!InitModule())
        return nullptr;
    try
    {
        // The wrapper keeps its own reference to the factory.
        const Steinberg::IPtr<Steinberg::IPluginFactory> factory =
            Steinberg::owned(GetPluginFactory());
        Steinberg::TUID classId;
        Deva2DEV3::kProcessorClassId.toTUID(classId);
        Vst2Wrapper* wrapper =
            Vst2Wrapper::create(factory, classId, Deva2DEV3::kVst2UniqueId, audioMaster);
        return wrapper ? wrapper->effect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}
