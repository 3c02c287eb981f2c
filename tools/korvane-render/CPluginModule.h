#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <string>

namespace korvane::render
{

// A VST 3 module opened as a Linux host opens one: dlopen the .so inside the bundle, call
// ModuleEntry with the handle, take the factory from GetPluginFactory; on destruction release
// the factory, call ModuleExit and dlclose.
class CPluginModule
{
public:
    // path: a .vst3 bundle folder or the shared object itself.
    explicit CPluginModule(const std::string& path);
    ~CPluginModule();
    CPluginModule(const CPluginModule&) = delete;
    CPluginModule& operator=(const CPluginModule&) = delete;

    Steinberg::IPluginFactory* factory() const { return m_factory.get(); }
    const std::string& binaryPath() const { return m_binaryPath; }

    // The shared object inside a bundle for this machine's architecture; a path that is not a
    // folder is returned as it is.
    static std::string binaryPathFor(const std::string& path);

private:
    void close();

    std::string m_binaryPath;
    void* m_handle = nullptr;
    bool m_entered = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> m_factory;
};

} // namespace korvane::render
