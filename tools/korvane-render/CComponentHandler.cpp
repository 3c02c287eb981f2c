#include "tools/korvane-render/CComponentHandler.h"

#include "platform/vst3/host/OwnInterface.h"

namespace korvane::render
{

using namespace Steinberg;

tresult PLUGIN_API CComponentHandler::beginEdit(Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    m_edits.emplace_back(id, value);
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::endEdit(Vst::ParamID)
{
    return kResultOk;
}

// The renderer reads parameter values from the controller whenever it needs them, so a
// request to re-read them needs no action.
tresult PLUGIN_API CComponentHandler::restartComponent(int32)
{
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::queryInterface(const TUID iid, void** obj)
{
    return vst3host::queryOwnInterface<Vst::IComponentHandler>(this, iid, obj);
}

} // namespace korvane::render
