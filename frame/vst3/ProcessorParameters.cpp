/*
 * Publishes the plug-in's controls to the host as parameters and keeps each value in step between
 * the controller's Parameter objects, the plug-in and the editor. A control's position in the
 * plug-in doubles as its parameter id, so one index reaches its spec, its Parameter and its update
 * queue. A value the host sets goes into the controller, then to the editor as a message, then to
 * the plug-in as a posted edit. Values the plug-in wrote itself come back through
 * catchUpController, which the value and text entries run first. Changes the host did not make are
 * marked as owed and told to it later, outside its own calls.
 */
#include "frame/vst3/Processor.h"

#include "frame/vst3/CVSTParamUpdateQueue.h"
#include "frame/vst3/FastMath.h"
#include "frame/vst3/HostCall.h"
#include "frame/vst3/LinearParameter.h"
#include "frame/vst3/LogParameter.h"
#include "frame/vst3/PeakParameter.h"
#include "frame/vst3/ProcessorText.h"
#include "frame/vst3/VoltOctaveParameter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

namespace Deva2DEV3
{
using Steinberg::Vst::Deva2DEV3::LinearParameter;
using Steinberg::Vst::Deva2DEV3::LogParameter;
using Steinberg::Vst::Deva2DEV3::PeakParameter;
using Steinberg::Vst::Deva2DEV3::VoltOctaveParameter;

namespace
{
// Equal to the SDK's kRootUnitId. The parameters that take a unit are placed here, the unit that
// also carries the program list.
constexpr int32 kUnitZero = 0;
// Not the SDK's kRootUnitId, which is 0: this unit has id 1 and hangs below unit 0.
constexpr UnitID kRootUnit = 1; // "RootUnit"
// changeProgram divides by both constants in turn. Their product is about 1.9997, so together they
// come close to halving the sum or difference of the two stored joystick values.
constexpr double kSqrt2 = 1.41421356;
constexpr double kSqrt2Short = 1.414; // the program change's second divisor, as it stands

// NaN fails both comparisons and lands on 0; host entries refuse it before this.
ParamValue limitToUnit(ParamValue v)
{
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}
} // namespace

// Builds the Parameter that suits the control's kind, data type and taper, and registers it under
// the control's position. Positions have to stay below 2048, the lowest frame id, because
// applyParameterChanges looks an id up as a control before it tries the frame parameters. The
// container takes ownership of what addParameter receives.
void Processor::publishControl(uint32_t position, const CControlSpec& d)
{
    const Text128 title(d.displayName.c_str());
    const Text128 units(d.units.c_str());
    // The four control kinds go on to get a value parameter. Kinds not named here get none, so
    // getParameterObject can return null for a valid position and callers have to test for it.
    switch (d.kind)
    {
    case kindControl:
    case kindSwitch:
    case kindControlAlt:
    case kindControlAlt2:
        break;
    case kindMeter:
    {
        // Meters flow from the plug-in to the host: read-only, starting at 0, and remembered in
        // m_meterParamIds so that reportMeters can find them after each rendered block.
        auto* meter = new PeakParameter(ParameterInfo::kIsReadOnly, position, title.value);
        meter->setNormalized(0.0);
        parameters.addParameter(meter);
        m_meterParamIds.push_back(position);
        return;
    }
    default:
        return;
    }

    // What the plug-in holds at this moment becomes the default of the tapered and linear
    // parameters, so its controls must have their initial values before they are published.
    const double current = m_plugIn->getPlain(position);
    const int32 precision = d.dataType == dataInt ? 0 : static_cast<int32>(d.precision);
    Parameter* p = nullptr;
    if (d.dataType == dataUInt)
    {
        auto* list = new StringListParameter(title.value, position, nullptr,
                                             ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                                             kUnitZero);
        const std::string items = d.enumList.c_str();
        std::size_t start = 0;
        // Splits at commas. With "A,B" the first pass takes "A" and moves start to 2, the second
        // finds no comma, takes "B" and moves start to 4, past the size of 3, which ends the loop.
        // An empty string adds no entry; a trailing comma adds an empty last one. Entry order
        // matters, since the host's value selects an entry by index.
        while (start <= items.size() && !items.empty())
        {
            const std::size_t comma = std::min(items.find(',', start), items.size());
            std::string item = items.substr(start, comma - start);
            if (item == "SWITCH_OFF")
                item = "OFF";
            else if (item == "SWITCH_ON")
                item = "ON";
            list->appendString(Text128(item.c_str()).value);
            start = comma + 1;
        }
        p = list;
    }
    else if (d.logTaper)
    {
        // logTaper is tested before voltOctaveTaper, the same order as in hostToLinear and
        // changeProgram. The three must agree, or the host's display and the plug-in's value would
        // follow different curves.
        p = new LogParameter(title.value, position, units.value, 0, ParameterInfo::kCanAutomate,
                             d.minValue, d.maxValue, current, kUnitZero);
    }
    else if (d.voltOctaveTaper)
    {
        p = new VoltOctaveParameter(title.value, position, units.value, 0,
                                    ParameterInfo::kCanAutomate, d.minValue, d.maxValue, current,
                                    kUnitZero);
    }
    else
    {
        p = new LinearParameter(title.value, position, units.value, d.minValue, d.maxValue, current,
                                ParameterInfo::kCanAutomate, kUnitZero);
    }
    // A list shows the text of its entries, so digits after the point mean nothing to it.
    if (d.dataType != dataUInt)
        p->setPrecision(precision);
    parameters.addParameter(p);
}

// Registers the controls first, then the frame's own parameters, then the units and the program
// list. The plug-in must exist, and the calling thread is recorded as the UI thread that
// catchUpController and deliverOwedNotices compare against.
void Processor::publishParameters()
{
    m_uiThread = std::this_thread::get_id();
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        publishControl(i, *d);
        // Indexed, not grown: m_paramQueues must already have a slot for each control position.
        if (m_useQueues)
            m_paramQueues[i] = std::make_unique<CVSTParamUpdateQueue>(&m_granularity);
    }

    // Adds a frame parameter with the plain range 0 to 1, so its plain and normalized values
    // coincide. A negative precision leaves the parameter's own setting alone.
    const auto addRange = [&](const char* title, ParamID id, double defaultPlain, int32 precision,
                              int32 flags = ParameterInfo::kCanAutomate)
    {
        auto* p = new LinearParameter(Text128(title).value, id, nullptr, 0.0, 1.0, defaultPlain,
                                      flags, kUnitZero);
        if (precision >= 0)
            p->setPrecision(precision);
        parameters.addParameter(p);
    };
    // 0.5 is the stick's centre: the plug-in receives 2 * 0.5 - 1 = 0 on each axis.
    addRange("VectorJoystick X", kJoystickXId, 0.5, 2);
    addRange("VectorJoystick Y", kJoystickYId, 0.5, 2);
    // The buttons and the MIDI-controller parameters are gestures, not settings: the state does
    // not hold them, so hosts must neither list, automate nor store them. The host's MIDI
    // mapping still delivers them.
    constexpr int32 kGesture = ParameterInfo::kIsHidden;
    const ParamID buttonIds[CPlugIn::kButtonCount] = {kButton1Id, kButton2Id, kButton3Id};
    // A button without a name gets no parameter, so the host does not see it. Array order fixes
    // which id each button has.
    for (int b = 0; b < CPlugIn::kButtonCount; ++b)
        if (!m_plugIn->m_buttonNames[b].empty())
            addRange(m_plugIn->m_buttonNames[b].c_str(), buttonIds[b], 0.0, 0, kGesture);
    addRange("Bypass", kBypassId, 0.0, -1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    // A host may still send every parameter back: the default must be the centre, no bend.
    addRange("PitchBend", kPitchBendId, 0.5, 1, kGesture);
    addRange("MIDI Vol", kMidiVolumeId, 0.0, 1, kGesture);
    addRange("MIDI Pan", kMidiPanId, 0.0, 1, kGesture);
    addRange("MIDI Mod Wheel", kModWheelId, 0.0, 1, kGesture);
    addRange("MIDI Expression", kMidiExpressionId, 0.0, 1, kGesture);
    addRange("MIDI Channel Pressure", kChannelPressureId, 0.0, 1, kGesture);
    addRange("MIDI Sustain Pedal", kSustainPedalId, 0.0, 1, kGesture);
    addRange("All Notes Off", kAllNotesOffId, 0.0, 1, kGesture);

    const bool hasPrograms =
        std::any_of(std::begin(m_plugIn->m_presetNames), std::end(m_plugIn->m_presetNames),
                    [](const std::string& name) { return !name.empty(); });

    // Hosts read the program list from unit 0, the root of the tree.
    m_units.push_back(owned(new Unit(Text128("RootUnit").value, kRootUnit, kRootUnitId)));
    if (!hasPrograms)
        return;
    // Unit 0 has no parent and refers to the program list by kPresetsId, the same number that
    // identifies the parameter selecting from it.
    m_units.push_back(
        owned(new Unit(Text128("PresetsUnit").value, kRootUnitId, kNoParentUnitId, kPresetsId)));
    // Borrowed pointer: the parameter container owns the object once it is added below. It stays
    // null when the plug-in names no presets, which is why setParamNormalized tests it before
    // changing a program.
    m_presetsParameter = new StringListParameter(
        Text128("Factory Presets").value, kPresetsId, nullptr,
        ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, kUnitZero);
    for (const std::string& name : m_plugIn->m_presetNames)
        if (!name.empty())
            m_presetsParameter->appendString(Text128(name.c_str()).value);
    parameters.addParameter(m_presetsParameter);
}

void Processor::notifyParameterChanged(ParamID id, ParamValue value)
{
    if (!m_plugIn)
        return;
    // A record of its own rather than the shared one behind editorMessage(), whose fields have to
    // survive between the editor's messages.
    EditorMessage msg;
    msg.code = parameterChanged;
    msg.value = value;
    msg.parameterId = static_cast<int32_t>(id);
    m_plugIn->onEditorMessage(&msg);
}

// Compares each control in the plug-in with the controller's copy and stores and announces those
// that differ. The thread is checked before the flag is exchanged, so a call from another thread
// cannot use up the notice. The flag is cleared before the loop, so a rewrite that arrives during
// it raises the flag again and the next call repeats the work.
void Processor::catchUpController()
{
    // Hosts ask for values often: one load when nothing is owed. Other threads may ask too
    // (some hosts do from their audio thread): the controller is the UI thread's.
    if (!m_controllerBehind.load(std::memory_order_acquire) || !m_plugIn ||
        std::this_thread::get_id() != m_uiThread ||
        !m_controllerBehind.exchange(false, std::memory_order_acq_rel))
        return;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        Parameter* p = getParameterObject(i);
        if (!d || !p || d->dataType == dataNone)
            continue;
        // A value the host set keeps its own normalized form (a list entry chosen anywhere in
        // its step) unless the plug-in really holds another.
        const double plain = m_plugIn->hostPlain(i);
        // The tolerance grows with the range: a control from 0 to 20000 may differ by 0.02, one
        // from 0 to 1 by 0.000001. This absorbs the rounding of a trip through the normalized
        // form.
        const double tolerance = 1e-6 * std::max(1.0f, std::abs(d->maxValue - d->minValue));
        if (std::abs(p->toPlain(p->getNormalized()) - plain) <= tolerance)
            continue;
        const ParamValue h = limitToUnit(p->toNormalized(plain));
        // The base class call stores the value without posting it. Our own setParamNormalized
        // would send it back to the plug-in as if the host had edited it.
        EditController::setParamNormalized(i, h);
        notifyParameterChanged(i, h);
    }
}

void Processor::oweHostNotices()
{
    // The next block reports the values; the restart waits for a context of our own.
    m_reportOwed.store(true, std::memory_order_release);
    m_restartOwed.store(true, std::memory_order_release);
}

void Processor::deliverOwedNotices()
{
    if (std::this_thread::get_id() != m_uiThread || m_delivering)
        return;
    catchUpController();
    // Cleared before the host is called, so a restart that becomes owed while this one runs is
    // kept for the next delivery.
    if (!m_restartOwed.exchange(false, std::memory_order_acq_rel) || !componentHandler)
        return;
    // The host may read values or open views inside restartComponent and so come back here; the
    // flag turns that nested call into a return.
    m_delivering = true;
    componentHandler->restartComponent(kParamValuesChanged);
    m_delivering = false;
}

ParamValue PLUGIN_API Processor::getParamNormalized(ParamID tag)
{
    catchUpController();
    return EditController::getParamNormalized(tag);
}

tresult PLUGIN_API Processor::setParamNormalized(ParamID tag, ParamValue value)
try
{
    // Pending plug-in values are settled first. Left for later, they could be written over the
    // value the host is setting now.
    catchUpController();
    if (std::isnan(value))
        return kResultFalse;
    value = limitToUnit(value);
    const tresult result = EditController::setParamNormalized(tag, value);
    notifyParameterChanged(tag, value);
    if (result == kResultOk && m_plugIn)
        noteHostEdit(tag, value);
    // Last, because a program rewrites the other parameters, and just for a value the controller
    // accepted.
    if (result == kResultOk && tag == kPresetsId && m_plugIn && m_presetsParameter)
        changeProgram(value);
    return result;
}
catch (...)
{
    // An exception must not cross the plug-in interface into the host, so it ends here as a result
    // code.
    return hostCallFailure();
}

void Processor::noteHostEdit(ParamID tag, ParamValue value)
{
    // The host also sends the value through process, but not every host does, and a state it
    // saves before then must already hold what its controller shows: the controls take the
    // value at the audio thread's next block (as a restored value: no file work a button
    // would start; the host's own block does that), or at once while nothing renders.
    if (tag == kBypassId)
    {
        m_bypass.store(value != 0.0, std::memory_order_relaxed);
        return;
    }
    // The stick runs from -1 to 1 in the plug-in: a host value of 0.75 becomes 0.5. Controls are
    // converted from the host's taper to the linear fraction. Other ids, such as the gestures, are
    // not posted, so they reach the plug-in through process alone.
    if (tag == kJoystickXId || tag == kJoystickYId)
        m_plugIn->postJoystickAxis(tag == kJoystickXId ? 0 : 1,
                                   static_cast<float>(2.0 * value - 1.0));
    else if (const CControlSpec* d =
                 tag < m_plugIn->m_controlCount ? m_plugIn->controlAt(tag) : nullptr)
        m_plugIn->postHostEdit(tag, hostToLinear(*d, value));
    else
        return;
    if (!m_plugIn->m_processingActive)
        m_plugIn->applyPostedControls();
}

tresult PLUGIN_API Processor::getParamStringByValue(ParamID tag, ParamValue valueNormalized,
                                                    String128 string)
try
{
    catchUpController();
    if (std::isnan(valueNormalized))
        return string ? kResultFalse : kInvalidArgument;
    return SingleComponentEffect::getParamStringByValue(tag, limitToUnit(valueNormalized), string);
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::getParamValueByString(ParamID tag, TChar* string,
                                                    ParamValue& valueNormalized)
try
{
    catchUpController();
    // Parsed into a local, so the caller's value stays untouched when the text is refused.
    ParamValue parsed = 0.0;
    const tresult result = SingleComponentEffect::getParamValueByString(tag, string, parsed);
    if (result != kResultOk)
        return result;
    if (std::isnan(parsed))
        return kResultFalse;
    valueNormalized = limitToUnit(parsed);
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

ParamValue PLUGIN_API Processor::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    catchUpController();
    Parameter* p = getParameterObject(tag);
    if (std::isnan(valueNormalized))
        valueNormalized = p ? p->getNormalized() : 0.0;
    valueNormalized = limitToUnit(valueNormalized);
    // An id without a parameter has no range to convert with, so the limited value is handed back
    // as it is.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API Processor::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    catchUpController();
    Parameter* p = getParameterObject(tag);
    const ParamValue current = p ? p->getNormalized() : 0.0;
    if (std::isnan(plainValue))
        return current;
    // A conversion can itself produce NaN; the parameter's current value then stands in, as it
    // does for a NaN input.
    const ParamValue n = p ? p->toNormalized(plainValue) : plainValue;
    return std::isnan(n) ? current : limitToUnit(n);
}

// Loads one factory program: each control's preset value, then the joystick, then the controls
// linked to them. Each value goes to the plug-in as a post, to the controller through the base
// class and to the editor as a message. The base class is used because our own setParamNormalized
// would post each value a second time as a host edit.
void Processor::changeProgram(ParamValue value)
{
    // toPlain turns the value into a list index. With four programs the steps are thirds: 1/3
    // gives index 1 and 1.0 gives index 3. The clamp keeps the index inside the preset arrays.
    const int p = std::clamp(static_cast<int>(m_presetsParameter->toPlain(value)), 0,
                             kFactoryProgramCount - 1);
    m_plugIn->m_restoreCount.fetch_add(1, std::memory_order_release);
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        const auto f = static_cast<float>(d->presetValues[p]);
        const float n = (f - d->minValue) / (d->maxValue - d->minValue);
        // n is the linear fraction the plug-in takes, h the same value on the host's taper, the
        // inverse of hostToLinear. A log control from 0 to 10 with preset 5 has n = 0.5 and h =
        // (3.162 - 1) / 9 = 0.24. A volt/octave control from 20 to 20480 with preset 640 has n =
        // 0.03 and h = 5 / 10 = 0.5.
        double h = n;
        if (d->logTaper)
            h = (std::pow(10.0, n) - 1.0) / 9.0;
        else if (d->voltOctaveTaper)
            h = fastLog2(f / d->minValue) / fastLog2(d->maxValue / d->minValue);
        m_plugIn->postNormalized(i, n);
        EditController::setParamNormalized(i, h);
        notifyParameterChanged(i, h);
    }
    const double jx = m_plugIn->m_joystickX.presetValues[p];
    const double jy = m_plugIn->m_joystickY.presetValues[p];
    // Turns the stored pair by 45 degrees into the stick's axes and scales it. A stored pair of 1
    // and 0 gives about 0.5 on both axes, which the host sees as 0.75.
    const double x = (jx - jy) / kSqrt2 / kSqrt2Short;
    const double y = (jx + jy) / kSqrt2 / kSqrt2Short;
    m_plugIn->postJoystickAxis(0, static_cast<float>(x));
    EditController::setParamNormalized(kJoystickXId, x * 0.5 + 0.5);
    notifyParameterChanged(kJoystickXId, x * 0.5 + 0.5);
    m_plugIn->postJoystickAxis(1, static_cast<float>(y));
    EditController::setParamNormalized(kJoystickYId, y * 0.5 + 0.5);
    notifyParameterChanged(kJoystickYId, y * 0.5 + 0.5);
    // After the program's values are in the controller, because the linked controls are worked out
    // from what it holds.
    applyControlUpdates();
    // The program reaches the audio thread's next block; with nothing rendering it applies now.
    if (!m_plugIn->m_processingActive)
        m_plugIn->applyPostedControls();
    // Calling the host from inside its own setParamNormalized can deadlock it.
    oweHostNotices();
}

void Processor::applyControlUpdates()
{
    // Runs inside the host's setParamNormalized or setComponentState, where the host must not
    // be called back (no performEdit, which also needs a gesture): the plug-in gets each value
    // through the handoff, the controller stores it, and the host hears of it from the next
    // block's output changes and the owed restart.
    bool changed = false;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        // Read from the controller on each pass, so a control changed by an earlier one's list is
        // seen here with its new value.
        const ParamValue plain =
            EditController::normalizedParamToPlain(i, EditController::getParamNormalized(i));
        ControlUpdate* list = nullptr;
        if (m_plugIn->collectControlUpdates(static_cast<int>(d->id), &list, true,
                                            static_cast<float>(plain)))
        {
            for (ControlUpdate* node = list; node; node = node->next)
            {
                // The list names controls by their own id, while parameters go by position. An id
                // that no control has, or a value that is not finite, is passed over without
                // ending the list.
                const int32 m = m_plugIn->positionOfControlId(node->controlId);
                if (m < 0 || !std::isfinite(node->value))
                    continue;
                const ParamValue h =
                    limitToUnit(EditController::plainParamToNormalized(m, node->value));
                EditController::setParamNormalized(m, h);
                notifyParameterChanged(m, h);
                m_plugIn->postPlain(static_cast<uint32_t>(m), node->value);
                changed = true;
            }
        }
        // Runs for each control asked, whether or not it returned updates, so a list is released
        // before the next one is collected.
        m_plugIn->releaseControlUpdates(&list);
    }
    if (!changed)
        return;
    if (!m_plugIn->m_processingActive)
        m_plugIn->applyPostedControls();
    oweHostNotices();
}

// The fixed controllers are matched first, so a control that learned one of those numbers does not
// receive it. The channel is ignored: each channel of bus 0 maps alike.
tresult PLUGIN_API Processor::getMidiControllerAssignment(int32 busIndex, int16,
                                                          CtrlNumber midiControllerNumber,
                                                          ParamID& id)
{
    if (!m_plugIn || busIndex != 0)
        return kResultFalse;
    switch (midiControllerNumber)
    {
    case kCtrlModWheel:
        id = kModWheelId;
        return kResultOk;
    case kCtrlVolume:
        id = kMidiVolumeId;
        return kResultOk;
    case kCtrlPan:
        id = kMidiPanId;
        return kResultOk;
    case kCtrlExpression:
        id = kMidiExpressionId;
        return kResultOk;
    case kCtrlSustainOnOff:
        id = kSustainPedalId;
        return kResultOk;
    case kCtrlAllNotesOff:
        id = kAllNotesOffId;
        return kResultOk;
    case kAfterTouch:
        id = kChannelPressureId;
        return kResultOk;
    case kPitchBend:
        id = kPitchBendId;
        return kResultOk;
    default:
        break;
    }
    int32 learned = -1;
    // The search does not stop at a match: when several controls have learned the same controller,
    // the one at the highest position gets it.
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (d && d->midiLearn && d->midiController == static_cast<uint32_t>(midiControllerNumber))
            learned = static_cast<int32>(i);
    }
    if (learned < 0)
    {
        id = 0;
        return kResultFalse;
    }
    id = static_cast<ParamID>(learned);
    return kResultOk;
}

} // namespace Deva2DEV3
