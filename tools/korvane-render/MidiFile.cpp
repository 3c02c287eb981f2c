/*
 * Turns the bytes of a Standard MIDI File into lists of events at absolute ticks, one list per
 * track. Loading from disk ends in parse(), which walks the chunks with one cursor and hands each
 * track body to readTrack(); that uses a second cursor whose base keeps offsets in messages
 * absolute. Channel events are decoded there and meta events in readMeta(). Times stay in ticks
 * here, because tempo changes can sit in a different track from the notes they affect. A malformed
 * file ends in RenderError, so callers get a whole MidiFile or none.
 */
#include "tools/korvane-render/MidiFile.h"

#include "tools/korvane-render/RenderError.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvane::render
{
namespace
{

// Four groups of 7 bits make 28 bits, so vlq() can shift them into 32 bits without losing any.
constexpr int kMaxVlqBytes = 4; // the file format's limit: values up to 0x0FFFFFFF

std::string hexByte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Reads big-endian fields from a window of the file; every read is bounds-checked and a
// failure names the absolute offset in the file.
class ByteCursor
{
public:
    // base is the file offset of the window's first byte: with base 22, a failure 5 bytes in is
    // reported at byte 27. The cursor only views the bytes, so their owner must outlive it.
    ByteCursor(std::span<const std::uint8_t> bytes, std::size_t base) : m_bytes(bytes), m_base(base)
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // Cannot wrap below zero, because each read checks the size before it moves m_pos.
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    std::size_t offset() const { return m_base + m_pos; }

    // Reports the current position, so call it before consuming the offending byte. Code that has
    // already moved on saves the offset first and throws by itself.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw RenderError(what + " at byte " + std::to_string(offset()));
    }

    std::uint8_t peek() const
    {
        if (atEnd())
            fail("unexpected end of data");
        return m_bytes[m_pos];
    }

    std::uint8_t u8()
    {
        const std::uint8_t value = peek();
        ++m_pos;
        return value;
    }

    // The field is checked as a whole before a byte is consumed. count may be at most 4, or the
    // upper bytes are shifted out; 00 00 01 E0 gives 480.
    std::uint32_t bigEndian(int count)
    {
        if (remaining() < static_cast<std::size_t>(count))
            fail("unexpected end of data");
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | m_bytes[m_pos++];
        return value;
    }

    // Each byte adds 7 bits, high group first, and a set top bit means another byte follows: 81 48
    // gives (1 << 7) | 0x48 = 200.
    std::uint32_t vlq()
    {
        const std::size_t start = offset();
        std::uint32_t value = 0;
        for (int i = 0; i < kMaxVlqBytes; ++i)
        {
            if (atEnd())
                throw RenderError("variable-length quantity cut off at byte " +
                                  std::to_string(start));
            const std::uint8_t b = m_bytes[m_pos++];
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return value;
        }
        // Reached when the fourth byte still has its top bit set.
        throw RenderError("variable-length quantity longer than 4 bytes at byte " +
                          std::to_string(start));
    }

    // Returns a view into the same bytes, not a copy. Comparing count with remaining() avoids the
    // sum m_pos + count, which could wrap.
    std::span<const std::uint8_t> take(std::size_t count, const char* what)
    {
        if (remaining() < count)
            fail(std::string(what) + " of " + std::to_string(count) + " bytes runs past the end");
        auto part = m_bytes.subspan(m_pos, count);
        m_pos += count;
        return part;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_base;
    std::size_t m_pos = 0;
};

// Unprintable bytes become '?' so that the id can go into a message. Neither MThd nor MTrk
// contains '?', so a replaced byte cannot produce a false match.
std::string chunkName(std::span<const std::uint8_t> id)
{
    std::string name;
    for (std::uint8_t c : id)
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return name;
}

// Data bytes of channel messages have the top bit clear; anything else means a broken file.
std::uint8_t dataByte(ByteCursor& in)
{
    // Peeking first leaves the cursor on the bad byte, so fail() names its offset.
    const std::uint8_t b = in.peek();
    if (b & 0x80u)
        in.fail("status byte " + hexByte(b) + " where a data byte was expected");
    return in.u8();
}

// Expects the 0xFF to be consumed already. The body is taken whole before the type is looked at,
// which leaves the cursor at the next event even for types that are ignored.
void readMeta(ByteCursor& in, std::uint64_t tick, std::vector<MidiEvent>& events, bool& ended)
{
    const std::uint8_t type = in.u8();
    const std::uint32_t length = in.vlq();
    const std::size_t at = in.offset();
    auto body = in.take(length, "meta event");
    switch (type)
    {
    // Ends the loop in readTrack(), so bytes after it in the chunk are ignored. Its delta time is
    // already part of tick and counts towards the track's end.
    case 0x2F:
        ended = true;
        break;
    case 0x51:
    {
        if (length != 3)
            throw RenderError("tempo event of " + std::to_string(length) +
                              " bytes (3 expected) at byte " + std::to_string(at));
        // Three bytes, high one first: 07 A1 20 is 500000 microseconds, or 120 BPM.
        const std::uint32_t usPerQuarter =
            (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
        // The tempo map divides by this value, so zero has to stop here.
        if (usPerQuarter == 0)
            throw RenderError("tempo of 0 microseconds per quarter note at byte " +
                              std::to_string(at));
        events.push_back({tick, MidiEvent::Kind::Tempo, 0, 0, 0, usPerQuarter});
        break;
    }
    // The denominator is stored as an exponent: 6/8 arrives as 06 03, and 1 << 3 is 8. The last
    // two bytes are not kept.
    case 0x58:
        if (length != 4)
            throw RenderError("time signature event of " + std::to_string(length) +
                              " bytes (4 expected) at byte " + std::to_string(at));
        // A numerator of 0 or a denominator beyond 1/128 means nothing musically: ignore it.
        if (body[0] > 0 && body[1] <= 7)
            events.push_back({tick, MidiEvent::Kind::TimeSignature, 0, body[0], body[1], 0});
        break;
    default:
        break; // texts, key signature, sequencer data: not needed to render
    }
}

std::vector<MidiEvent> readTrack(std::span<const std::uint8_t> data, std::size_t base,
                                 std::uint64_t& endTick)
{
    ByteCursor in(data, base);
    std::vector<MidiEvent> events;
    std::uint64_t tick = 0;
    // Zero can stand for "none" because a real status byte has its top bit set.
    std::uint8_t runningStatus = 0;
    bool ended = false;
    while (!in.atEnd() && !ended)
    {
        // Delta times count from the previous event, including skipped ones, so they are added
        // before the event is examined.
        tick += in.vlq();
        // A data byte here means running status: after 90 3C 64, a later 3E 64 is another note-on
        // for channel 0. That byte is left unread, since it is the event's first data byte.
        std::uint8_t status = in.peek();
        if (status & 0x80u)
            in.u8();
        else if (runningStatus != 0)
            status = runningStatus;
        else
            in.fail("data byte " + hexByte(status) + " without a preceding status byte");

        if (status == 0xFF)
        {
            runningStatus = 0; // meta and sysex events cancel running status
            readMeta(in, tick, events, ended);
            continue;
        }
        if (status == 0xF0 || status == 0xF7)
        {
            runningStatus = 0;
            // vlq() runs first as the argument, so take() starts right behind the length field.
            in.take(in.vlq(), "sysex event");
            continue;
        }
        if (status > 0xF0)
            throw RenderError("system message " + hexByte(status) +
                              " is not allowed in a MIDI file, at byte " +
                              std::to_string(in.offset() - 1));

        // Only 0x80 to 0xEF get this far, so running status can only repeat a channel message.
        runningStatus = status;
        const std::uint8_t channel = status & 0x0Fu;
        MidiEvent e{tick, MidiEvent::Kind::NoteOn, channel, 0, 0, 0};
        switch (status & 0xF0u)
        {
        case 0x80:
            e.kind = MidiEvent::Kind::NoteOff;
            e.data1 = dataByte(in);
            e.data2 = dataByte(in);
            break;
        case 0x90:
            e.data1 = dataByte(in);
            e.data2 = dataByte(in);
            // Converting here lets later code count note-ons and note-offs without looking at
            // velocity.
            if (e.data2 == 0)
                e.kind = MidiEvent::Kind::NoteOff;
            break;
        case 0xA0:
            e.kind = MidiEvent::Kind::PolyPressure;
            e.data1 = dataByte(in);
            e.data2 = dataByte(in);
            break;
        case 0xB0:
            e.kind = MidiEvent::Kind::Controller;
            e.data1 = dataByte(in);
            e.data2 = dataByte(in);
            break;
        // This message and channel pressure carry one data byte; reading a second would swallow
        // the next delta time.
        case 0xC0:
            e.kind = MidiEvent::Kind::ProgramChange;
            e.data1 = dataByte(in);
            break;
        case 0xD0:
            e.kind = MidiEvent::Kind::ChannelPressure;
            e.data1 = dataByte(in);
            break;
        default: // 0xE0
            e.kind = MidiEvent::Kind::PitchBend;
            e.data1 = dataByte(in);
            e.data2 = dataByte(in);
            // The low 7 bits come first: 00 40 gives 0x40 << 7 = 8192, and 7F 7F gives 16383.
            e.value = (std::uint32_t{e.data2} << 7) | e.data1;
            break;
        }
        events.push_back(e);
    }
    // Without an End of Track event this is the tick of the last event read.
    endTick = tick;
    return events;
}

} // namespace

MidiFile CMidiFileReader::parse(std::span<const std::uint8_t> bytes)
{
    ByteCursor file(bytes, 0);
    // The size test must come first, as subspan() requires the four bytes to exist.
    if (bytes.size() < 4 || chunkName(bytes.subspan(0, 4)) != "MThd")
        throw RenderError("not a Standard MIDI File (no MThd header)");
    file.take(4, "chunk id");
    const std::uint32_t headerLength = file.bigEndian(4);
    if (headerLength < 6)
        throw RenderError("MThd header of " + std::to_string(headerLength) +
                          " bytes is too short (6 expected)");
    // A header longer than 6 bytes is accepted: the file cursor skips all of it and only the first
    // three fields are read. The base of 8 covers the chunk id and length.
    ByteCursor header(file.take(headerLength, "MThd header"), 8);

    MidiFile midi;
    midi.format = static_cast<int>(header.bigEndian(2));
    const std::uint32_t trackCount = header.bigEndian(2);
    const std::uint32_t division = header.bigEndian(2);
    if (midi.format == 2)
        throw RenderError("MIDI file format 2 (independent sequences) is not supported");
    if (midi.format > 2)
        throw RenderError("unknown MIDI file format " + std::to_string(midi.format));
    if (trackCount == 0)
        throw RenderError("the MIDI file holds no tracks");
    if (midi.format == 0 && trackCount != 1)
        throw RenderError("a format 0 MIDI file must hold one track, this one announces " +
                          std::to_string(trackCount));
    if (division & 0x8000u)
    {
        // The high byte is a negative frame rate and the low byte the ticks per frame: 0xE728
        // gives -(-25) = 25 frames of 40 ticks, 1000 ticks per second.
        const int frames = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        if (frames != 24 && frames != 25 && frames != 29 && frames != 30)
            throw RenderError("unknown SMPTE frame rate " + std::to_string(frames));
        midi.smpteFramesPerSecond = frames;
        midi.ticksPerFrame = static_cast<int>(division & 0xFFu);
        // A zero rate would make CTempoMap take the file for metrical time.
        if (midi.ticksPerFrame == 0)
            throw RenderError("SMPTE time division with 0 ticks per frame");
    }
    else
    {
        midi.ticksPerQuarter = static_cast<int>(division);
        if (midi.ticksPerQuarter == 0)
            throw RenderError("time division of 0 ticks per quarter note");
    }

    // Counts MTrk chunks, not chunks of other types, and stops at the announced number; whatever
    // follows is not read.
    while (midi.tracks.size() < trackCount)
    {
        if (file.atEnd())
            throw RenderError("the header announces " + std::to_string(trackCount) +
                              " tracks but the file ends after " +
                              std::to_string(midi.tracks.size()));
        const std::size_t chunkAt = file.offset();
        if (file.remaining() < 8)
            file.fail("chunk header cut off");
        const std::string id = chunkName(file.take(4, "chunk id"));
        const std::uint32_t length = file.bigEndian(4);
        if (length > file.remaining())
            throw RenderError("chunk '" + id + "' at byte " + std::to_string(chunkAt) + " claims " +
                              std::to_string(length) + " bytes but only " +
                              std::to_string(file.remaining()) + " remain");
        const std::size_t dataAt = file.offset();
        auto data = file.take(length, "chunk");
        if (id == "MTrk")
        {
            std::uint64_t trackEnd = 0;
            midi.tracks.push_back(readTrack(data, dataAt, trackEnd));
            // Tracks may differ in length; the longest one sets the end.
            midi.endTick = std::max(midi.endTick, trackEnd);
        }
        // Chunks of other types are skipped, as the file format asks of readers.
    }
    return midi;
}

MidiFile CMidiFileReader::read(const std::string& path)
{
    std::error_code ec;
    // With an error_code the check returns false instead of throwing filesystem_error, so the
    // failure is reported as RenderError.
    if (!std::filesystem::is_regular_file(path, ec))
        throw RenderError("MIDI file '" + path + "' does not exist or is not a file");
    // Opening at the end lets tellg() give the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw RenderError("cannot open MIDI file '" + path + "'");
    const std::streamoff size = in.tellg();
    // tellg() gives -1 on failure, so the sign is tested before the cast to unsigned. An empty
    // file passes and is refused by parse().
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
        throw RenderError("'" + path + "' is too large for a MIDI file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw RenderError("cannot read MIDI file '" + path + "'");
    try
    {
        return parse(bytes);
    }
    catch (const RenderError& e)
    {
        // parse() knows only bytes, so the path is added here.
        throw RenderError("bad MIDI file '" + path + "': " + e.what());
    }
}

} // namespace korvane::render
