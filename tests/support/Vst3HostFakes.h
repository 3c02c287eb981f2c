#pragma once

// The host's side of process for tests that drive the frame through the real interfaces: the
// host library's lists with builders, and a queue that plays a careless host. Header-only:
// only the VST 3 tests include it.

#include "platform/vst3/host/HostEventList.h"
#include "platform/vst3/host/HostParameterChanges.h"
#include "platform/vst3/host/OwnInterface.h"

#include <map>
#include <utility>
#include <vector>

namespace korvane::test
{

using Points = std::vector<std::pair<Steinberg::int32, double>>;

// The host library's event list, roomy enough for any test, with builders; one read can be
// made to fail.
class HostEventList final : public vst3host::HostEventList
{
public:
    using Event = Steinberg::Vst::Event;
    static constexpr Steinberg::int32 kCapacity = 512;

    HostEventList() : vst3host::HostEventList(kCapacity) {}

    HostEventList& noteOn(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity,
                          Steinberg::int16 channel = 0)
    {
        Event e = at(offset, Event::kNoteOnEvent);
        address(e.noteOn, channel, pitch);
        e.noteOn.velocity = velocity;
        return add(e);
    }

    HostEventList& noteOff(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity,
                           Steinberg::int16 channel = 0)
    {
        Event e = at(offset, Event::kNoteOffEvent);
        address(e.noteOff, channel, pitch);
        e.noteOff.velocity = velocity;
        return add(e);
    }

    HostEventList& polyPressure(Steinberg::int32 offset, Steinberg::int16 pitch, float pressure,
                                Steinberg::int16 channel = 0)
    {
        Event e = at(offset, Event::kPolyPressureEvent);
        address(e.polyPressure, channel, pitch);
        e.polyPressure.pressure = pressure;
        return add(e);
    }

    HostEventList& other(Steinberg::int32 offset, Steinberg::uint16 type)
    {
        return add(at(offset, type));
    }

    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Event& e) override
    {
        if (index == failingIndex)
            return Steinberg::kInvalidArgument;
        return vst3host::HostEventList::getEvent(index, e);
    }

    Steinberg::int32 failingIndex = -1; // getEvent refuses this index

private:
    template <typename Note>
    static void address(Note& note, Steinberg::int16 channel, Steinberg::int16 pitch)
    {
        note.channel = channel;
        note.pitch = pitch;
        note.noteId = -1;
    }
    static Event at(Steinberg::int32 offset, Steinberg::uint16 type)
    {
        Event e{};
        e.type = type;
        e.sampleOffset = offset;
        return e;
    }
    HostEventList& add(Event e)
    {
        addEvent(e);
        return *this;
    }
};

// The host library's parameter changes, roomy enough for any test, filled a parameter at a
// time.
class HostParameterChanges final : public vst3host::HostParameterChanges
{
public:
    static constexpr Steinberg::int32 kParameters = 1024;
    static constexpr Steinberg::int32 kPointsEach = 16;

    HostParameterChanges() : vst3host::HostParameterChanges(kParameters, kPointsEach) {}

    using vst3host::HostParameterChanges::add;
    void add(Steinberg::Vst::ParamID id, const Points& points)
    {
        Steinberg::int32 index = 0;
        if (Steinberg::Vst::IParamValueQueue* queue = addParameterData(id, index))
            for (const auto& [offset, value] : points)
                queue->addPoint(offset, value, index);
    }
};

// The last value of each parameter in a list, as a host reads what a processor reported.
inline std::map<Steinberg::Vst::ParamID, double>
lastValues(Steinberg::Vst::IParameterChanges& changes)
{
    std::map<Steinberg::Vst::ParamID, double> values;
    for (Steinberg::int32 k = 0; k < changes.getParameterCount(); ++k)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(k);
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        if (queue &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == Steinberg::kResultOk)
            values[queue->getParameterId()] = value;
    }
    return values;
}

// A parameter's points exactly as a test scripts them, however disordered, as a careless host
// might send them; reads are counted and one can be made to fail.
class ScriptedParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    ScriptedParamValueQueue(Steinberg::Vst::ParamID id, Points points)
        : id(id), points(std::move(points))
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

    // The script is the whole queue.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                           Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return vst3host::queryOwnInterface<Steinberg::Vst::IParamValueQueue>(this, iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID id;
    Points points;
    // Keeps adding up over the object's life; a test that wants the reads of a single block has to
    // reset it.
    int reads = 0;
    // getPoint fails for this index, as a broken host's might.
    Steinberg::int32 failingIndex = -1;
};

} // namespace korvane::test
