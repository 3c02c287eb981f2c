/*
 * Checks how parsed MIDI becomes a Performance, a time-ordered list of events in seconds with a
 * tempo map that answers positionAt(). Most tests write bytes, run them through the reader and the
 * conversion with fromBytes(), and compare times worked out by hand from ticks and tempo. The
 * reader is therefore part of what is tested, and a fault in it shows up here too. The demo phrase
 * tests skip the bytes and check a built-in performance for the same properties: order, balanced
 * notes and scaling with tempo.
 */
#include "tools/korvane-render/Performance.h"
#include "tools/MidiBytes.h"
#include "tools/korvane-render/RenderError.h"

#include <gtest/gtest.h>

#include <map>

using namespace korvane::render;
using namespace korvane::test::midi;
using Kind = PerformanceEvent::Kind;

namespace
{

// The initial tempo matters up to the first tempo event in the file; tests that give neither run
// at 120 BPM, where a quarter lasts 0.5 s.
Performance fromBytes(const Bytes& bytes, double initialBpm = 120.0)
{
    return performanceFromMidiFile(CMidiFileReader::parse(bytes), initialBpm);
}

// Returns a reference into the performance, so the performance must be a named object that
// outlives it. A missing event throws, which fails the calling test instead of reading past the
// list.
const PerformanceEvent& firstOf(const Performance& p, Kind kind)
{
    for (const auto& e : p.events)
        if (e.kind == kind)
            return e;
    throw std::runtime_error("no such event");
}

} // namespace

TEST(PerformanceTest, TicksBecomeSecondsThroughTempoChanges)
{
    // 120 BPM for two beats (1 s), then 60 BPM: a note two beats later starts at 3 s. The
    // tempo lives in its own track, as in a format 1 file.
    const Bytes file = cat({header(1, 2, 480), track(cat({tempo(0, 500000), tempo(960, 1000000)})),
                            track(cat({noteOn(1920, 57, 100), noteOff(480, 57)}))});
    const Performance p = fromBytes(file);
    // At 480 ticks per quarter, the first 960 ticks take 2 x 0.5 s and the next 960 take 2 x 1 s,
    // which makes 3 s. The release 480 ticks later adds one slow quarter, so the end is 4 s.
    EXPECT_DOUBLE_EQ(firstOf(p, Kind::NoteOn).seconds, 3.0);
    EXPECT_DOUBLE_EQ(p.endSeconds, 4.0);
    // The way back from seconds to quarters has to cross the same tempo change: two quarters in
    // the first second and two in the next two seconds.
    const MusicalPosition at = p.tempo.positionAt(3.0);
    EXPECT_DOUBLE_EQ(at.bpm, 60.0);
    EXPECT_DOUBLE_EQ(at.quarters, 4.0);
    EXPECT_DOUBLE_EQ(p.tempo.positionAt(0.5).bpm, 120.0);
}

TEST(PerformanceTest, InitialTempoHoldsUntilTheFirstTempoEvent)
{
    // The tempo event follows the note-on with delta 0, so both sit at tick 480. The first quarter
    // runs at 90 BPM and lasts 60/90 s, and the second runs at 60 BPM and lasts 1 s.
    const Bytes file =
        cat({header(0, 1, 480),
             track(cat({noteOn(480, 60, 100), tempo(0, 1000000), noteOff(480, 60)}))});
    const Performance p = fromBytes(file, 90.0);
    EXPECT_NEAR(firstOf(p, Kind::NoteOn).seconds, 60.0 / 90.0, 1e-12);
    EXPECT_NEAR(p.endSeconds, 60.0 / 90.0 + 1.0, 1e-12);
}

TEST(PerformanceTest, SmpteTimeIgnoresTempo)
{
    // 25 frames of 40 ticks: 1000 ticks per second whatever the tempo says.
    const Bytes file =
        cat({header(0, 1, 0xE728),
             track(cat({tempo(0, 250000), noteOn(1500, 60, 100), noteOff(500, 60)}))});
    const Performance p = fromBytes(file);
    EXPECT_DOUBLE_EQ(firstOf(p, Kind::NoteOn).seconds, 1.5);
    EXPECT_DOUBLE_EQ(p.endSeconds, 2.0);
}

TEST(PerformanceTest, NotesStillSoundingEndWithTheFile)
{
    // Note 64 is never released; its track runs on for another 960 ticks.
    const Bytes file = cat({header(0, 1, 480), track(cat({noteOn(0, 60, 100),
                                                          noteOn(0, 64, 100),
                                                          noteOff(480, 60),
                                                          vlq(960),
                                                          {0xFF, 0x01, 0x00}}))});
    const Performance p = fromBytes(file);
    EXPECT_DOUBLE_EQ(p.endSeconds, 1.5);
    std::map<int, double> offs;
    for (const auto& e : p.events)
        if (e.kind == Kind::NoteOff)
            offs[e.number] = e.seconds;
    // at() throws when a pitch got no release, so a missing NoteOff fails here and is not read as
    // time 0.
    EXPECT_DOUBLE_EQ(offs.at(60), 0.5);
    EXPECT_DOUBLE_EQ(offs.at(64), 1.5);
}

TEST(PerformanceTest, ControllersPressureAndBendKeepTheirChannelAndScale)
{
    const Bytes file = cat({header(0, 1, 480), track(cat({{0x00, 0xB1, 64, 127},
                                                          {0x00, 0xD1, 0},
                                                          {0x00, 0xE1, 0x7F, 0x7F},
                                                          noteOn(0, 60, 127, 1),
                                                          noteOff(480, 60, 1)}))});
    const Performance p = fromBytes(file);
    // Channel pressure and pitch bend arrive as controllers under special numbers. Values are
    // scaled to 0..1: 127 of 127 gives 1.0, and so does the full 14-bit bend 0x7F, 0x7F. Events
    // that share a tick must keep their file order, since the loop compares by index.
    const struct
    {
        int number;
        double value;
    } expected[] = {
        {64, 1.0}, {PerformanceEvent::kChannelPressure, 0.0}, {PerformanceEvent::kPitchBend, 1.0}};
    ASSERT_GE(p.events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("controller " + std::to_string(expected[i].number));
        EXPECT_EQ(p.events[i].kind, Kind::Controller);
        EXPECT_EQ(p.events[i].channel, 1);
        EXPECT_EQ(p.events[i].number, expected[i].number);
        EXPECT_DOUBLE_EQ(p.events[i].value, expected[i].value);
    }
    EXPECT_DOUBLE_EQ(firstOf(p, Kind::NoteOn).value, 1.0);
}

TEST(PerformanceTest, TimeSignatureSetsTheBarStart)
{
    // 3/4 from the start: bars begin every three quarters.
    const Bytes file = cat({header(0, 1, 480), track(cat({{0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8},
                                                          noteOn(0, 60, 100),
                                                          noteOff(480 * 8, 60)}))});
    const Performance p = fromBytes(file);
    const MusicalPosition at = p.tempo.positionAt(3.5); // quarter 7 at 120 BPM
    EXPECT_EQ(at.numerator, 3);
    EXPECT_EQ(at.denominator, 4);
    // Bars start at quarters 0, 3, 6 and 9, so quarter 7 lies in the bar that began at 6.
    EXPECT_DOUBLE_EQ(at.barStartQuarters, 6.0);
}

TEST(PerformanceTest, AFileWithoutNotesIsRefused)
{
    // A tempo by itself leaves nothing to render.
    const Bytes file = cat({header(0, 1, 480), track(tempo(0, 500000))});
    EXPECT_THROW(fromBytes(file), RenderError);
}

TEST(DemoPhraseTest, LastsFourBarsAndStretchesWithTheTempo)
{
    const Performance at120 = demoPhrase(120.0);
    const Performance at60 = demoPhrase(60.0);
    // Four bars of 4/4 at 120 BPM take 8 s; the last note rings a little past the fourth bar.
    EXPECT_GT(at120.endSeconds, 7.0);
    EXPECT_LT(at120.endSeconds, 10.0);
    // Half the tempo must double each duration, including the ring past the last bar, so no part
    // of the phrase may have a fixed length in seconds.
    EXPECT_DOUBLE_EQ(at60.endSeconds, 2.0 * at120.endSeconds);
    EXPECT_DOUBLE_EQ(at60.tempo.positionAt(1.0).bpm, 60.0);
}

TEST(DemoPhraseTest, EveryNoteIsReleasedAfterItStarts)
{
    const Performance p = demoPhrase(120.0);
    // Counts open notes per pitch. A release may not take the count below zero, and each count
    // must be back at zero at the end, or a note would hang.
    std::map<int, int> sounding;
    double last = 0.0;
    for (const auto& e : p.events)
    {
        // Equal times are allowed, as in chords.
        EXPECT_GE(e.seconds, last) << "events out of order";
        last = e.seconds;
        if (e.kind == Kind::NoteOn)
        {
            EXPECT_GT(e.value, 0.0);
            ++sounding[e.number];
        }
        else if (e.kind == Kind::NoteOff)
        {
            EXPECT_GE(--sounding[e.number], 0) << "note " << e.number << " released early";
        }
    }
    for (const auto& [pitch, count] : sounding)
        EXPECT_EQ(count, 0) << "note " << pitch << " left sounding";
    // The performance ends with its last event, with no silence added after it.
    EXPECT_DOUBLE_EQ(p.endSeconds, last);
}
