/*
 * Loads a plug-in binary with dlopen, runs its entry function and obtains its factory. A bundle
 * folder is first resolved to the binary inside it. The order is load, enter, get factory, and
 * close goes back the opposite way. Objects made by the factory run code from the module, so they
 * must be released before it is closed.
 */
#include "tools/korvane-render/CPluginModule.h"

#include "tools/korvane-render/RenderError.h"

#include <dlfcn.h>
#include <filesystem>

namespace korvane::render
{
namespace
{

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
using GetFactoryFunc = Steinberg::IPluginFactory* (*)();

// The bundle folder of the binary for this machine, as the VST 3 bundle layout names it.
#if defined(__x86_64__)
constexpr const char* kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitectureFolder = "i386-linux";
#else
constexpr const char* kArchitectureFolder = "unknown-linux";
#endif

// dlerror clears its message when read, so call this once, straight after the failing call.
std::string dlError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

} // namespace

std::string CPluginModule::binaryPathFor(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path that is no folder is returned as it stands, which lets a user name the binary
    // directly.
    if (!fs::is_directory(path, ec))
        return path;
    const fs::path bundle = fs::path(path).lexically_normal();
    // A trailing slash leaves the path without a file name, so the parent is used:
    // "out/Korvane.vst3/" gives the stem "Korvane" and the binary "Korvane.so".
    const std::string stem =
        (bundle.has_filename() ? bundle : bundle.parent_path()).stem().string();
    return (bundle / "Contents" / kArchitectureFolder / (stem + ".so")).string();
}

CPluginModule::CPluginModule(const std::string& path) : m_binaryPath(binaryPathFor(path))
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw RenderError("plug-in not found: '" + path +
                          "' (build it first, or name it with --plugin)");
    if (!std::filesystem::is_regular_file(m_binaryPath, ec))
        throw RenderError("'" + path + "' is not a VST 3 bundle for this machine: '" +
                          m_binaryPath + "' is missing");

    // RTLD_NOW makes unresolved symbols fail here, and RTLD_LOCAL keeps the module's symbols from
    // serving libraries loaded later.
    m_handle = dlopen(m_binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw RenderError("cannot load '" + m_binaryPath + "': " + dlError());

    auto entry = reinterpret_cast<ModuleEntryFunc>(dlsym(m_handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryFunc>(dlsym(m_handle, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        dlclose(m_handle);
        throw RenderError("'" + m_binaryPath +
                          "' is not a VST 3 module (no ModuleEntry or GetPluginFactory)");
    }
    // ModuleExit is not called when the entry fails, only the library is closed.
    if (!entry(m_handle))
    {
        dlclose(m_handle);
        throw RenderError("the module's ModuleEntry failed: '" + m_binaryPath + "'");
    }
    m_entered = true;

    // The caller owns the factory's first reference.
    m_factory = Steinberg::owned(getFactory());
    if (!m_factory)
    {
        // Here the entry has succeeded, so close also runs ModuleExit; the destructor will not run
        // after a throw.
        close();
        throw RenderError("the module returned no plug-in factory: '" + m_binaryPath + "'");
    }
}

CPluginModule::~CPluginModule()
{
    close();
}

void CPluginModule::close()
{
    // Releasing the factory calls code inside the module, so it must come before ModuleExit and
    // dlclose.
    m_factory = nullptr;
    if (m_handle == nullptr)
        return;
    if (m_entered)
    {
        if (auto exitFunc = reinterpret_cast<ModuleExitFunc>(dlsym(m_handle, "ModuleExit")))
            exitFunc();
        m_entered = false;
    }
    dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace korvane::render
