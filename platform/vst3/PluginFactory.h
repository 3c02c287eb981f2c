#pragma once

// The module's class factory: describes the vendor and the classes a module offers and creates
// their instances for the host. Class texts are registered in UTF-8 and offered to hosts in
// UTF-8 and UTF-16.

#include "pluginterfaces/base/ipluginbase.h"

#include <vector>

namespace Steinberg
{

class PluginFactory : public IPluginFactory3
{
public:
    // Creates one instance and returns it with one reference owned by the caller, or null.
    using CreateFunction = FUnknown* (*)(void* context);

    // Starts with one reference, owned by the creator.
    explicit PluginFactory(const PFactoryInfo& info);
    virtual ~PluginFactory();

    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Adds a class; false for a missing create function or an id already registered.
    bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);
    bool isRegistered(const TUID classId) const;

    // The module's one factory, for GetPluginFactory: null until set, borrowed (no reference is
    // added), and cleared by the factory's destructor so a host that released the factory gets
    // a fresh one next time. Host calls to GetPluginFactory come from its UI thread.
    static PluginFactory* moduleInstance();
    static void setModuleInstance(PluginFactory* factory);

    // IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    // Creates the class `cid` and hands out its interface `iid`; the caller owns that reference.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

    // IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

    // IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    PFactoryInfo m_factoryInfo;
    std::vector<ClassEntry> m_classes;
};

} // namespace Steinberg
