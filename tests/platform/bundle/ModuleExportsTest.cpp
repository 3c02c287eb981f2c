// Loads the built plug-in module the way a Linux VST 3 host does and checks what the host can
// reach: the three VST 3 entry points, the VST 2.4 entry, and nothing else.

#include "support/FileBytes.h"
#include "support/RunTool.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace
{

using namespace Steinberg;

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = IPluginFactory* (*)();

const std::set<std::string> kEntryPoints = {"GetPluginFactory", "ModuleEntry", "ModuleExit",
                                            "VSTPluginMain"};

// Names of the defined dynamic symbols, as the dynamic linker offers them to a host.
std::set<std::string> exportedSymbols(const std::string& module)
{
    // The -D switch makes nm read the dynamic symbol table, the one dlsym searches, and
    // --defined-only drops the symbols the module merely imports.
    const korvane::test::ToolRun nm =
        korvane::test::runTool({KORVANE_NM, "-D", "--defined-only", module});
    EXPECT_EQ(nm.exitCode, 0) << nm.err;
    std::set<std::string> names;
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);)
    {
        // "<address> <type> <name>"
        std::istringstream fields(line);
        std::string address, type, name;
        // A line with fewer than three fields is skipped. From "0000000000001139 T ModuleEntry"
        // only "ModuleEntry" is kept, since addresses change with each build.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

class ModuleExportsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the module's undefined function references during the load, so a
        // missing one fails here and not at the first call. RTLD_LOCAL keeps its symbols out of
        // the lookup for libraries loaded later.
        m_handle = dlopen(KORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which is why TearDown checks the handle for null.
        ASSERT_NE(m_handle, nullptr) << dlerror();
        // Lookups that fail leave null pointers and are not asserted here, so
        // HostFindsEveryEntryPoint can report each one by itself. Tests that call through the
        // pointers must assert them first.
        m_entry = reinterpret_cast<EntryFunction>(dlsym(m_handle, "ModuleEntry"));
        m_exit = reinterpret_cast<ExitFunction>(dlsym(m_handle, "ModuleExit"));
        m_factory = reinterpret_cast<FactoryFunction>(dlsym(m_handle, "GetPluginFactory"));
    }

    void TearDown() override
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }

    void* m_handle = nullptr;
    EntryFunction m_entry = nullptr;
    ExitFunction m_exit = nullptr;
    FactoryFunction m_factory = nullptr;
};

TEST(ModuleBundleTest, ModuleSitsInTheLinuxBundleLayout)
{
    const std::filesystem::path module(KORVANE_MODULE_PATH);
    EXPECT_EQ(module.filename().string(), "Korvane.so");
    // Going up twice from Korvane.vst3/Contents/<architecture>/Korvane.so reaches Contents; the
    // name of the architecture directory itself is not checked.
    const std::filesystem::path contents = module.parent_path().parent_path();
    EXPECT_EQ(contents.filename().string(), "Contents");
    EXPECT_EQ(contents.parent_path().filename().string(), "Korvane.vst3");
    EXPECT_TRUE(std::filesystem::is_directory(contents / "Resources"));
}

TEST(ModuleBundleTest, ExportsExactlyTheEntryPoints)
{
    // Comparing whole sets fails on a missing entry point as well as on an extra symbol that leaks
    // out of the module.
    EXPECT_EQ(exportedSymbols(KORVANE_MODULE_PATH), kEntryPoints);
}

TEST_F(ModuleExportsTest, HostFindsEveryEntryPoint)
{
    EXPECT_NE(m_entry, nullptr);
    EXPECT_NE(m_exit, nullptr);
    EXPECT_NE(m_factory, nullptr);
    EXPECT_NE(dlsym(m_handle, "VSTPluginMain"), nullptr) << "the VST 2.4 entry";
    // macOS names have no business in a Linux module.
    EXPECT_EQ(dlsym(m_handle, "bundleEntry"), nullptr);
    EXPECT_EQ(dlsym(m_handle, "bundleExit"), nullptr);
}

TEST_F(ModuleExportsTest, EntryFactoryExitSequenceOfAHost)
{
    ASSERT_TRUE(m_entry && m_exit && m_factory);
    // The module is entered before the factory is asked for, and left only after the factory
    // references are released.
    ASSERT_TRUE(m_entry(m_handle));

    IPluginFactory* factory = m_factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_GE(factory->countClasses(), 1);
    // A second call hands out the same factory with its own reference.
    IPluginFactory* again = m_factory();
    EXPECT_EQ(again, factory);
    // Both calls returned the same pointer, but each added a reference, so two releases are needed
    // to balance them.
    again->release();
    factory->release();

    EXPECT_TRUE(m_exit());
}

// Hosts that scan by the bundle's description see what the module's factory says.
TEST_F(ModuleExportsTest, ModuleInfoDescribesTheFactorysClasses)
{
    ASSERT_TRUE(m_entry && m_exit && m_factory);
    const auto path = std::filesystem::path(KORVANE_MODULE_PATH).parent_path().parent_path() /
                      "Resources" / "moduleinfo.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    const std::string json = korvane::test::readFileText(path);

    ASSERT_TRUE(m_entry(m_handle));
    IPluginFactory* factory = m_factory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info;
    factory->getFactoryInfo(&info);
    // The JSON is searched as plain text, not parsed, so the match depends on the exact spacing
    // after the colon.
    EXPECT_NE(json.find("\"Vendor\": \"" + std::string(info.vendor) + "\""), std::string::npos);
    // Only class 0 is compared below, so a second class must fail here instead of going unchecked.
    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo classInfo;
    ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    // The class id prints as 32 hex digits and a terminator, which fits in 40 characters.
    char cid[40] = {};
    FUID::fromTUID(classInfo.cid).toString(cid);
    const struct
    {
        const char* what;
        std::string text;
    } expected[] = {
        {"class id", "\"CID\": \"" + std::string(cid) + "\""},
        {"class name", "\"Name\": \"" + std::string(classInfo.name) + "\""},
        {"category", "\"Category\": \"" + std::string(classInfo.category) + "\""},
        {"sub-categories", "\"Sub Categories\": [\"Instrument\", \"Synth\"]"},
    };
    // EXPECT, not ASSERT, lets one run report every entry that differs, and the factory is still
    // released afterwards.
    for (const auto& e : expected)
        EXPECT_NE(json.find(e.text), std::string::npos) << e.what << ": " << e.text << "\n" << json;
    factory->release();
    EXPECT_TRUE(m_exit());
}

TEST_F(ModuleExportsTest, NestedEntriesNeedMatchingExits)
{
    ASSERT_TRUE(m_entry && m_exit);
    ASSERT_TRUE(m_entry(m_handle));
    ASSERT_TRUE(m_entry(m_handle));
    // Two entries allow two successful exits; the third has no entry left to match and must return
    // false.
    EXPECT_TRUE(m_exit());
    EXPECT_TRUE(m_exit());
    EXPECT_FALSE(m_exit()) << "an exit without an entry must be refused";
}

} // namespace
