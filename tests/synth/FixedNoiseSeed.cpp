// The engine seeds its noise generators (white and pseudo noise, the random LFO shapes) from
// arc4random, once per thread. This program's own arc4random gives every thread the same
// sequence, so a render on a fresh thread (ScriptedRender) is the same on every run and the
// golden references can cover the noise sources. It only replaces the symbol in this program.
#include <cstdint>
#include <cstdlib>

extern "C" uint32_t arc4random() noexcept
{
    // splitmix64: a well-mixed stream from a plain counter.
    thread_local uint64_t counter = 0;
    uint64_t z = (counter += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
