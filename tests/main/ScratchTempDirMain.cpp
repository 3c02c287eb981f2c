#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// CTest runs every test as a process of its own, several at once. Tests that write fixed names
// under the temporary folder would otherwise read each other's files: each process gets a fresh
// folder of its own, removed when its tests end.
int main(int argc, char** argv)
{
    std::string pattern = ::testing::TempDir() + "korvane-test-XXXXXX";
    const char* scratch = ::mkdtemp(pattern.data());
    if (scratch == nullptr)
    {
        std::perror("korvane tests: cannot make a temporary folder");
        return 1;
    }
    // Tests that drop to an ordinary user must still reach their folders inside.
    using std::filesystem::perms;
    std::filesystem::permissions(scratch, perms::owner_all | perms::group_read | perms::group_exec |
                                              perms::others_read | perms::others_exec);
    ::setenv("TEST_TMPDIR", scratch, 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
