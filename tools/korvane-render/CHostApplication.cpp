/*
 * Tells the plug-in the name of its host and answers every request for a host-made object with a
 * null pointer and kResultFalse.
 */
#include "tools/korvane-render/CHostApplication.h"

namespace korvane::render
{

using namespace Steinberg;

tresult PLUGIN_API CHostApplication::getName(Vst::String128 name)
{
    static constexpr char kName[] = "korvane-render";
    static_assert(sizeof kName <= 128);
    // sizeof counts the terminating zero, so the loop copies 15 units: 14 characters and the end
    // mark.
    for (std::size_t i = 0; i < sizeof kName; ++i)
        name[i] = static_cast<Vst::TChar>(kName[i]);
    return kResultOk;
}

tresult PLUGIN_API CHostApplication::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API CHostApplication::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IHostApplication)
    QUERY_INTERFACE(iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace korvane::render
