// The module's exported factory and the module hooks the entry points call.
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
