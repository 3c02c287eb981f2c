// Fuzzes the Standard MIDI File reader, korvane-render's one outside input: parses the bytes
// from memory, then walks what it returns (every event, the tempo map, the performance the
// renderer would play) so that a read past a buffer or a broken invariant shows under ASan and
// UBSan. A malformed file must end in RenderError, never in anything else.

#include "tools/korvane-render/MidiFile.h"
#include "tools/korvane-render/Performance.h"
#include "tools/korvane-render/RenderError.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace
{

using namespace korvane::render;

// A broken invariant is a finding: stop the way a sanitizer does.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkEvent(const MidiEvent& e, std::uint64_t endTick)
{
    check(e.tick <= endTick);
    check(e.channel < 16);
    switch (e.kind)
    {
    case MidiEvent::Kind::NoteOn:
        check(e.data1 < 128 && e.data2 > 0 && e.data2 < 128);
        break;
    case MidiEvent::Kind::NoteOff:
    case MidiEvent::Kind::PolyPressure:
    case MidiEvent::Kind::Controller:
        check(e.data1 < 128 && e.data2 < 128);
        break;
    case MidiEvent::Kind::ProgramChange:
    case MidiEvent::Kind::ChannelPressure:
        check(e.data1 < 128);
        break;
    case MidiEvent::Kind::PitchBend:
        check(e.value < 16384 && e.value == ((std::uint32_t{e.data2} << 7) | e.data1));
        break;
    case MidiEvent::Kind::Tempo:
        check(e.value > 0 && e.value < (1u << 24));
        break;
    case MidiEvent::Kind::TimeSignature:
        check(e.data1 > 0 && e.data2 <= 7);
        break;
    default:
        check(false);
    }
}

void checkPosition(const MusicalPosition& p)
{
    check(std::isfinite(p.bpm) && p.bpm > 0.0);
    check(std::isfinite(p.quarters) && std::isfinite(p.barStartQuarters));
    check(p.barStartQuarters <= p.quarters + 1e-6 * (1.0 + std::fabs(p.quarters)));
    check(p.numerator > 0 && p.denominator > 0 && p.denominator <= 128);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MidiFile midi;
    try
    {
        midi = CMidiFileReader::parse(std::span<const std::uint8_t>(data, size));
    }
    catch (const RenderError&)
    {
        return 0; // a malformed file, refused as it should be
    }

    check(midi.format == 0 || midi.format == 1);
    check(!midi.tracks.empty());
    check(midi.format != 0 || midi.tracks.size() == 1);
    if (midi.smpteFramesPerSecond != 0)
        check(midi.ticksPerFrame > 0 && midi.ticksPerQuarter == 0);
    else
        check(midi.ticksPerQuarter > 0);

    // Every event, in each track's order: ticks never go back.
    for (const auto& track : midi.tracks)
    {
        std::uint64_t last = 0;
        for (const MidiEvent& e : track)
        {
            check(e.tick >= last);
            last = e.tick;
            checkEvent(e, midi.endTick);
        }
    }

    // The tempo map at every event: time runs forward and stays finite.
    const CTempoMap tempo = CTempoMap::fromMidiFile(midi, 120.0);
    for (const auto& track : midi.tracks)
    {
        double lastSeconds = 0.0;
        for (const MidiEvent& e : track)
        {
            const double seconds = tempo.secondsAtTick(e.tick);
            check(std::isfinite(seconds) && seconds >= 0.0);
            check(seconds >= lastSeconds - 1e-9 * lastSeconds);
            lastSeconds = seconds;
            checkPosition(tempo.positionAt(seconds));
        }
    }
    const double fileEnd = tempo.secondsAtTick(midi.endTick);
    check(std::isfinite(fileEnd));
    checkPosition(tempo.positionAt(fileEnd));

    // What the renderer would play.
    try
    {
        const Performance performance = performanceFromMidiFile(midi, 120.0);
        check(std::isfinite(performance.endSeconds) && performance.endSeconds >= 0.0);
        double last = 0.0;
        for (const PerformanceEvent& p : performance.events)
        {
            check(std::isfinite(p.seconds) && p.seconds >= last - 1e-9 * last);
            last = p.seconds;
            check(p.value >= 0.0 && p.value <= 1.0);
            check(p.channel >= 0 && p.channel < 16);
            check(p.number >= 0 && p.number <= PerformanceEvent::kPitchBend);
            check(p.kind == PerformanceEvent::Kind::Controller || p.number < 128);
            check(p.seconds <= fileEnd + 1e-9 * fileEnd);
        }
    }
    catch (const RenderError&)
    {
        // a file without notes
    }
    return 0;
}
