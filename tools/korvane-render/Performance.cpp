/*
 * Produces what the renderer plays, with times in seconds, from a parsed MIDI file or from a
 * built-in phrase. For a file the tempo map is built first, because each event's time is looked up
 * in it; then the tracks are merged, values scaled to 0..1 and unfinished notes closed. CTempoMap
 * keeps two sorted lists, tempo segments and meters, and finds the entry in force by binary
 * search. The segments must be complete before meters are placed, since a meter's position in
 * quarter notes is computed from them.
 */
#include "tools/korvane-render/Performance.h"

#include "tools/korvane-render/RenderError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace korvane::render
{
namespace
{

constexpr double kMicrosecondsPerMinute = 60.0e6;

} // namespace

// Both lists get an entry at the start because the lookups rely on neither being empty. bpm is a
// divisor and must be above zero.
CTempoMap::CTempoMap(double bpm)
{
    m_tempo.push_back({0, 0.0, 0.0, bpm});
    m_meters.push_back({0.0, 4, 4});
}

// Calls must come in rising tick order. Each segment stores its start in ticks, seconds and
// quarters, so lookups need not add up the earlier segments.
void CTempoMap::addTempo(std::uint64_t tick, double bpm)
{
    const TempoSegment& last = m_tempo.back();
    const double seconds = secondsAtTick(tick);
    // Quarters come from elapsed seconds, not ticks, so this also holds for SMPTE time. After 1 s
    // at 120 BPM the new segment starts at quarter 2.
    const double quarters = last.quarters + (seconds - last.seconds) * last.bpm / 60.0;
    // The start is the same, so replacing the tempo is enough. This is also how a tempo event at
    // tick 0 overrides the initial one.
    if (tick == last.tick)
        m_tempo.back().bpm = bpm; // a later event at the same tick wins
    else
        m_tempo.push_back({tick, seconds, quarters, bpm});
}

CTempoMap CTempoMap::fromMidiFile(const MidiFile& midi, double initialBpm)
{
    CTempoMap map;
    if (midi.smpteFramesPerSecond != 0)
    {
        // 29 stands for 29.97 drop-frame time.
        const double fps =
            midi.smpteFramesPerSecond == 29 ? 30000.0 / 1001.0 : double(midi.smpteFramesPerSecond);
        // 25 frames of 40 ticks give 1000 ticks per second. A value above zero is what switches
        // secondsAtTick() to SMPTE time.
        map.m_ticksPerSecond = fps * midi.ticksPerFrame;
    }
    else
    {
        map.m_ticksPerQuarter = midi.ticksPerQuarter;
    }
    // Must precede addTempo(), which reads the last segment.
    map.m_tempo.push_back({0, 0.0, 0.0, initialBpm});

    // Tempo and meter events may sit in any track; merge them in tick order.
    std::vector<MidiEvent> changes;
    for (const auto& track : midi.tracks)
        for (const MidiEvent& e : track)
            if (e.kind == MidiEvent::Kind::Tempo || e.kind == MidiEvent::Kind::TimeSignature)
                changes.push_back(e);
    // A stable sort keeps track order within a tick, so of two tempo events there the one from the
    // later track takes effect.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });

    // All tempo changes go in before the meter loop, which calls positionAt() and would otherwise
    // place meters by an incomplete map.
    for (const MidiEvent& e : changes)
        if (e.kind == MidiEvent::Kind::Tempo)
            map.addTempo(e.tick, kMicrosecondsPerMinute / e.value);

    map.m_meters.push_back({0.0, 4, 4});
    for (const MidiEvent& e : changes)
    {
        if (e.kind != MidiEvent::Kind::TimeSignature)
            continue;
        const double quarters = map.positionAt(map.secondsAtTick(e.tick)).quarters;
        const Meter meter{quarters, e.data1, 1 << e.data2};
        // A signature at the start replaces the default 4/4. Replacing rather than appending keeps
        // positions strictly rising, as the binary search needs.
        if (quarters <= map.m_meters.back().quarters)
            map.m_meters.back() = meter;
        else
            map.m_meters.push_back(meter);
    }
    return map;
}

double CTempoMap::secondsAtTick(std::uint64_t tick) const
{
    if (m_ticksPerSecond > 0.0)
        return static_cast<double>(tick) / m_ticksPerSecond;
    // Finds the first segment that starts after the tick; the one before it applies, so a tick on
    // a boundary uses the new tempo. The segment at tick 0 makes std::prev valid.
    auto it = std::upper_bound(m_tempo.begin(), m_tempo.end(), tick,
                               [](std::uint64_t t, const TempoSegment& s) { return t < s.tick; });
    const TempoSegment& s = *std::prev(it);
    // With 480 ticks per quarter at 120 BPM, tick 720 is 720 / 480 * 60 / 120 = 0.75 s.
    return s.seconds + static_cast<double>(tick - s.tick) / m_ticksPerQuarter * 60.0 / s.bpm;
}

MusicalPosition CTempoMap::positionAt(double seconds) const
{
    auto it = std::upper_bound(m_tempo.begin(), m_tempo.end(), seconds,
                               [](double t, const TempoSegment& s) { return t < s.seconds; });
    // A time before zero has no earlier segment, so the first one is extended backwards and the
    // position comes out negative.
    const TempoSegment& s = it == m_tempo.begin() ? m_tempo.front() : *std::prev(it);

    MusicalPosition p;
    p.bpm = s.bpm;
    p.quarters = s.quarters + (seconds - s.seconds) * s.bpm / 60.0;

    auto mt = std::upper_bound(m_meters.begin(), m_meters.end(), p.quarters,
                               [](double q, const Meter& m) { return q < m.quarters; });
    const Meter& m = mt == m_meters.begin() ? m_meters.front() : *std::prev(mt);
    p.numerator = m.numerator;
    p.denominator = m.denominator;
    // Length in quarter notes: 6/8 gives 6 * 4 / 8 = 3.
    const double barLength = m.numerator * 4.0 / m.denominator;
    // Bars are counted from where the meter begins, so a change starts a new bar. For 3/4 from
    // quarter 8, position 12.5 gives floor(4.5 / 3) = 1 and a bar start of 11.
    p.barStartQuarters = m.quarters + std::floor((p.quarters - m.quarters) / barLength) * barLength;
    return p;
}

Performance performanceFromMidiFile(const MidiFile& midi, double initialBpm)
{
    Performance performance;
    performance.tempo = CTempoMap::fromMidiFile(midi, initialBpm);
    const CTempoMap& tempo = performance.tempo;

    // Merge the tracks in tick order; events of one tick keep their track and file order.
    std::vector<MidiEvent> merged;
    for (const auto& track : midi.tracks)
        merged.insert(merged.end(), track.begin(), track.end());
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });

    using Kind = PerformanceEvent::Kind;
    // Entries are erased when their count reaches zero, so a non-empty map after the loop means
    // notes are still held.
    std::map<std::pair<int, int>, int> sounding; // (channel, pitch) -> note-ons not yet ended
    bool anyNote = false;
    for (const MidiEvent& e : merged)
    {
        PerformanceEvent p;
        p.seconds = tempo.secondsAtTick(e.tick);
        p.channel = e.channel;
        p.number = e.data1;
        switch (e.kind)
        {
        case MidiEvent::Kind::NoteOn:
            p.kind = Kind::NoteOn;
            p.value = e.data2 / 127.0;
            ++sounding[{e.channel, e.data1}];
            anyNote = true;
            break;
        case MidiEvent::Kind::NoteOff:
        {
            p.kind = Kind::NoteOff;
            p.value = e.data2 / 127.0;
            auto it = sounding.find({e.channel, e.data1});
            // A note-off without a matching note-on is still passed on, but it must not drive a
            // count below zero.
            if (it != sounding.end() && --it->second == 0)
                sounding.erase(it);
            // Only note-offs move the end; controllers after the last one do not lengthen the
            // performance.
            performance.endSeconds = std::max(performance.endSeconds, p.seconds);
            break;
        }
        case MidiEvent::Kind::PolyPressure:
            p.kind = Kind::PolyPressure;
            p.value = e.data2 / 127.0;
            break;
        case MidiEvent::Kind::Controller:
            p.kind = Kind::Controller;
            p.value = e.data2 / 127.0;
            break;
        case MidiEvent::Kind::ChannelPressure:
            p.kind = Kind::Controller;
            p.number = PerformanceEvent::kChannelPressure;
            p.value = e.data1 / 127.0;
            break;
        case MidiEvent::Kind::PitchBend:
            p.kind = Kind::Controller;
            p.number = PerformanceEvent::kPitchBend;
            // The full 14-bit range maps to 0..1, which puts the centre, 8192, at about 0.50003.
            p.value = e.value / 16383.0;
            break;
        default:
            continue; // program changes, tempo and meter: not events for the plug-in
        }
        performance.events.push_back(p);
    }
    if (!anyNote)
        throw RenderError("the MIDI file has no notes to play");

    // Notes left sounding end with the file.
    const double fileEnd = tempo.secondsAtTick(midi.endTick);
    // One note-off per open note-on: a pitch struck twice and not released gets two. No event lies
    // beyond the file's end, so appending keeps the list in time order.
    for (const auto& [note, count] : sounding)
        for (int i = 0; i < count; ++i)
            performance.events.push_back({fileEnd, Kind::NoteOff, note.first, note.second, 0.0});
    if (!sounding.empty())
        performance.endSeconds = std::max(performance.endSeconds, fileEnd);
    return performance;
}

Performance demoPhrase(double bpm)
{
    // A minor bass line on a sixteenth grid: pitch per step, 0 a rest; '~' in the slide row
    // ties a step into the next one, which a monophonic synth plays legato.
    static constexpr int kSteps[4][16] = {
        {45, 0, 57, 45, 48, 0, 52, 0, 45, 0, 55, 45, 52, 50, 48, 0},
        {45, 0, 57, 45, 48, 0, 52, 0, 53, 0, 52, 50, 48, 0, 47, 0},
        {41, 0, 53, 41, 45, 0, 48, 0, 43, 0, 55, 43, 47, 50, 55, 0},
        {45, 0, 57, 45, 60, 59, 57, 55, 52, 0, 0, 0, 0, 0, 0, 0},
    };
    static constexpr const char* kSlides[4] = {
        "................",
        "............~...",
        "..............~.",
        "....~~~.........",
    };
    // Accents: louder steps open the filter further through the velocity.
    static constexpr const char* kAccents[4] = {
        "x..x..x.x..x..x.",
        "x..x..x.x..x..x.",
        "x..x..x.x..x..x.",
        "x..xx...x.......",
    };
    // Four steps make a beat, so a row of 16 is one 4/4 bar.
    constexpr double kStepBeats = 0.25;
    constexpr double kGateBeats = 0.18; // a detached sixteenth
    constexpr double kLastNoteBeats = 3.0;

    Performance performance;
    performance.tempo = CTempoMap(bpm);
    const double secondsPerBeat = 60.0 / bpm;
    using Kind = PerformanceEvent::Kind;

    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 16; ++step)
        {
            const int pitch = kSteps[bar][step];
            if (pitch == 0)
                continue;
            // In beats from the start: bar 2, step 4 is 36 * 0.25 = 9, which is 4.5 s at 120 BPM.
            const double start = (bar * 16 + step) * kStepBeats;
            const bool last = bar == 3 && step == 8;
            const bool slide = kSlides[bar][step] == '~';
            // A slid note lasts 0.25 * 1.2 = 0.3 beats, so it overlaps a note on the next step by
            // 0.05 beats.
            const double length = last ? kLastNoteBeats : (slide ? kStepBeats * 1.2 : kGateBeats);
            const double velocity = kAccents[bar][step] == 'x' ? 0.95 : 0.7;
            performance.events.push_back(
                {start * secondsPerBeat, Kind::NoteOn, 0, pitch, velocity});
            performance.events.push_back(
                {(start + length) * secondsPerBeat, Kind::NoteOff, 0, pitch, 0.0});
        }
    // Overlaps put events out of order: in the last bar step 4 ends at beat 13.3, but step 5,
    // added after it, starts at 13.25.
    std::stable_sort(performance.events.begin(), performance.events.end(),
                     [](const PerformanceEvent& a, const PerformanceEvent& b)
                     { return a.seconds < b.seconds; });
    // The held last note starts at beat 14 and ends at 17, one beat past the four bars.
    performance.endSeconds = performance.events.back().seconds;

    // The patch: a snappy envelope, a resonant filter, some delay.
    performance.settings = {
        {0.0, "Osc Waveform2", "SQUARE"}, {0.0, "Attack", "3"},         {0.0, "Decay", "250"},
        {0.0, "Sustain", "0.5"},          {0.0, "Release", "250"},      {0.0, "Filter Q", "5"},
        {0.0, "wetlevel", "0.3"},         {0.0, "delayfeedback", "40"},
    };
    // The cutoff rises over three bars and falls back in the last one.
    constexpr double kLowFc = 25.0, kHighFc = 150.0;
    for (int step = 0; step < 64; ++step)
    {
        // Step 0 gives 25.0, step 24 gives 87.5, step 48 the peak of 150.0, and step 63 is back
        // down to 32.8.
        const double phase = step < 48 ? step / 48.0 : 1.0 - (step - 48) / 16.0;
        char value[32];
        std::snprintf(value, sizeof value, "%.1f", kLowFc + (kHighFc - kLowFc) * phase);
        // The sweep begins at time 0, like the patch settings before it, so appending keeps the
        // settings in time order.
        performance.settings.push_back({step * kStepBeats * secondsPerBeat, "Filter Fc", value});
    }
    return performance;
}

} // namespace korvane::render
