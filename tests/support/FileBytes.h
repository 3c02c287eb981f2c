#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvane::test
{

using Bytes = std::vector<unsigned char>;

// A whole file's bytes; empty when it cannot be read.
inline Bytes readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A whole file as text; empty when it cannot be read.
inline std::string readFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or replaces a file with these bytes.
inline void writeFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Record k of a bank file of N-byte records; all zeros where the file is too short.
template <std::size_t N>
std::array<unsigned char, N> recordInFile(const std::filesystem::path& path, int record)
{
    const Bytes bytes = readFileBytes(path);
    std::array<unsigned char, N> out{};
    const std::size_t start = static_cast<std::size_t>(record) * N;
    if (bytes.size() >= start + N)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), N, out.begin());
    return out;
}

} // namespace korvane::test
