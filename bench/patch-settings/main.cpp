// korvane_patch_settings: prints the heavy benchmark patch as korvane-render --set arguments,
// one "Title=value" a line, so bench/frame-cost renders the patch the benchmarks use.
#include "bench/BenchPatches.h"

#include <charconv>
#include <cstdio>

int main()
{
    for (const auto& [id, value] : korvane::bench::kHeavyPatch)
    {
        const QuorControlRow* row = findQuorControlById(id);
        if (row == nullptr)
        {
            std::fprintf(stderr, "korvane_patch_settings: no control with id %d\n", id);
            return 1;
        }
        // The shortest text that reads back as the same double.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        std::printf("%s=%.*s\n", row->displayName, static_cast<int>(end - text), text);
    }
    return 0;
}
