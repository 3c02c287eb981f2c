#pragma once

#include <string>
#include <vector>

namespace korvane::test
{

// How a program's run ended and what it printed.
struct ToolRun
{
    int exitCode = -1; // 128 + the signal that ended it; -1 when it did not start
    std::string out;
    std::string err;
};

// Runs the program at command[0] (looked up on PATH when it names no folder) with the rest as
// its arguments and waits for it to end. Its output streams go to temporary files, read back
// into the result and removed.
ToolRun runTool(const std::vector<std::string>& command);

} // namespace korvane::test
