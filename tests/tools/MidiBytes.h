#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds Standard MIDI File bytes for the tests, so each case shows the bytes it feeds.
namespace korvane::test::midi
{

using Bytes = std::vector<std::uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes be32(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

inline Bytes vlq(std::uint32_t v)
{
    Bytes out{std::uint8_t(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), std::uint8_t(0x80 | (v & 0x7F)));
    return out;
}

inline Bytes chunk(const std::string& id, const Bytes& body)
{
    return cat({Bytes(id.begin(), id.end()), be32(std::uint32_t(body.size())), body});
}

inline Bytes header(int format, int tracks, int division)
{
    return chunk("MThd", {0, std::uint8_t(format), std::uint8_t(tracks >> 8), std::uint8_t(tracks),
                          std::uint8_t(division >> 8), std::uint8_t(division)});
}

// A track chunk from event bytes; End of Track is appended.
inline Bytes track(const Bytes& events)
{
    return chunk("MTrk", cat({events, {0x00, 0xFF, 0x2F, 0x00}}));
}

inline Bytes tempo(std::uint32_t delta, std::uint32_t usPerQuarter)
{
    return cat({vlq(delta),
                {0xFF, 0x51, 0x03, std::uint8_t(usPerQuarter >> 16),
                 std::uint8_t(usPerQuarter >> 8), std::uint8_t(usPerQuarter)}});
}

inline Bytes noteOn(std::uint32_t delta, int pitch, int velocity, int channel = 0)
{
    return cat(
        {vlq(delta), {std::uint8_t(0x90 | channel), std::uint8_t(pitch), std::uint8_t(velocity)}});
}

inline Bytes noteOff(std::uint32_t delta, int pitch, int channel = 0)
{
    return cat({vlq(delta), {std::uint8_t(0x80 | channel), std::uint8_t(pitch), 0x40}});
}

// A format 0 file of one held note: ticks per quarter 480, tempo 120 unless given.
inline Bytes heldNote(int pitch, std::uint32_t ticks, std::uint32_t usPerQuarter = 500000)
{
    return cat({header(0, 1, 480), track(cat({tempo(0, usPerQuarter), noteOn(0, pitch, 100),
                                              noteOff(ticks, pitch)}))});
}

} // namespace korvane::test::midi
