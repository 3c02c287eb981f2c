/*
 * Keeps events in a growing array, appended in call order and read back by index as copies.
 */
#include "tools/korvane-render/CHostEventList.h"

namespace korvane::render
{

using namespace Steinberg;

int32 PLUGIN_API CHostEventList::getEventCount()
{
    return static_cast<int32>(m_events.size());
}

tresult PLUGIN_API CHostEventList::getEvent(int32 index, Vst::Event& e)
{
    // Valid indices run from 0 to the count minus one, so an empty list refuses any index and
    // leaves e untouched.
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    e = m_events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API CHostEventList::addEvent(Vst::Event& e)
{
    m_events.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API CHostEventList::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE(iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace korvane::render
