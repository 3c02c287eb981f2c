/*
 * Checks how a list of host events becomes note and MIDI calls on a plug-in, one frame at a time.
 * A test fills a fake host list, hands it over with setHostEvents together with the block length,
 * then asks for frames in rising order through fireMidiEvents. The recording plug-in stores the
 * calls that come back, stamped with a frame number the test sets beforehand, so timing, order and
 * scaled values can be compared in one go. setHostEvents has to come before the frames of a block,
 * since it also restarts the walk through the events.
 */
#include "frame/vst3/CVSTMidiEventList.h"

#include "frame/CPlugIn.h"
#include "support/AllocationCounter.h"
#include "support/Vst3HostFakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

using Deva2DEV3::CVSTMidiEventList;
using korvane::test::HostEventList;
using Steinberg::Vst::Event;

// Records the note and MIDI calls the list makes, with the frame they arrived at.
class RecordingPlugIn final : public CPlugIn
{
public:
    struct Call
    {
        enum Kind
        {
            kNoteOn,
            kNoteOff,
            kMidi
        } kind;
        uint32_t frame;
        uint32_t channel;
        uint32_t a; // pitch, or status for MIDI messages
        uint32_t b; // velocity, or data1
        uint32_t c; // allNotesOff, or data2

        // Lets whole call vectors be compared in one EXPECT_EQ, so a missing, extra or reordered
        // call fails as surely as a wrong value.
        bool operator==(const Call&) const = default;
    };

    // Room for 16 calls up front keeps push_back from allocating while a test dispatches; the
    // allocation test depends on it, and a test recording more than 16 calls there would count the
    // recorder's own growth.
    RecordingPlugIn() { calls.reserve(16); }

    bool onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity) override
    {
        calls.push_back({Call::kNoteOn, frame, channel, note, velocity, 0});
        return true;
    }
    bool onNoteOff(uint32_t channel, uint32_t note, uint32_t velocity, bool allNotesOff) override
    {
        // The flag is stored as 1 or 0 in c. The expected note-offs below all hold 0 there, so the
        // list must pass false for a single note's release.
        calls.push_back({Call::kNoteOff, frame, channel, note, velocity, allNotesOff ? 1u : 0u});
        return true;
    }
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override
    {
        calls.push_back({Call::kMidi, frame, channel, status, data1, data2});
        return true;
    }

    // The callbacks carry no frame, so the caller must set this before each fireMidiEvents;
    // otherwise calls are stamped with the previous frame, or 0 at the start.
    uint32_t frame = 0;
    std::vector<Call> calls;
};

using Call = RecordingPlugIn::Call;

// Asks for every frame of a block, as a block-rendering plug-in does; returns the frames
// for which the list reported a dispatch.
std::vector<uint32_t> runBlock(CVSTMidiEventList& list, RecordingPlugIn& plugIn, uint32_t frames)
{
    std::vector<uint32_t> fired;
    for (uint32_t s = 0; s < frames; ++s)
    {
        plugIn.frame = s;
        // One true covers all events of a frame: two notes at frame 0 and one at frame 7 give {0,
        // 7}, not three entries.
        if (list.fireMidiEvents(s))
            fired.push_back(s);
    }
    return fired;
}

TEST(CVSTMidiEventListTest, DeliversEachEventAtItsFrame)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList host;
    // Two events share frame 0 and must both go out in host order. Velocities are scaled by 127
    // and truncated: 0.5 gives 63.5, so 63, and 0.25 gives 31.75, so 31.
    host.noteOn(0, 60, 1.0f).noteOn(0, 64, 0.5f, 2).noteOff(7, 60, 0.25f);
    list.setHostEvents(&host, 16);

    EXPECT_EQ(list.getEventCount(), 3);
    EXPECT_EQ(runBlock(list, plugIn, 16), (std::vector<uint32_t>{0, 7}));
    const std::vector<Call> expected = {
        {Call::kNoteOn, 0, 0, 60, 127, 0},
        {Call::kNoteOn, 0, 2, 64, 63, 0},
        {Call::kNoteOff, 7, 0, 60, 31, 0},
    };
    EXPECT_EQ(plugIn.calls, expected);
}

TEST(CVSTMidiEventListTest, ABlockWithoutEventsDispatchesNothing)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList empty;
    // The casts give both entries one type, which the braced list needs to deduce its element
    // type. The null pass reuses the same list object, so it also covers null after an earlier
    // host list.
    for (Steinberg::Vst::IEventList* events : {static_cast<Steinberg::Vst::IEventList*>(&empty),
                                               static_cast<Steinberg::Vst::IEventList*>(nullptr)})
    {
        SCOPED_TRACE(events ? "empty host list" : "no host list");
        list.setHostEvents(events, 8);
        EXPECT_EQ(list.getEventCount(), 0);
        EXPECT_TRUE(runBlock(list, plugIn, 8).empty());
    }
    EXPECT_TRUE(plugIn.calls.empty());
}

TEST(CVSTMidiEventListTest, ScalesVelocityAndPressureToSevenBits)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float level;
        uint32_t midi;
    };
    // Out-of-range levels are clamped to 0 and 127. 0.999 gives 126.87 and must stay 126, so
    // rounding to nearest would fail here. NaN needs its own handling, as it fails every ordered
    // comparison and converting it to an integer is undefined.
    const Case cases[] = {
        {"full", 1.0f, 127},       {"half truncates", 0.5f, 63}, {"just below full", 0.999f, 126},
        {"zero", 0.0f, 0},         {"above full", 1.5f, 127},    {"negative", -0.2f, 0},
        {"not a number", kNaN, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingPlugIn plugIn;
        CVSTMidiEventList list(&plugIn);
        HostEventList host;
        host.noteOn(0, 60, c.level).noteOff(0, 60, c.level).polyPressure(0, 61, c.level, 3);
        list.setHostEvents(&host, 1);
        EXPECT_TRUE(list.fireMidiEvents(0));
        // Pressure arrives as a MIDI message: status 0xA0 without channel bits, the channel 3
        // passed separately, then the pitch and the scaled level.
        const std::vector<Call> expected = {
            {Call::kNoteOn, 0, 0, 60, c.midi, 0},
            {Call::kNoteOff, 0, 0, 60, c.midi, 0},
            {Call::kMidi, 0, 3, 0xA0, 61, c.midi},
        };
        EXPECT_EQ(plugIn.calls, expected);
    }
}

TEST(CVSTMidiEventListTest, OtherEventTypesAreSkippedWithoutEndingTheFrame)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList host;
    // The data event sits ahead of the note in the same frame, so a walk that stopped at an
    // undeliverable event would lose or delay the note.
    host.other(3, Event::kDataEvent).noteOn(3, 60, 1.0f).other(5, Event::kChordEvent);
    list.setHostEvents(&host, 8);

    // Frame 5 holds only an event the list does not deliver: not reported as fired.
    EXPECT_EQ(runBlock(list, plugIn, 8), (std::vector<uint32_t>{3}));
    ASSERT_EQ(plugIn.calls.size(), 1u);
    EXPECT_EQ(plugIn.calls[0].a, 60u);
}

TEST(CVSTMidiEventListTest, EventsOutsideTheBlockGoOutAtTheNearestFrame)
{
    // A block of 16 frames; each case lists offsets and the frame each note goes out at.
    struct Case
    {
        const char* name;
        std::vector<Steinberg::int32> offsets;
        std::vector<uint32_t> frames;
    };
    // Events keep the host's order and are not sorted. In {5, 2, 9} the second event is reached
    // only after the one at 5, so it goes out at 5 too; in {1 << 30, 15} the first is pulled back
    // to frame 15 and the second follows it there.
    const Case cases[] = {
        {"behind the frame: goes out now", {5, 2, 9}, {5, 5, 9}},
        {"negative: the first frame", {-3, 4}, {0, 4}},
        {"on the block's length: the last frame", {3, 16}, {3, 15}},
        {"far after the block: the last frame", {1 << 30, 15}, {15, 15}},
        {"most negative", {std::numeric_limits<Steinberg::int32>::min(), 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingPlugIn plugIn;
        CVSTMidiEventList list(&plugIn);
        HostEventList host;
        for (size_t k = 0; k < c.offsets.size(); ++k)
            host.noteOn(c.offsets[k], static_cast<Steinberg::int16>(60 + k), 1.0f);
        list.setHostEvents(&host, 16);
        runBlock(list, plugIn, 16);
        // Stops the test on a mismatch, because the loop below indexes calls by the number of
        // offsets.
        ASSERT_EQ(plugIn.calls.size(), c.offsets.size()) << "every event of the block goes out";
        for (size_t k = 0; k < c.offsets.size(); ++k)
        {
            EXPECT_EQ(plugIn.calls[k].a, 60 + k);
            EXPECT_EQ(plugIn.calls[k].frame, c.frames[k]);
        }
    }
}

TEST(CVSTMidiEventListTest, AnEventTheHostCannotHandOverIsSkipped)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList host;
    host.noteOn(0, 60, 1.0f).noteOff(4, 60, 0.0f);
    host.failingIndex = 0;
    list.setHostEvents(&host, 8);
    runBlock(list, plugIn, 8);
    // Only the second event is expected: a failed fetch must neither end the walk nor deliver a
    // made-up note.
    const std::vector<Call> expected = {{Call::kNoteOff, 4, 0, 60, 0, 0}};
    EXPECT_EQ(plugIn.calls, expected);
}

TEST(CVSTMidiEventListTest, ALevelSentAsStepsOf127ArrivesAsThatStep)
{
    for (uint32_t n = 0; n <= 127; ++n)
    {
        SCOPED_TRACE(n);
        const auto level = static_cast<float>(n / 127.0);
        // n / 127 is rounded to float, so multiplying back can land just under n and plain
        // truncation would give n - 1. The conversion has to absorb that tiny error, yet still
        // keep 0.999 at 126.
        EXPECT_EQ(CVSTMidiEventList::midiLevel(level), n);
        // Hosts that divide in single precision round differently.
        EXPECT_EQ(CVSTMidiEventList::midiLevel(static_cast<float>(n) / 127.0f), n);
    }
}

TEST(CVSTMidiEventListTest, EachBlockStartsFromItsFirstEvent)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList first;
    first.noteOn(1, 60, 1.0f);
    HostEventList second;
    second.noteOn(0, 62, 1.0f).noteOff(2, 62, 0.0f);

    list.setHostEvents(&first, 4);
    runBlock(list, plugIn, 4);
    list.setHostEvents(&second, 4);
    EXPECT_EQ(runBlock(list, plugIn, 4), (std::vector<uint32_t>{0, 2}));
    // The same host list handed over again is walked again from the start.
    list.setHostEvents(&second, 4);
    EXPECT_EQ(runBlock(list, plugIn, 4), (std::vector<uint32_t>{0, 2}));
    // One call from the first block and two from each pass over the second list.
    EXPECT_EQ(plugIn.calls.size(), 5u);
}

TEST(CVSTMidiEventListTest, WithoutAPlugInEventsAreConsumedSafely)
{
    CVSTMidiEventList list(nullptr);
    HostEventList host;
    host.noteOn(0, 60, 1.0f);
    list.setHostEvents(&host, 1);
    // With no plug-in to call, the frame is not reported as fired even though an event is due.
    EXPECT_FALSE(list.fireMidiEvents(0));
}

TEST(CVSTMidiEventListTest, DispatchingAllocatesNothing)
{
    RecordingPlugIn plugIn;
    CVSTMidiEventList list(&plugIn);
    HostEventList host;
    host.noteOn(0, 60, 1.0f).polyPressure(3, 60, 0.5f).noteOff(9, 60, 0.0f);
    list.setHostEvents(&host, 64);

    // Counting starts after setHostEvents, so only the dispatching is measured. The loop is
    // written out because runBlock's own result vector would allocate.
    korvane::test::AllocationCounter counter;
    for (uint32_t s = 0; s < 64; ++s)
    {
        plugIn.frame = s;
        list.fireMidiEvents(s);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(plugIn.calls.size(), 3u); // the recorder's storage was reserved up front
}

} // namespace
