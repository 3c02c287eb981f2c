// The module entry and exit functions, compiled into this test with hooks that record their
// calls, so nesting and failures are visible without loading a module.

#include "platform/vst3/entry/ModuleEntry.cpp" // NOLINT: the unit under test is that file

#include <gtest/gtest.h>

namespace
{

int g_initCalls = 0;
int g_deinitCalls = 0;
bool g_initSucceeds = true;

} // namespace

bool InitModule()
{
    ++g_initCalls;
    return g_initSucceeds;
}

bool DeinitModule()
{
    ++g_deinitCalls;
    return true;
}

namespace
{

class ModuleEntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_initCalls = 0;
        g_deinitCalls = 0;
        g_initSucceeds = true;
    }

    int m_handle = 0; // any address stands for the host's module handle
};

TEST_F(ModuleEntryTest, HooksRunOnFirstEntryAndLastExitOnly)
{
    ASSERT_TRUE(ModuleEntry(&m_handle));
    ASSERT_TRUE(ModuleEntry(&m_handle));
    EXPECT_EQ(g_initCalls, 1);

    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(g_deinitCalls, 0) << "the module is still entered once";
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(g_deinitCalls, 1);
}

TEST_F(ModuleEntryTest, ExitWithoutEntryIsRefused)
{
    EXPECT_FALSE(ModuleExit());
    EXPECT_EQ(g_deinitCalls, 0);

    // A refused exit does not unbalance the next entry and exit.
    ASSERT_TRUE(ModuleEntry(&m_handle));
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(g_deinitCalls, 1);
}

TEST_F(ModuleEntryTest, FailedInitLeavesTheModuleUnentered)
{
    g_initSucceeds = false;
    EXPECT_FALSE(ModuleEntry(&m_handle));
    EXPECT_FALSE(ModuleExit()) << "nothing was entered";
    EXPECT_EQ(g_deinitCalls, 0);

    // The host may try again, and the hook runs again.
    g_initSucceeds = true;
    ASSERT_TRUE(ModuleEntry(&m_handle));
    EXPECT_EQ(g_initCalls, 2);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(g_deinitCalls, 1);
}

} // namespace
