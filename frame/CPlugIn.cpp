/*
 * Holds a plug-in's controls and moves their values between the host, other threads and the
 * plug-in's bound variables. finishControls builds the tables by position, and prepareToRender
 * then starts the smoothers. Values from other threads are limited, posted to the hand-off and
 * drained by the owner; control writes from there, from automation and from exchange records end
 * in writeControl, which stores, publishes and calls onControlChanged. With smoothing, a write may
 * set just a target, and advanceSmoothingNow moves the variable step by step. The two joystick
 * axes use the hand-off slots after the last control and are turned into mix weights.
 */
#include "frame/CPlugIn.h"

#include "frame/IParamUpdateQueue.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSqrt2 = 1.41421356;
constexpr double kJoystickScale = 127.0;  // axis to MIDI-style -128..127
constexpr double kJoystickCentre = 127.0; // after the offset, the centre of 0..254
constexpr double kJoystickSpan = 255.0;
constexpr double kWeightDivisor = 645.0;
constexpr double kPercent = 100.0;

// One-pole coefficient for a time constant in ms, computed in single precision.
float smoothingCoefficient(float timeMs, int sampleRate)
{
    // After timeMs the smoother has covered all but about 0.2 % of the way, e to the power of
    // minus 2 pi. For 100 ms at 44100 Hz that is 4410 samples and a coefficient of about 0.99858.
    // A time of 0 makes the exponent minus infinity and the coefficient 0, so the first step lands
    // on the target.
    const float samples = timeMs * 0.001f * static_cast<float>(sampleRate);
    return std::exp(-6.2831855f / samples);
}

// A target written through the frame since the smoother last moved to it is still to be
// reached; a plug-in's direct write of the variable leaves target and state equal.
bool targetPending(const CControlSpec& d)
{
    return d.dataType == dataDouble ? static_cast<double>(d.smoothTarget) != d.smoothValueDouble
                                    : d.smoothTarget != d.smoothValue;
}

// Starts the smoother from the current value; a pending target (a restore that arrived while
// the host processed) stays the goal, or it would be lost with the glide.
void resetSmoother(CControlSpec& d, float coeffA, double current)
{
    // Both precisions are filled: stepSmoother picks one by data type, while a joystick axis uses
    // the float set.
    d.smoothCoeffA = coeffA;
    d.smoothCoeffB = 1.0f - coeffA;
    d.smoothCoeffADouble = coeffA;
    d.smoothCoeffBDouble = 1.0 - static_cast<double>(coeffA);
    if (!targetPending(d))
        d.smoothTarget = static_cast<float>(current);
    d.smoothValue = d.smoothLast = static_cast<float>(current);
    d.smoothValueDouble = d.smoothLastDouble = current;
}

// One smoothing step; returns true when the output moved (the caller then notifies).
bool stepSmoother(CControlSpec& d, double& out)
{
    if (d.dataType == dataDouble)
    {
        // The state is double although the target is a float. With target 1, state 0 and
        // coefficient 0.9 the outputs run 0.1, 0.19, 0.271 and so on, until rounding makes a step
        // equal to the one before.
        const double y = static_cast<double>(d.smoothTarget) * d.smoothCoeffBDouble +
                         d.smoothCoeffADouble * d.smoothValueDouble;
        d.smoothValueDouble = y;
        if (y != d.smoothLastDouble)
        {
            d.smoothLastDouble = y;
            out = y;
            return true;
        }
    }
    else
    {
        const float y = d.smoothTarget * d.smoothCoeffB + d.smoothCoeffA * d.smoothValue;
        d.smoothValue = y;
        if (y != d.smoothLast)
        {
            d.smoothLast = y;
            out = y;
            return true;
        }
    }
    // Settled: land exactly on the target.
    out = d.smoothTarget;
    // The caller still has to store out, since the last output may differ from the target by a
    // rounding remainder.
    return false;
}
} // namespace

CPlugIn::CPlugIn()
{
    // The axes are descriptors of their own, outside m_controls. 0xB0 is the control-change status
    // of MIDI's first channel, and 16 and 17 are the controller numbers.
    m_joystickX.displayName = "MIDI JS X";
    m_joystickY.displayName = "MIDI JS Y";
    m_joystickX.midiStatus = m_joystickY.midiStatus = 0xB0;
    m_joystickX.midiController = 16;
    m_joystickY.midiController = 17;
    m_joystickX.id = kJoystickXId;
    m_joystickY.id = kJoystickYId;
}

CPlugIn::~CPlugIn()
{
    // m_controls owns the descriptors. The index table holds bare pointers to them, so deleting it
    // frees no descriptor.
    delete[] m_exchangeTable;
    m_controls.removeAll();
    delete[] m_controlsByIndex;
}

bool CPlugIn::prepareToRender()
{
    // Before finishControls has built the tables there is nothing to prepare, which counts as
    // success.
    if (!m_controlsByIndex)
        return true;
    m_smoothedPositions.clear(); // capacity reserved in finishControls: no allocation
    for (uint32_t i = 0; i < m_controlCount; ++i)
        if (CControlSpec* d = m_controlsByIndex[i])
            d->smoothMoving = false;
    // Flags and counter go to zero together: advanceSmoothingNow lowers the counter for each flag
    // it clears, so a flag left over from the last run would put the two out of step.
    m_movingSmoothers = 0;
    for (uint32_t i = 0; i < m_controlCount; ++i)
    {
        CControlSpec* d = m_controlsByIndex[i];
        if (!d || !d->smoothingEnabled || !d->hasSmoothableTarget())
            continue;
        const double current =
            d->dataType == dataDouble ? *d->doubleTarget : static_cast<double>(*d->floatTarget);
        resetSmoother(*d, smoothingCoefficient(d->smoothingTimeMs, m_sampleRate), current);
        // Lists just the controls that can glide, in ascending position, so that a smoothing step
        // need not look at the others.
        m_smoothedPositions.push_back(i);
        wakeSmoother(*d);
    }
    // The axes have no bound variable here; joystickValue is the value they start from.
    for (CControlSpec* axis : {&m_joystickX, &m_joystickY})
        if (axis->smoothingEnabled)
            resetSmoother(*axis, smoothingCoefficient(axis->smoothingTimeMs, m_sampleRate),
                          axis->joystickValue);
    return true;
}

// From here to buildControls the defaults ignore their arguments and report success.
bool CPlugIn::renderFrame(float*, float*, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onControlChanged(int)
{
    return true;
}
bool CPlugIn::onCreated()
{
    return true;
}
bool CPlugIn::onVectorJoystick(float, float, float, float, float, float)
{
    return true;
}
bool CPlugIn::renderBuffer(float*, float*, uint32_t, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::renderBlock(float**, float**, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onNoteOn(uint32_t, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onNoteOff(uint32_t, uint32_t, uint32_t, bool)
{
    return true;
}
bool CPlugIn::onModWheel(uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onPitchBend(uint32_t, int, float)
{
    return true;
}
bool CPlugIn::onMidiClock()
{
    return true;
}
bool CPlugIn::onMidiMessage(uint8_t, uint8_t, uint8_t, uint8_t)
{
    return true;
}
bool CPlugIn::buildControls()
{
    return true;
}

void CPlugIn::onFrameworkMessage(int code, FrameworkMessage* msg)
{
    if (!msg)
        return;
    // One record per control in position order, then one for the X axis and one for Y. The two
    // exchange cases refuse a table of another length as a whole.
    const int expectedRecords = static_cast<int>(m_controlCount) + 2;
    switch (code)
    {
    case kApplyExchangeValues:
    {
        if (!msg->exchangeRecords || !msg->data || !m_controlsByIndex ||
            msg->recordCount != expectedRecords)
            return;
        m_hostInfo = *msg->data;
        const ExchangeRecord* records = msg->exchangeRecords;
        // Unmarked records leave their controls alone. An immediate message writes past the
        // smoother, other messages set its target.
        for (uint32_t i = 0; i < m_controlCount; ++i)
            if (records[i].changed)
                setNormalized(i, msg->immediate, records[i].value);
        const ExchangeRecord& xr = records[m_controlCount];
        const ExchangeRecord& yr = records[m_controlCount + 1];
        // One changed axis is enough to apply both, so the other's record must carry its current
        // value too. The mode in the X record serves for both axes.
        if (!xr.changed && !yr.changed)
            return;
        m_joystickX.joystickMode = m_joystickY.joystickMode = xr.joystickMode;
        for (auto [axis, record] : {std::pair{&m_joystickX, &xr}, std::pair{&m_joystickY, &yr}})
        {
            if (axis->smoothingEnabled && !msg->immediate)
                axis->smoothTarget = record->joystickValue;
            else
                axis->joystickValue = record->joystickValue;
        }
        m_handoff.publish_owner(m_controlCount, xr.joystickValue);
        m_handoff.publish_owner(m_controlCount + 1, yr.joystickValue);
        // Smoothed axes are announced by advanceSmoothingNow as they move; otherwise the values
        // already stand and the weights go out here. X's flag speaks for both axes, because
        // finishControls copies it to Y.
        if (!(m_joystickX.smoothingEnabled && !msg->immediate))
            notifyJoystick(xr.joystickMode);
        return;
    }
    case kPublishMeters:
    {
        if (!m_exchangeTable || !m_controlsByIndex || msg->recordCount != expectedRecords)
            return;
        for (uint32_t i = 0; i < m_controlCount; ++i)
        {
            const CControlSpec* d = m_controlsByIndex[i];
            if (!d || d->exchangeIndex < 0 || d->exchangeIndex >= expectedRecords)
                continue;
            ExchangeRecord& record = m_exchangeTable[d->exchangeIndex];
            // Cleared first, so that of the controls' records only meters with a source leave here
            // marked as changed.
            record.changed = false;
            if (d->kind == kindMeter && d->meterSource)
            {
                record.value = *d->meterSource;
                record.changed = true;
            }
        }
        // The table is lent to the caller: the plug-in frees it in its destructor or when
        // finishControls builds a new one.
        msg->exchangeOut = m_exchangeTable;
        return;
    }
    case kTransportUpdate:
        if (msg->data)
            m_hostInfo = *msg->data;
        return;
    default:
        return;
    }
}

bool CPlugIn::collectControlUpdates(int, ControlUpdate**, bool, float)
{
    // False means there is no list to push, and the editor then reads no nodes.
    return false;
}

void CPlugIn::releaseControlUpdates(ControlUpdate** list)
{
    if (!list)
        return;
    while (*list)
    {
        // The link is read before its node is deleted. The head ends as null, so a second call on
        // the same list finds nothing to free.
        ControlUpdate* next = (*list)->next;
        delete *list;
        *list = next;
    }
}

void* CPlugIn::onEditorMessage(EditorMessage*)
{
    return nullptr;
}
bool CPlugIn::onAuxInputFrame(AuxInputFrame*)
{
    return true;
}
bool CPlugIn::spareHook()
{
    return true;
}

const CControlSpec* CPlugIn::controlAt(uint32_t position) const
{
    if (!m_controlsByIndex || position >= m_controlCount)
        return nullptr;
    return m_controlsByIndex[position];
}

int32_t CPlugIn::positionOfControlId(int controlId) const
{
    // A linear search: if two controls share an id, the lower position wins. An unknown id gives
    // -1.
    for (uint32_t position = 0; position < m_controlCount; ++position)
    {
        const CControlSpec* d = controlAt(position);
        if (d && static_cast<int>(d->id) == controlId)
            return static_cast<int32_t>(position);
    }
    return -1;
}

void CPlugIn::storeFloatOrDouble(CControlSpec& d, float v, bool viaSmoother)
{
    if (viaSmoother)
    {
        // The variable itself stays as it is until advanceSmoothingNow steps it towards this
        // target.
        d.smoothTarget = v;
        wakeSmoother(d);
        return;
    }
    // storedValue has already made sure that the pointer for this data type is bound.
    if (d.dataType == dataFloat)
        *d.floatTarget = v;
    else
        *d.doubleTarget = static_cast<double>(v);
    if (d.smoothingEnabled)
    {
        // A write that bypasses the smoother also moves it, or the next step would pull the
        // variable back to the old target.
        d.smoothTarget = d.smoothValue = d.smoothLast = v;
        d.smoothValueDouble = d.smoothLastDouble = static_cast<double>(v);
        wakeSmoother(d);
    }
}

void CPlugIn::setNormalized(uint32_t position, bool immediate, float normalized)
{
    const CControlSpec* d = controlAt(position);
    if (!d)
        return;
    // On a range of 20 to 20000, 0.5 gives 10010. Integers are rounded on this path, so 0.37 on 0
    // to 10 becomes 4, whereas setPlain with 3.7 truncates to 3.
    const float v = (d->maxValue - d->minValue) * normalized + d->minValue;
    writeControl(position, v, true, !immediate);
}

void CPlugIn::setPlain(uint32_t position, float value)
{
    writeControl(position, value, false, true);
}

// Works out the value a control will hold without touching its variable, so that posting threads
// and writeControl share the same limits. The content of stored counts only when the result is
// true.
bool CPlugIn::storedValue(const CControlSpec& d, float v, bool roundInt, float& stored)
{
    // A value that is no number has no index or level to store.
    if (!std::isfinite(v))
        return false;
    // Every write lands in the control's range, whatever its source (a state stream, a program,
    // a preset record): the sound engine relies on it, and the host shows the limited value.
    v = std::clamp(v, std::min(d.minValue, d.maxValue), std::max(d.minValue, d.maxValue));
    // Limits keep the integer conversions defined even for a range wider than the type.
    constexpr float kIntLimit = 2147483520.0f;  // largest float below 2^31
    constexpr float kUIntLimit = 4294967040.0f; // largest float below 2^32
    switch (d.dataType)
    {
    case dataInt:
        if (!d.intTarget)
            return false;
        // Halves round up: 2.5 gives 3 and -2.5 gives -2. The limit lies below 2^31 because
        // 2147483647 as a float becomes 2147483648, one more than an int can hold.
        stored = std::clamp(roundInt ? std::floor(v + 0.5f) : std::trunc(v), -kIntLimit, kIntLimit);
        return true;
    case dataFloat:
    case dataDouble:
        stored = v;
        return d.hasSmoothableTarget();
    case dataUInt:
        if (!d.uintTarget)
            return false;
        // An index is rounded whatever roundInt says, and a negative one becomes 0.
        stored = std::clamp(std::floor(v + 0.5f), 0.0f, kUIntLimit);
        return true;
    default:
        return false;
    }
}

void CPlugIn::writeControl(uint32_t position, float v, bool roundInt, bool viaSmoother)
{
    CControlSpec* d = const_cast<CControlSpec*>(controlAt(position));
    float stored = 0.0f;
    // A refused value leaves the variable and the published value as they were, and the plug-in is
    // not told.
    if (!d || !storedValue(*d, v, roundInt, stored))
        return;
    switch (d->dataType)
    {
    case dataInt:
        *d->intTarget = static_cast<int>(stored);
        break;
    case dataUInt:
    {
        const auto k = static_cast<uint32_t>(stored);
        // An unchanged value is no change, unless it is the echo of a host edit applied
        // quietly before.
        const bool echo = !m_restoringControls && m_echoAwaited && m_echoAwaited[position];
        // The awaited echo is used up by the first write outside a drain, whether or not the index
        // differs.
        if (!m_restoringControls && m_echoAwaited)
            m_echoAwaited[position] = false;
        if (*d->uintTarget == k && !echo)
            return;
        *d->uintTarget = k;
        break;
    }
    default:
        storeFloatOrDouble(*d, stored, viaSmoother && d->smoothingEnabled);
        break;
    }
    // Publishes the limited goal, not the place the smoother has reached; a newer post that is
    // still waiting keeps its slot. onControlChanged follows last, though a smoothed variable may
    // still hold its old value at that point.
    m_handoff.publish_owner(position, stored);
    m_batchChanged = m_batchChanged || m_batchDepth != 0;
    onControlChanged(static_cast<int>(d->id));
}

void CPlugIn::setProcessingActive(bool active)
{
    if (active)
    {
        // Published before the flag goes up, because from then on hostPlain reads the hand-off in
        // place of the variables.
        republishControls();
        m_processingActive = true;
    }
    else
    {
        // Lowered first: applyPostedControlsNow hands this flag to writeControl as the choice of
        // smoothing, and with it down the posted values land without a glide.
        m_processingActive = false;
        applyPostedControls();
    }
    onProcessingChanged(active);
}

void CPlugIn::onProcessingChanged(bool) {}

void CPlugIn::postPlain(uint32_t position, float value)
{
    // This value is no host edit, so a mark left by an earlier one is taken back, or the drain
    // would wait for an echo of it.
    if (m_hostEditPosted && position < m_controlCount)
        m_hostEditPosted[position].store(false, std::memory_order_relaxed);
    const CControlSpec* d = controlAt(position);
    float stored = 0.0f;
    // Limited before it is posted, so readers on other threads see the value the control will take
    // and not the raw request.
    if (d && storedValue(*d, value, false, stored))
        m_handoff.post_any(position, stored);
}

void CPlugIn::postNormalized(uint32_t position, float normalized)
{
    if (m_hostEditPosted && position < m_controlCount)
        m_hostEditPosted[position].store(false, std::memory_order_relaxed);
    postNormalizedValue(position, normalized);
}

void CPlugIn::postHostEdit(uint32_t position, float normalized)
{
    // Raised before the value goes: a drain that takes an older value with this flag only
    // makes an unchanged echo count, it never loses a user's move.
    if (m_hostEditPosted && position < m_controlCount)
        m_hostEditPosted[position].store(true, std::memory_order_release);
    postNormalizedValue(position, normalized);
}

void CPlugIn::postNormalizedValue(uint32_t position, float normalized)
{
    // Integers are rounded before posting, so the truncating write in the drain changes nothing:
    // 3.7 is posted as 4 and stored as 4.
    const CControlSpec* d = controlAt(position);
    float stored = 0.0f;
    if (d && storedValue(*d, (d->maxValue - d->minValue) * normalized + d->minValue, true, stored))
        m_handoff.post_any(position, stored);
}

void CPlugIn::postJoystickAxis(int axis, float value)
{
    // An axis spans -1..1, like the host parameter it shows as.
    if (std::isfinite(value))
        m_handoff.post_any(m_controlCount + (axis == 0 ? 0 : 1), std::clamp(value, -1.0f, 1.0f));
}

void CPlugIn::applyPostedControlsNow()
{
    // While this is set, writeControl leaves the echo marks alone; the drain sets them itself
    // after each control write, from the mark that postHostEdit raised. Slots from m_controlCount
    // on are the axes, X first, and a posted axis value switches its mode to true.
    m_restoringControls = true;
    beginControlBatch();
    m_handoff.drain_owner(
        [this](uint32_t slot, float value)
        {
            // With nothing rendering there is no glide: a smoothed control lands at once, or
            // the next preparation would start its smoother from the old value.
            if (slot < m_controlCount)
            {
                writeControl(slot, value, false, m_processingActive);
                if (m_echoAwaited)
                    m_echoAwaited[slot] = m_hostEditPosted[slot].load(std::memory_order_acquire);
            }
            else if (slot == m_controlCount)
                setJoystickX(true, value);
            else
                setJoystickY(true, value);
        });
    endControlBatch();
    m_restoringControls = false;
}

void CPlugIn::republishControls()
{
    m_controlsRewritten = false;
    // A slot whose latest post has not been taken keeps that post; the other control slots show
    // the target of the control.
    for (uint32_t i = 0; i < m_controlCount; ++i)
        m_handoff.publish_owner(i, targetPlain(i));
    m_handoff.publish_owner(m_controlCount, m_joystickX.joystickValue);
    m_handoff.publish_owner(m_controlCount + 1, m_joystickY.joystickValue);
}

float CPlugIn::hostPlain(uint32_t position) const
{
    // While processing, the variables belong to the rendering side, so the published copy is read;
    // otherwise the control is read directly.
    return m_processingActive ? m_handoff.published_any(position) : targetPlain(position);
}

float CPlugIn::targetPlain(uint32_t position) const
{
    // A smoothed control is where it was set, not where the smoother has got to.
    const CControlSpec* d = controlAt(position);
    if (d && d->smoothingEnabled && d->hasSmoothableTarget())
        return d->smoothTarget;
    return getPlain(position);
}

void CPlugIn::hostJoystick(float& x, float& y) const
{
    if (!m_processingActive)
    {
        getJoystick(x, y);
        return;
    }
    x = m_handoff.published_any(m_controlCount);
    y = m_handoff.published_any(m_controlCount + 1);
}

float CPlugIn::getPlain(uint32_t position) const
{
    const CControlSpec* d = controlAt(position);
    if (!d)
        return 0.0f;
    switch (d->dataType)
    {
    case dataInt:
        return d->intTarget ? static_cast<float>(*d->intTarget) : 0.0f;
    case dataFloat:
        return d->floatTarget ? *d->floatTarget : 0.0f;
    case dataDouble:
        return d->doubleTarget ? static_cast<float>(*d->doubleTarget) : 0.0f;
    case dataUInt:
        return d->uintTarget ? static_cast<float>(*d->uintTarget) : 0.0f;
    default:
        return 0.0f;
    }
}

float CPlugIn::getNormalized(uint32_t position) const
{
    const CControlSpec* d = controlAt(position);
    if (!d || d->dataType == dataNone)
        return 0.0f;
    // The inverse of setNormalized, taken from the variable itself: 10010 on 20 to 20000 gives
    // 0.5. During a glide it reports where the smoother has got to, unlike targetPlain.
    return (getPlain(position) - d->minValue) / (d->maxValue - d->minValue);
}

void CPlugIn::notifyJoystick(bool mode)
{
    // Each weight depends on x and y together, so a move of one axis sends the whole set.
    const JoystickMix m =
        computeJoystickMix(m_joystickX.joystickValue, m_joystickY.joystickValue, mode);
    onVectorJoystick(static_cast<float>(m.aWeight), static_cast<float>(m.bWeight),
                     static_cast<float>(m.cWeight), static_cast<float>(m.dWeight),
                     static_cast<float>(m.acMix), static_cast<float>(m.bdMix));
}

void CPlugIn::setJoystickX(bool mode, float x)
{
    // Readers see the new position at once, even when the axis still has to glide there. In that
    // case advanceSmoothingNow sends the weights, not this call.
    m_handoff.publish_owner(m_controlCount, x);
    m_joystickX.joystickMode = mode;
    if (m_joystickX.smoothingEnabled)
    {
        m_joystickX.smoothTarget = x;
        return;
    }
    m_joystickX.joystickValue = x;
    notifyJoystick(mode);
}

void CPlugIn::setJoystickY(bool mode, float y)
{
    m_handoff.publish_owner(m_controlCount + 1, y);
    m_joystickY.joystickMode = mode;
    if (m_joystickY.smoothingEnabled)
        m_joystickY.smoothTarget = y;
    else
        m_joystickY.joystickValue = y;
    // X's flag decides for both axes, as in advanceSmoothingNow, which looks at X's alone.
    if (!m_joystickX.smoothingEnabled)
        notifyJoystick(m_joystickX.joystickMode);
}

void CPlugIn::getJoystick(float& x, float& y) const
{
    x = m_joystickX.joystickValue;
    y = m_joystickY.joystickValue;
}

void CPlugIn::attachUpdateQueue(uint32_t position, IParamUpdateQueue* queue)
{
    if (position >= m_controlCount || !m_controlsByIndex[position])
        return;
    CControlSpec& d = *m_controlsByIndex[position];
    // The list stays sorted and free of duplicates, so automation is applied in position order. A
    // position is listed while its queue is set, which lets applyQueuedAutomationNow use the queue
    // without a null test; passing a null queue takes the position out.
    const auto at = std::lower_bound(m_queuedPositions.begin(), m_queuedPositions.end(), position);
    const bool listed = at != m_queuedPositions.end() && *at == position;
    d.updateQueue = queue;
    if (queue && !listed)
        m_queuedPositions.insert(at, position); // capacity reserved: no allocation
    else if (!queue && listed)
        m_queuedPositions.erase(at);
}

void CPlugIn::detachUpdateQueues()
{
    // Both sides are cleared, so that no descriptor keeps a queue the list has forgotten.
    for (uint32_t position : m_queuedPositions)
        m_controlsByIndex[position]->updateQueue = nullptr;
    m_queuedPositions.clear();
}

void CPlugIn::applyQueuedAutomationNow()
{
    // Control changes never attach or detach queues, so the list holds still during the walk.
    beginControlBatch();
    for (uint32_t position : m_queuedPositions)
    {
        double value = 0.0;
        // The queue delivers the course of the value itself, so it is written past the smoother.
        // Without a next value the control stays as it is.
        if (m_controlsByIndex[position]->updateQueue->getNextValue(&value))
            setNormalized(position, true, static_cast<float>(value));
    }
    endControlBatch();
}

void CPlugIn::advanceSmoothingNow()
{
    // The coefficient counts in samples, so the set time holds when this runs once per sample. Run
    // once every 32 samples, a glide of 100 ms would stretch to 3200 ms.
    for (uint32_t position : m_smoothedPositions)
    {
        CControlSpec& d = *m_controlsByIndex[position];
        if (!d.smoothMoving)
            continue;
        double y = 0.0;
        const bool moved = stepSmoother(d, y);
        // Stored in both cases: when the step did not move, y is the exact target.
        if (d.dataType == dataDouble)
            *d.doubleTarget = y;
        else
            *d.floatTarget = static_cast<float>(y);
        if (moved)
        {
            onControlChanged(static_cast<int>(d.id));
        }
        else
        {
            // A step that did not move reached the fixed point: every later one would repeat it.
            d.smoothMoving = false;
            --m_movingSmoothers;
        }
    }
    if (!m_joystickX.smoothingEnabled)
        return;
    for (CControlSpec* axis : {&m_joystickX, &m_joystickY})
    {
        // The axes are float smoothers whatever their data type says.
        const float y =
            axis->smoothTarget * axis->smoothCoeffB + axis->smoothCoeffA * axis->smoothValue;
        axis->smoothValue = y;
        if (y != axis->smoothLast)
            axis->joystickValue = axis->smoothLast = y;
        else
            axis->joystickValue = axis->smoothTarget;
    }
    // Sent at each step while the axes are smoothed, whether or not they moved.
    notifyJoystick(m_joystickX.joystickMode);
}

JoystickMix CPlugIn::computeJoystickMix(double x, double y, bool mode)
{
    JoystickMix m;
    double rx = x, ry = y;
    if (mode)
    {
        m.acMix = (x + 1.0) * 0.5;
        m.bdMix = (1.0 + y) * 0.5;
        // The factors cancel to x + y and y - x, which turns the position by 45 degrees. (1, 0)
        // becomes (1, -1): cWeight reaches 1, acMix is 1 and bdMix 0.5.
        rx = (kSqrt2 * x + kSqrt2 * y) / kSqrt2;
        ry = (kSqrt2 * y - kSqrt2 * x) / kSqrt2;
    }
    else
    {
        // Dividing twice by the root of 2 halves the sum or difference, which keeps both mixes
        // within 0 to 1: (1, 1) gives 0.5 for acMix and 1 for bdMix.
        m.acMix = ((x - y) / kSqrt2 / kSqrt2 + 1.0) * 0.5;
        m.bdMix = ((x + y) / kSqrt2 / kSqrt2 + 1.0) * 0.5;
    }
    // The limits matter after the turn, where x + y can reach 2: 254 is cut to 127 and then
    // shifted to 254. At the low end -254 is cut to -128 and shifted to -1, and the clamps on the
    // weights take up what goes below zero.
    const double xs = std::clamp(kJoystickScale * rx, -128.0, 127.0) + kJoystickCentre;
    const double ys = std::clamp(kJoystickScale * ry, -128.0, 127.0) + kJoystickCentre;
    // At the exact centre the formula below would give about 0.244, 0.250, 0.252 and 0.254, so
    // equal weights are set directly.
    if (xs == kJoystickCentre && ys == kJoystickCentre)
    {
        m.aWeight = m.bWeight = m.cWeight = m.dWeight = 0.25;
        return m;
    }
    const double b = xs * ys / kWeightDivisor;
    const double c = xs * (kJoystickSpan - ys) / kWeightDivisor;
    const double d = (kJoystickSpan - xs) * (kJoystickSpan - ys) / kWeightDivisor;
    // The a weight is what the others leave of 100. At (1, 1) with mode false, b is about 100.02
    // and is cut to 1, while the remainder falls below 0 and becomes 0.
    m.aWeight = std::clamp((kPercent - b - c - d) / kPercent, 0.0, 1.0);
    m.bWeight = std::clamp(b / kPercent, 0.0, 1.0);
    m.cWeight = std::clamp(c / kPercent, 0.0, 1.0);
    m.dWeight = std::clamp(d / kPercent, 0.0, 1.0);
    return m;
}

void CPlugIn::finishControls()
{
    // Runs once the controls are added and before another thread posts, because the tables and the
    // hand-off slots are allocated anew here. The index points at the list's own copies, so a
    // later change to the list needs another run.
    m_controlCount = m_controls.count();
    delete[] m_controlsByIndex;
    m_controlsByIndex = new CControlSpec*[m_controlCount];
    for (uint32_t i = 0; i < m_controlCount; ++i)
    {
        m_controlsByIndex[i] = m_controls.getAt(i);
        m_controlsByIndex[i]->exchangeIndex = static_cast<int>(i);
    }
    delete[] m_exchangeTable;
    // Two records more than controls, for the axes; the parentheses zero them all, so none starts
    // marked as changed.
    m_exchangeTable = new ExchangeRecord[m_controlCount + 2]();
    for (uint32_t i = 0; i < m_controlCount; ++i)
    {
        m_exchangeTable[i].index = i;
        m_exchangeTable[i].controlId = m_controlsByIndex[i]->id;
    }
    m_joystickX.id = kJoystickXId;
    m_joystickY.id = kJoystickYId;
    m_joystickY.smoothingEnabled = m_joystickX.smoothingEnabled;
    m_smoothedPositions.reserve(m_controlCount);
    m_queuedPositions.reserve(m_controlCount);
    for (uint32_t i = 0; i < m_controlCount; ++i)
        if (CControlSpec* d = m_controlsByIndex[i]; d->smoothingEnabled && d->hasSmoothableTarget())
        {
            // Target and state agree: nothing is pending before the first preparation.
            d->smoothTarget = d->smoothValue = d->smoothLast = getPlain(i);
            d->smoothValueDouble = d->smoothLastDouble = static_cast<double>(d->smoothTarget);
        }
    m_handoff.resize(m_controlCount + 2);
    m_hostEditPosted = std::make_unique<std::atomic<bool>[]>(m_controlCount);
    m_echoAwaited = std::make_unique<bool[]>(m_controlCount);
    for (uint32_t i = 0; i < m_controlCount; ++i)
    {
        m_hostEditPosted[i].store(false, std::memory_order_relaxed);
        m_echoAwaited[i] = false;
    }
    // Comes last: resize left each slot at 0, and a reader would see that in place of the
    // controls' real values.
    republishControls();
}
