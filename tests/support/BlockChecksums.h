#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Checksums of rendered blocks, kept as small text references: a test compares a render sample
// for sample against them without storing the audio itself.
namespace korvane::test
{

// FNV-1a (64 bit) over the bit patterns of the samples, each read as four bytes low byte
// first, so -0.0 and 0.0 or two NaNs with different payloads count as different.
uint64_t floatBitsHash(const float* samples, std::size_t count);

// One block of a stereo render.
struct BlockChecksum
{
    uint32_t frames = 0;
    uint64_t left = 0;
    uint64_t right = 0;

    bool operator==(const BlockChecksum&) const = default;
};

// One line per block, "frames left right" with the hashes in hex, under '#' comment lines.
// Both return an empty string on success, else what went wrong.
std::string readBlockChecksums(const std::string& path, std::vector<BlockChecksum>& blocks);
std::string writeBlockChecksums(const std::string& path, const std::string& comment,
                                const std::vector<BlockChecksum>& blocks);

} // namespace korvane::test
