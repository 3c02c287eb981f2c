/*
 * Events are copied in at the end and copied out by index, within the preset capacity.
 */
#include "platform/vst3/host/HostEventList.h"

#include "platform/vst3/host/OwnInterface.h"

namespace korvane::vst3host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API HostEventList::getEvent(int32 index, Event& e)
{
    const Event* found = m_events.at(index);
    if (!found)
        return kInvalidArgument;
    e = *found;
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Event& e)
{
    // Inserting at the current size appends: no stored event moves, and sample offsets play no
    // part in the order.
    return m_events.insert(m_events.size(), e) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API HostEventList::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IEventList>(this, iid, obj);
}

} // namespace korvane::vst3host
