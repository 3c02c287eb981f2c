/*
 * Builds small MIDI files in memory from the byte helpers and hands them to
 * CMidiFileReader::parse. The accepting tests check the format, the time division, the per-track
 * events with their absolute ticks, and the end tick. The refusing tests look for a piece of text
 * in the RenderError, so changing the reader's wording can break them. One test sweeps truncated
 * and altered copies of a valid file, where either outcome is fine, and the last goes through
 * read() to check that the error carries the path.
 */
#include "tools/MidiBytes.h"
#include "tools/korvane-render/MidiFile.h"
#include "tools/korvane-render/RenderError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace korvane::render;
using namespace korvane::test::midi;
using Kind = MidiEvent::Kind;

TEST(CMidiFileReaderTest, ReadsFormat0WithRunningStatusAndZeroVelocityNoteOff)
{
    // Note-on 60, then running status: 60 off by velocity 0, 64 on, 64 off.
    const Bytes file = cat(
        {header(0, 1, 96), track({0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 64, 90, 0x30, 64, 0})});
    // The arguments of header() are format, track count and division, which come back here as
    // format 0, one track and 96 ticks per quarter.
    const MidiFile midi = CMidiFileReader::parse(file);
    ASSERT_EQ(midi.tracks.size(), 1u);
    EXPECT_EQ(midi.format, 0);
    EXPECT_EQ(midi.ticksPerQuarter, 96);
    const auto& events = midi.tracks[0];
    ASSERT_EQ(events.size(), 4u);
    // Deltas in the file add up to absolute ticks: 0, then 0x60 = 96, then 0 more, then 0x30 = 48,
    // which gives 144. Both zero-velocity note-ons must come out as NoteOff, so later code has one
    // kind of release to handle.
    const struct
    {
        std::uint64_t tick;
        Kind kind;
        int pitch;
    } expected[] = {{0, Kind::NoteOn, 60},
                    {96, Kind::NoteOff, 60},
                    {96, Kind::NoteOn, 64},
                    {144, Kind::NoteOff, 64}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(events[i].tick, expected[i].tick);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].data1, expected[i].pitch);
    }
    EXPECT_EQ(midi.endTick, 144u);
}

TEST(CMidiFileReaderTest, SkipsSysexTextAndUnknownChunksAndKeepsTempoMeterAndControllers)
{
    // Seven events go in and five come out, because the sysex and the track name yield no event.
    // Their lengths must still be honoured, or the bytes after them would be read as events.
    const Bytes events = cat({
        {0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7},         // sysex
        {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd'}, // track name
        tempo(0, 400000),                             // 150 BPM
        {0x00, 0xFF, 0x58, 0x04, 3, 3, 24, 8},        // 3/8
        {0x00, 0xB2, 1, 64},                          // mod wheel, channel 3
        {0x00, 0xE2, 0x00, 0x60},                     // pitch bend 0x3000
        noteOn(10, 69, 127, 2),
    });
    // The header announces two tracks although three chunks follow: a chunk of another type is
    // stepped over by its length and does not count as a track.
    const Bytes file = cat(
        {header(1, 2, 480), chunk("XFih", {1, 2, 3}), track(events), track(noteOff(2000, 69, 2))});
    const MidiFile midi = CMidiFileReader::parse(file);
    ASSERT_EQ(midi.tracks.size(), 2u);
    const auto& e = midi.tracks[0];
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, Kind::Tempo);
    EXPECT_EQ(e[0].value, 400000u);
    EXPECT_EQ(e[1].kind, Kind::TimeSignature);
    EXPECT_EQ(e[1].data1, 3);
    // The denominator stays the exponent stored in the file: 3 stands for 2^3 = 8, so the meter is
    // 3/8.
    EXPECT_EQ(e[1].data2, 3);
    EXPECT_EQ(e[2].kind, Kind::Controller);
    // Channels count from 0: the low nibble of 0xB2 is 2, which musicians call channel 3.
    EXPECT_EQ(e[2].channel, 2);
    EXPECT_EQ(e[3].kind, Kind::PitchBend);
    // The bend is 14 bits with the low seven first: 0x00 + (0x60 << 7) = 0x3000.
    EXPECT_EQ(e[3].value, 0x3000u);
    EXPECT_EQ(e[4].kind, Kind::NoteOn);
    EXPECT_EQ(e[4].tick, 10u);
    // The first track ends at tick 10 and the second at 2000, so the end is the maximum over the
    // tracks and not their sum.
    EXPECT_EQ(midi.endTick, 2000u) << "the longest track sets the end";
}

TEST(CMidiFileReaderTest, ReadsSmpteTimeDivision)
{
    // -25 frames per second, 40 ticks per frame.
    const Bytes file = cat({header(0, 1, 0xE728), track(noteOn(0, 60, 100))});
    const MidiFile midi = CMidiFileReader::parse(file);
    EXPECT_EQ(midi.smpteFramesPerSecond, 25);
    EXPECT_EQ(midi.ticksPerFrame, 40);
}

TEST(CMidiFileReaderTest, RejectsMalformedFilesWithAClearMessage)
{
    // A valid track for the cases whose fault lies in the header, so that nothing else can cause
    // the refusal.
    const Bytes good = track(noteOn(0, 60, 100));
    // Each message is a fragment that must occur in the error text. Numbers in it follow from the
    // bytes: the header chunk takes 8 + 6 = 14 bytes, so the track chunk starts at byte 14, and
    // after its own 8 bytes only 0 and 0x90 remain of the 100 claimed. Likewise 0xE928 has the
    // high byte 0xE9, which is -23 and no SMPTE rate. Cases where the data must stop in mid-event
    // spell out the chunk with chunk("MTrk", ...), so the listed bytes are its whole content.
    const struct
    {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty file", {}, "not a Standard MIDI File"},
        {"other format", cat({chunk("RIFF", {0, 0, 0, 0, 0, 0})}), "not a Standard MIDI File"},
        {"header cut off",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0},
         "MThd header of 6 bytes runs past the end"},
        {"header too short", chunk("MThd", {0, 0, 0, 1}), "too short"},
        {"format 2", cat({header(2, 1, 96), good}), "format 2"},
        {"unknown format", cat({header(7, 1, 96), good}), "unknown MIDI file format 7"},
        {"no tracks", header(1, 0, 96), "no tracks"},
        {"format 0 with two tracks", cat({header(0, 2, 96), good, good}), "must hold one track"},
        {"zero division", cat({header(0, 1, 0), good}), "0 ticks per quarter"},
        {"unknown SMPTE rate", cat({header(0, 1, 0xE928), good}), "unknown SMPTE frame rate 23"},
        {"missing track", cat({header(1, 2, 96), good}),
         "announces 2 tracks but the file ends after 1"},
        {"chunk header cut off", cat({header(0, 1, 96), {'M', 'T', 'r'}}), "chunk header cut off"},
        {"chunk length past the end",
         cat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0x90}}),
         "chunk 'MTrk' at byte 14 claims 100 bytes but only 2 remain"},
        {"five-byte delta",
         cat({header(0, 1, 96), track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1})}),
         "longer than 4 bytes"},
        {"delta cut off", cat({header(0, 1, 96), chunk("MTrk", {0x81})}),
         "variable-length quantity cut off"},
        {"data without status", cat({header(0, 1, 96), track({0x00, 60, 100})}),
         "without a preceding status byte"},
        {"note cut off", cat({header(0, 1, 96), chunk("MTrk", {0x00, 0x90, 60})}),
         "unexpected end of data"},
        {"status inside a note", cat({header(0, 1, 96), track({0x00, 0x90, 60, 0x80})}),
         "status byte 0x80 where a data byte was expected"},
        {"meta past the track",
         cat({header(0, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0x7F, 'x'})}),
         "meta event of 127 bytes runs past the end"},
        {"sysex past the track", cat({header(0, 1, 96), chunk("MTrk", {0x00, 0xF0, 0x20, 1})}),
         "sysex event of 32 bytes runs past the end"},
        {"tempo of two bytes", cat({header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x02, 7, 0xA1})}),
         "tempo event of 2 bytes"},
        {"tempo of zero", cat({header(0, 1, 96), track(tempo(0, 0))}), "tempo of 0"},
        {"real-time byte", cat({header(0, 1, 96), track({0x00, 0xF8})}), "not allowed"},
        {"running status after sysex",
         cat({header(0, 1, 96), track({0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 62, 1})}),
         "without a preceding status byte"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A wrongly accepted file is reported without leaving the loop, so the remaining cases
        // still run. An exception of another type is not caught here and fails the test.
        try
        {
            CMidiFileReader::parse(c.bytes);
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Every prefix and every single-byte corruption of a valid file either parses or is refused
// with a RenderError; under the sanitizers this also shows no read goes out of bounds.
TEST(CMidiFileReaderTest, TruncatedOrCorruptedFilesNeverReadOutOfBounds)
{
    // The sample mixes tempo, sysex, running status and pitch bend over two tracks, so the sweeps
    // below hit the length fields and data bytes of several event types.
    const Bytes file = cat({header(1, 2, 480), track(cat({tempo(0, 500000), noteOn(0, 57, 90)})),
                            track(cat({{0x00, 0xF0, 0x02, 0x01, 0xF7},
                                       noteOn(0, 60, 90),
                                       {0x60, 60, 0},
                                       {0x00, 0xE0, 0, 64}}))});
    // The unaltered file must parse, otherwise the sweeps could be refused early each time and
    // prove nothing.
    ASSERT_NO_THROW(CMidiFileReader::parse(file));
    // Each case is a fresh vector of exactly its size, so a read past its end leaves the
    // allocation.
    auto parsesOrRefuses = [](const Bytes& bytes)
    {
        // Both outcomes count as a pass, since some alterations leave a valid file, such as
        // writing 0x00 over a 0x00. Only RenderError is swallowed: a std::length_error or
        // std::bad_alloc from a huge claimed length would fail the test.
        try
        {
            CMidiFileReader::parse(bytes);
        }
        catch (const RenderError&)
        {
        }
    };
    // Runs from the empty file up to one byte short of the whole.
    for (std::size_t length = 0; length < file.size(); ++length)
        parsesOrRefuses(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
    // The four values are the edges of the two byte classes: 0x00 and 0x7F have the top bit clear,
    // as data bytes do, while 0x80 and 0xFF have it set, as status bytes and continued length
    // bytes do.
    for (std::size_t i = 0; i < file.size(); ++i)
        for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF})
        {
            Bytes corrupt = file;
            corrupt[i] = value;
            parsesOrRefuses(corrupt);
        }
}

TEST(CMidiFileReaderTest, ReadNamesThePathOfAMissingOrBadFile)
{
    try
    {
        CMidiFileReader::read("/nonexistent/song.mid");
        ADD_FAILURE() << "accepted a missing file";
    }
    catch (const RenderError& e)
    {
        EXPECT_NE(std::string(e.what()).find("'/nonexistent/song.mid' does not exist"),
                  std::string::npos)
            << e.what();
    }

    const std::string path = ::testing::TempDir() + "bad.mid";
    {
        // The inner block closes the stream, so the four bytes are on disk before read() opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out << "MThd";
    }
    try
    {
        CMidiFileReader::read(path);
        ADD_FAILURE() << "accepted a truncated file";
    }
    catch (const RenderError& e)
    {
        // The message must name the file as well as the fault, since the text of parse() alone
        // knows no path.
        EXPECT_NE(std::string(e.what()).find("bad MIDI file '" + path + "'"), std::string::npos)
            << e.what();
    }
    // Reached even after a failed check, because the checks above are non-fatal.
    std::remove(path.c_str());
}
