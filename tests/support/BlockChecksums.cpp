/*
 * Hashes float samples and stores the per-block hashes as text that can be read back. The writer's
 * rows have the form the reader parses, and its "# " comment lines are the ones the reader skips.
 */
#include "support/BlockChecksums.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvane::test
{
namespace
{
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;
} // namespace

uint64_t floatBitsHash(const float* samples, std::size_t count)
{
    uint64_t hash = kFnvOffset;
    for (std::size_t i = 0; i < count; ++i)
    {
        uint32_t bits = 0;
        // Copies the bit pattern, as a cast between the pointer types would break the aliasing
        // rules.
        std::memcpy(&bits, &samples[i], sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xFFu;
            hash *= kFnvPrime;
        }
    }
    return hash;
}

std::string readBlockChecksums(const std::string& path, std::vector<BlockChecksum>& blocks)
{
    blocks.clear();
    std::ifstream in(path);
    if (!in)
        return "cannot read " + path;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (line.empty() || line[0] == '#')
            continue;
        BlockChecksum b;
        char extra = 0;
        // The last field catches trailing text: "512 1a 2b" converts three values, "512 1a 2b x"
        // four and is refused. Trailing blanks pass. Rows read before a bad line stay in blocks.
        if (std::sscanf(line.c_str(), "%" SCNu32 " %" SCNx64 " %" SCNx64 " %c", &b.frames, &b.left,
                        &b.right, &extra) != 3)
            return path + ":" + std::to_string(number) + ": not \"frames left right\": " + line;
        blocks.push_back(b);
    }
    return {};
}

std::string writeBlockChecksums(const std::string& path, const std::string& comment,
                                const std::vector<BlockChecksum>& blocks)
{
    std::error_code ignored;
    // An error here needs no report, because a missing folder makes the open below fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ostringstream text;
    std::istringstream commentLines(comment);
    for (std::string line; std::getline(commentLines, line);)
        text << "# " << line << '\n';
    char row[64];
    for (const BlockChecksum& b : blocks)
    {
        std::snprintf(row, sizeof row, "%" PRIu32 " %016" PRIx64 " %016" PRIx64 "\n", b.frames,
                      b.left, b.right);
        text << row;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text.str();
    // Closing flushes the buffer, so a late write error still reaches the check.
    out.close();
    return out ? std::string() : "cannot write " + path;
}

} // namespace korvane::test
