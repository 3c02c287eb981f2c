/*
 * Keeps events and parameter points in plain vectors and serves them through the VST 3 interfaces
 * IEventList and IParamValueQueue. A test fills an object, passes it to the code under test as the
 * interface, and afterwards can look at the public members, such as the number of reads. Setting
 * failingIndex makes one entry unreadable although the count still includes it. Both classes take
 * their FUnknown part from one macro, which is undefined again at the end.
 */
#pragma once

// Host-side stand-ins for the VST 3 event list and parameter value queue, so tests can drive
// the frame through the real interfaces. Header-only: only the VST 3 tests include it.

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <utility>
#include <vector>

namespace korvane::test
{

// Reference counting that never deletes: the fakes live on the test's stack.
#define KORVANE_FAKE_FUNKNOWN(Interface)                                                           \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override   \
    {                                                                                              \
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Interface)                             \
        QUERY_INTERFACE(iid, obj, Interface::iid, Interface)                                       \
        *obj = nullptr;                                                                            \
        return Steinberg::kNoInterface;                                                            \
    }                                                                                              \
    Steinberg::uint32 PLUGIN_API addRef() override                                                 \
    {                                                                                              \
        return ++refCount;                                                                         \
    }                                                                                              \
    Steinberg::uint32 PLUGIN_API release() override                                                \
    {                                                                                              \
        return --refCount;                                                                         \
    }                                                                                              \
    Steinberg::uint32 refCount = 1;

// Event list whose builders return the list itself, so calls chain: list.noteOn(0, 60,
// 0.8f).noteOff(64, 60, 0.0f) queues two events. They are served in the order they were added;
// nothing sorts them by sample offset, so a test can also present them out of order.
class HostEventList final : public Steinberg::Vst::IEventList
{
public:
    using Event = Steinberg::Vst::Event;

    HostEventList& noteOn(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity,
                          Steinberg::int16 channel = 0)
    {
        // The braces zero the fields that are not set below, such as the bus index, so no event
        // carries leftover memory.
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        // In VST 3 an id of -1 stands for a note without an identifier, which leaves channel and
        // pitch to tell notes apart.
        e.noteOn.noteId = -1;
        events.push_back(e);
        return *this;
    }

    HostEventList& noteOff(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity,
                           Steinberg::int16 channel = 0)
    {
        Event e{};
        e.type = Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        e.noteOff.velocity = velocity;
        e.noteOff.noteId = -1;
        events.push_back(e);
        return *this;
    }

    HostEventList& polyPressure(Steinberg::int32 offset, Steinberg::int16 pitch, float pressure,
                                Steinberg::int16 channel = 0)
    {
        Event e{};
        e.type = Event::kPolyPressureEvent;
        e.sampleOffset = offset;
        e.polyPressure.channel = channel;
        e.polyPressure.pitch = pitch;
        e.polyPressure.pressure = pressure;
        e.polyPressure.noteId = -1;
        events.push_back(e);
        return *this;
    }

    // Queues an event of a type that has no builder here. The payload is not filled in, so this
    // suits checks that a type is skipped or handled without its data.
    HostEventList& other(Steinberg::int32 offset, Steinberg::uint16 type)
    {
        Event e{};
        e.type = type;
        e.sampleOffset = offset;
        events.push_back(e);
        return *this;
    }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(events.size());
    }

    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Event& e) override
    {
        // Counted before the checks, so refused reads are included.
        ++reads;
        // Negative indices are refused anyway, so the default failingIndex of -1 makes no valid
        // entry fail. On refusal e keeps what the caller had in it.
        if (index < 0 || index >= getEventCount() || index == failingIndex)
            return Steinberg::kInvalidArgument;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }

    // Stores a copy at the end, without checking type or offset.
    Steinberg::tresult PLUGIN_API addEvent(Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }

    // The count starts at 1 for the test's own reference and is public, so a user that balances
    // addRef and release leaves it at 1.
    KORVANE_FAKE_FUNKNOWN(Steinberg::Vst::IEventList)

    std::vector<Event> events;
    int reads = 0;
    Steinberg::int32 failingIndex = -1; // getEvent refuses this index
};

// Points of one parameter, as pairs of sample offset and value. It mirrors HostEventList, except
// that a refused read answers kResultFalse instead of kInvalidArgument.
class HostParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    // The points are taken over as given, without sorting or range checks, so a test can set up
    // unordered offsets or odd values.
    explicit HostParamValueQueue(Steinberg::Vst::ParamID id,
                                 std::vector<std::pair<Steinberg::int32, double>> initial = {})
        : id(id), points(std::move(initial))
    {
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }

    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return static_cast<Steinberg::int32>(points.size());
    }

    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        // As in the event list, refused reads count too.
        ++reads;
        if (index < 0 || index >= getPointCount() || index == failingIndex)
            return Steinberg::kResultFalse;
        // Both outputs are written just on success; after a refusal the caller's variables are
        // unchanged.
        sampleOffset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // Must come before the append: the count at this moment is the position the new point will
        // get, so a queue of two points reports index 2.
        index = getPointCount();
        points.emplace_back(sampleOffset, value);
        return Steinberg::kResultOk;
    }

    KORVANE_FAKE_FUNKNOWN(Steinberg::Vst::IParamValueQueue)

    Steinberg::Vst::ParamID id;
    // Offset first, value second.
    std::vector<std::pair<Steinberg::int32, double>> points;
    // Keeps adding up over the object's life; a test that wants the reads of a single block has to
    // reset it.
    int reads = 0;
    // getPoint fails for this index, as a broken host's might.
    Steinberg::int32 failingIndex = -1;
};

#undef KORVANE_FAKE_FUNKNOWN

} // namespace korvane::test
