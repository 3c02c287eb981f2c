#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane::render
{

// One event of a track that the renderer can use, at its absolute tick. Sysex and the meta
// events other than tempo and time signature are skipped while reading.
struct MidiEvent
{
    enum class Kind : std::uint8_t
    {
        NoteOn,          // data1 pitch, data2 velocity (> 0)
        NoteOff,         // data1 pitch, data2 release velocity; also a note-on with velocity 0
        PolyPressure,    // data1 pitch, data2 pressure
        Controller,      // data1 controller number, data2 value
        ProgramChange,   // data1 program
        ChannelPressure, // data1 pressure
        PitchBend,       // value: 14 bits, 8192 is the centre
        Tempo,           // value: microseconds per quarter note
        TimeSignature,   // data1 numerator, data2 denominator as a power of two
    };

    std::uint64_t tick = 0;
    Kind kind = Kind::NoteOn;
    std::uint8_t channel = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t value = 0;
};

struct MidiFile
{
    int format = 0;
    // Ticks per quarter note, or, when smpteFramesPerSecond is set, ticks per frame.
    int ticksPerQuarter = 0;
    int smpteFramesPerSecond = 0; // 24, 25, 29 (29.97 drop frame) or 30; 0 for metrical time
    int ticksPerFrame = 0;
    std::vector<std::vector<MidiEvent>> tracks;
    std::uint64_t endTick = 0; // the latest tick any track reaches, End of Track included
};

// A strict reader for Standard MIDI Files, formats 0 and 1. Every length is checked against
// the bytes that are really there; a malformed file throws RenderError naming the problem and
// its byte offset, never reads out of bounds.
class CMidiFileReader
{
public:
    // Files larger than this are refused before reading: no musical file comes close.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    static MidiFile parse(std::span<const std::uint8_t> bytes);
    // Reads and parses a file; errors name the path.
    static MidiFile read(const std::string& path);
};

} // namespace korvane::render
