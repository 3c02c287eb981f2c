#include "frame/vst3/Processor.h"

#include "frame/vst3/HostCall.h"

#include "base/source/fstreamer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Deva2DEV3
{

namespace
{
// Stream values that hold no number are not stored: the control keeps what it has.
bool storable(double v)
{
    return std::isfinite(v);
}

// A double beyond single precision stands at its largest value, which the control's range
// then limits; converting it as it is would be undefined.
float toSingle(double v)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kLargest, kLargest));
}

// Reads one control value of the descriptor's type; false when the stream ran out.
bool readControlValue(IBStreamer& s, const CControlSpec& d, double& value, bool& present)
{
    present = true;
    switch (d.dataType)
    {
    case dataInt:
    {
        int32 v = 0;
        if (!s.readInt32(v))
            return false;
        value = v;
        return true;
    }
    case dataFloat:
    {
        float v = 0.0f;
        if (!s.readFloat(v))
            return false;
        value = v;
        return true;
    }
    case dataDouble:
        return s.readDouble(value);
    case dataUInt:
    {
        uint32 v = 0;
        if (!s.readInt32u(v))
            return false;
        value = v;
        return true;
    }
    default:
        present = false;
        return true;
    }
}

// Reads the stream field by field, handing each control value, the bypass flag and each joystick
// axis to its callback; values that hold no number are read but not handed on. False as soon
// as a field cannot be read in full: what was handed on before stays applied.
template <typename OnControl, typename OnBypass, typename OnAxis>
bool readStateStream(IBStream* state, const CPlugIn& plugIn, OnControl onControl, OnBypass onBypass,
                     OnAxis onAxis)
{
    IBStreamer s(state, kLittleEndian);
    int64 joystickFlag = 0;
    if (!s.readInt64(joystickFlag))
        return false;
    for (uint32_t i = 0; i < plugIn.m_controlCount; ++i)
    {
        const CControlSpec* d = plugIn.controlAt(i);
        if (!d)
            continue;
        double value = 0.0;
        bool present = false;
        if (!readControlValue(s, *d, value, present))
            return false;
        if (present && storable(value))
            onControl(i, toSingle(value));
    }
    int16 bypass = 0;
    if (!s.readInt16(bypass))
        return false;
    onBypass(bypass != 0);
    if (joystickFlag == 0)
        return true;
    for (int axis = 0; axis < 2; ++axis)
    {
        float v = 0.0f;
        if (!s.readFloat(v))
            return false;
        if (storable(v))
            onAxis(axis, v);
    }
    return true;
}

} // namespace

tresult PLUGIN_API Processor::getState(IBStream* state)
try
{
    if (!m_plugIn || !state)
        return kResultFalse;
    // Without a view there is no context of our own: a host saves at the top of an action of
    // its own, never while it handles our restart, and a host that caches values compares
    // them with what it saved.
    deliverOwedNotices();
    IBStreamer s(state, kLittleEndian);
    if (!s.writeInt64(1))
        return kResultFalse;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        // The host's view: values the UI thread posted count before the audio thread took them.
        const float v = m_plugIn->hostPlain(i);
        bool ok = true;
        switch (d->dataType)
        {
        case dataInt:
            ok = s.writeInt32(static_cast<int32>(v));
            break;
        case dataFloat:
            ok = s.writeFloat(v);
            break;
        case dataDouble:
            ok = s.writeDouble(static_cast<double>(v));
            break;
        case dataUInt:
            ok = s.writeInt32u(static_cast<uint32>(v));
            break;
        default:
            break;
        }
        if (!ok)
            return kResultFalse;
    }
    float x = 0.0f, y = 0.0f;
    m_plugIn->hostJoystick(x, y);
    if (!s.writeInt16(bypassed() ? 1 : 0) || !s.writeFloat(x) || !s.writeFloat(y))
        return kResultFalse;
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::setState(IBStream* state)
try
{
    if (!m_plugIn || !state)
        return kResultFalse;
    m_plugIn->m_restoreCount.fetch_add(1, std::memory_order_release);
    // The values go to the audio thread's next block; with nothing rendering they apply now.
    const bool complete = readStateStream(
        state, *m_plugIn, [&](uint32_t i, float value) { m_plugIn->postPlain(i, value); },
        [&](bool on) { m_bypass.store(on, std::memory_order_relaxed); },
        [&](int axis, float v) { m_plugIn->postJoystickAxis(axis, v); });
    if (!m_plugIn->m_processingActive)
        m_plugIn->applyPostedControls();
    return complete ? kResultOk : kResultFalse;
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::setComponentState(IBStream* state)
try
{
    if (!m_plugIn || !state)
        return kResultFalse;
    // Host parameters are set through their own plain-to-normalized conversion (tapers apply).
    const auto setPlainParameter = [&](ParamID id, double plain)
    {
        if (Parameter* p = parameters.getParameter(id))
            EditController::setParamNormalized(id, p->toNormalized(plain));
    };
    const bool complete = readStateStream(
        state, *m_plugIn, [&](uint32_t i, float value) { setPlainParameter(i, value); },
        [&](bool on) { setPlainParameter(kBypassId, on ? 1.0 : 0.0); },
        [&](int axis, float v)
        { setPlainParameter(axis == 0 ? kJoystickXId : kJoystickYId, v * 0.5 + 0.5); });
    if (!complete)
        return kResultFalse;
    applyControlUpdates();
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

} // namespace Deva2DEV3
