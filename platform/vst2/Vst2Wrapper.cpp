/*
 * Presents a VST 3 component to a VST 2 host through an AEffect record whose function pointers
 * lead back to the wrapper object. create() builds and sets up the wrapper; after that the static
 * entries find it through the record and forward to dispatch(), the parameter calls and the
 * process calls. Parameter values travel through m_inbox to the processor, through m_outbox from
 * the processor to the controller, and m_hostValues holds what the host reads back. MIDI messages
 * gather in m_notes and m_controllers until the next process call consumes and clears them.
 * effMainsChanged has to switch processing on before a block is rendered; until then the output is
 * silence.
 */
#include "platform/vst2/Vst2Wrapper.h"

#include "platform/vst2/Vst2Text.h"
#include "platform/vst3/Utf16.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korvane::vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// What the wrapper asks the host's transport for.
constexpr intptr_t kTimeInfoWanted =
    kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid;
// More channels than this on one bus are not offered to the host.
constexpr int32_t kMaxChannels = 8;
// A VST 3 version text "1.2.3.4" as the VST 2 number 1234 (each part one decimal digit, the
// last three at most 9).
int32_t versionNumber(const char8* text)
{
    // Parts the text lacks stay 0, so "1.2" gives 1200. A later part above 9 is held at 9 so that
    // it cannot spill into its neighbour's digit: "1.12.3" gives 1000 + 900 + 30 = 1930.
    int parts[4] = {0, 0, 0, 0};
    if (text)
        std::sscanf(text, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    // Negative parts become 0, and the limit of 9999 keeps the product with 1000 well inside 32
    // bits.
    for (int& part : parts)
        part = std::clamp(part, 0, 9999);
    return parts[0] * 1000 + std::min(parts[1], 9) * 100 + std::min(parts[2], 9) * 10 +
           std::min(parts[3], 9);
}

// Compares whole entries of the list separated by '|', not substrings: "Instrument" is found in
// "Instrument|Synth", but not in "Instruments|Synth".
bool hasSubCategory(const char8* subCategories, const char* wanted)
{
    const std::string_view all = hostText(subCategories, PClassInfo2::kSubCategoriesSize);
    std::size_t start = 0;
    while (start <= all.size())
    {
        // Without a further bar, find() returns npos, and min() turns that into the end of the
        // text. The last entry is then compared like the others, and start = size + 1 ends the
        // loop.
        const std::size_t bar = std::min(all.find('|', start), all.size());
        if (all.substr(start, bar - start) == wanted)
            return true;
        start = bar + 1;
    }
    return false;
}

// A host number as a count of frames, or fallback when it is none.
int32_t frameCount(intptr_t value, int32_t fallback)
{
    // The limit is applied while the number is still pointer-sized. Narrowing first could turn a
    // huge value into a small or negative one.
    return value > 0 ? static_cast<int32_t>(std::min<intptr_t>(value, Vst2Wrapper::kMaxBlockSize))
                     : fallback;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and the record

Vst2Wrapper::Vst2Wrapper(AudioMasterCallback audioMaster, int32_t uniqueId)
    : m_audioMaster(audioMaster), m_uiThread(std::this_thread::get_id())
{
    // fromEffect() recognises a record by magic, object and dispatcher together, so these must be
    // set before callHost() first hands the record to the host.
    m_effect.magic = kEffectMagic;
    m_effect.object = this;
    m_effect.uniqueID = uniqueId;
    m_effect.dispatcher = &dispatcherEntry;
    m_effect.process = &processEntry;
    m_effect.processReplacing = &processReplacingEntry;
    m_effect.processDoubleReplacing = &processDoubleEntry;
    m_effect.setParameter = &setParameterEntry;
    m_effect.getParameter = &getParameterEntry;
    m_effect.ioRatio = 1.0f;
}

Vst2Wrapper::~Vst2Wrapper() = default;

// Returns a wrapper that is completely set up, or null. A false result and an exception from
// setUp() end in the same clean-up, so the host does not see a half-built record.
Vst2Wrapper* Vst2Wrapper::create(IPluginFactory* factory, const TUID classId, int32_t uniqueId,
                                 AudioMasterCallback audioMaster)
{
    if (!factory || !audioMaster)
        return nullptr;
    Vst2Wrapper* wrapper = nullptr;
    try
    {
        wrapper = new Vst2Wrapper(audioMaster, uniqueId);
        if (wrapper->setUp(factory, classId))
            return wrapper;
    }
    catch (...)
    {
    }
    // wrapper is still null when the allocation or the constructor threw. Otherwise close() takes
    // back whatever part of setUp() had run, in a try block of its own so that an exception there
    // still leads on to the delete.
    if (wrapper)
    {
        try
        {
            wrapper->close();
        }
        catch (...)
        {
        }
        delete wrapper;
    }
    return nullptr;
}

Vst2Wrapper* Vst2Wrapper::fromEffect(AEffect* effect)
{
    // Comparing the dispatcher tells a record made here from that of another effect, whose object
    // pointer would lead to a different type and make the cast below wrong.
    if (!effect || effect->magic != kEffectMagic || !effect->object ||
        effect->dispatcher != &dispatcherEntry)
        return nullptr;
    return static_cast<Vst2Wrapper*>(effect->object);
}

// Builds everything the host will see, in dependency order: interfaces, initialisation, names,
// buses, parameters, programs, MIDI mapping, editor and finally the record. It may stop at any
// step with false; create() then calls close(), which copes with members that are still null.
bool Vst2Wrapper::setUp(IPluginFactory* factory, const TUID classId)
{
    m_factory = factory;
    void* created = nullptr;
    if (factory->createInstance(classId, IComponent::iid, &created) != kResultOk || !created)
        return false;
    // createInstance() returned a reference that belongs to the caller; owned() takes it over
    // without adding another.
    m_component = owned(static_cast<IComponent*>(created));
    // The processor and the controller are required below. The MIDI mapping and the unit
    // information are optional and may stay null, which readMidiMapping(), readPrograms() and
    // programName() test for.
    m_processor = FUnknownPtr<IAudioProcessor>(m_component);
    m_controller = FUnknownPtr<IEditController>(m_component);
    m_midiMapping = FUnknownPtr<IMidiMapping>(m_component);
    m_unitInfo = FUnknownPtr<IUnitInfo>(m_component);
    // A component with a controller of its own (not a single component) is not wrapped.
    if (!m_processor || !m_controller)
        return false;

    if (m_component->initialize(nullptr) != kResultOk)
        return false;
    // Lets close() pair terminate() with a successful initialize(), and leave it out when set-up
    // failed earlier.
    m_initialized = true;
    m_controller->setComponentHandler(this);

    describeClass(factory, classId);
    // The one main output and, for an effect, the one main input.
    SpeakerArrangement arrangement = 0;
    if (m_component->getBusCount(kAudio, kOutput) > 0 &&
        m_processor->getBusArrangement(kOutput, 0, arrangement) == kResultOk)
        m_numOutputs = std::min(SpeakerArr::getChannelCount(arrangement), kMaxChannels);
    if (m_component->getBusCount(kAudio, kInput) > 0 &&
        m_processor->getBusArrangement(kInput, 0, arrangement) == kResultOk)
        m_numInputs = std::min(SpeakerArr::getChannelCount(arrangement), kMaxChannels);
    BusInfo bus{};
    if (m_component->getBusInfo(kAudio, kOutput, 0, bus) == kResultOk)
        m_outputBusName = toUtf8(bus.name, std::size(bus.name));
    // Without an output channel or 32-bit processing there is nothing to offer, since resume() and
    // renderStretch() both ask for kSample32.
    if (m_numOutputs <= 0 || m_processor->canProcessSampleSize(kSample32) != kResultOk)
        return false;
    // Sized once here, so that renderStretch() merely overwrites the entries and does not allocate
    // during an audio call.
    m_inputPointers.assign(static_cast<std::size_t>(std::max(m_numInputs, 1)), nullptr);
    m_outputPointers.assign(static_cast<std::size_t>(m_numOutputs), nullptr);

    // The order matters: readMidiMapping() looks ids up in the table that readParameters() builds,
    // and fillEffectRecord() at the end needs the parameter, program and editor results.
    readParameters();
    readPrograms();
    readMidiMapping();
    // The editor flag only when the controller makes a view an X11 window can hold.
    const IPtr<IPlugView> probe = owned(m_controller->createView(ViewType::kEditor));
    // The probe just answers the question and is released when setUp() returns; the editor creates
    // its own view on opening. The callback may capture this because the wrapper owns the editor
    // and close() destroys it first.
    if (probe && probe->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultTrue)
        m_editor = std::make_unique<Vst2Editor>(
            m_controller, [this](int32_t width, int32_t height)
            { return callHost(audioMasterSizeWindow, width, height) != 0; });
    fillEffectRecord();
    return true;
}

// Searches the factory's classes for classId. A factory with IPluginFactory2 supplies name,
// vendor, version and categories; from a plain one just the class name is available, and the
// vendor stays the factory's.
void Vst2Wrapper::describeClass(IPluginFactory* factory, const TUID classId)
{
    PFactoryInfo factoryInfo{};
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        m_vendor = std::string(hostText(factoryInfo.vendor, PFactoryInfo::kNameSize));
    FUnknownPtr<IPluginFactory2> factory2(factory);
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 info{};
        if (factory2 && factory2->getClassInfo2(i, &info) == kResultOk)
        {
            if (!FUnknownPrivate::iidEqual(info.cid, classId))
                continue;
            m_effectName = std::string(hostText(info.name, PClassInfo::kNameSize));
            const std::string_view vendor = hostText(info.vendor, PClassInfo2::kVendorSize);
            // The vendor of the class replaces the one of the factory, unless the class leaves it
            // empty.
            if (!vendor.empty())
                m_vendor = std::string(vendor);
            m_vendorVersion = versionNumber(info.version);
            m_isSynth = hasSubCategory(info.subCategories, "Instrument");
            return;
        }
        PClassInfo plain{};
        if (factory->getClassInfo(i, &plain) == kResultOk &&
            FUnknownPrivate::iidEqual(plain.cid, classId))
            m_effectName = std::string(hostText(plain.name, PClassInfo::kNameSize));
    }
}

// Builds the two numberings used from here on. A slot is a position in m_parameters, which holds
// hidden parameters too; a VST 2 index counts those the host may see. With three parameters of
// which the second is hidden, m_vst2Slots is {0, 2}, and the third has slot 2 but VST 2 index 1.
void Vst2Wrapper::readParameters()
{
    const int32 count = std::max(m_controller->getParameterCount(), 0);
    m_parameters.reserve(static_cast<std::size_t>(count));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (m_controller->getParameterInfo(i, info) != kResultOk)
            continue;
        Parameter p;
        p.id = info.id;
        p.flags = info.flags;
        p.stepCount = info.stepCount;
        constexpr int32 kNotForHosts =
            ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange;
        if ((info.flags & kNotForHosts) == 0)
        {
            p.vst2Index = static_cast<int32_t>(m_vst2Slots.size());
            m_vst2Slots.push_back(static_cast<uint32_t>(m_parameters.size()));
        }
        // The first program-change parameter wins. The host does not see it as a parameter;
        // setProgram() and currentProgram() reach it through its id.
        if ((info.flags & ParameterInfo::kIsProgramChange) != 0 && !m_hasProgramParameter)
        {
            m_hasProgramParameter = true;
            m_programParameterId = info.id;
        }
        m_slotsById.emplace_back(info.id, static_cast<uint32_t>(m_parameters.size()));
        m_parameters.push_back(p);
    }
    // slotOf() does a binary search, which needs the pairs in order of id.
    std::sort(m_slotsById.begin(), m_slotsById.end());

    // Every parameter may change in one stretch: as many queues in and out.
    const auto queues = static_cast<int32>(m_parameters.size() + 1);
    m_inputChanges.setCapacity(queues, kMaxPointsPerParameter);
    m_outputChanges.setCapacity(queues, kMaxPointsPerParameter);
    // The inbox and the outbox are indexed by slot, m_hostValues by VST 2 index. Mixing them up
    // would go unnoticed until some parameter is hidden, because until then both numbers are
    // equal.
    m_inbox.resize(static_cast<uint32_t>(m_parameters.size()));
    m_outbox.resize(static_cast<uint32_t>(m_parameters.size()));
    m_hostValues.resize(static_cast<uint32_t>(m_vst2Slots.size()));
    // Gives m_hostValues the controller's starting values, so that the host can read parameters
    // before anything was edited.
    followController();
}

// Uses the first program list alone. Without unit information or with an empty list the count is
// left as it was, and fillEffectRecord() reports one program.
void Vst2Wrapper::readPrograms()
{
    ProgramListInfo list{};
    if (m_unitInfo && m_unitInfo->getProgramListCount() > 0 &&
        m_unitInfo->getProgramListInfo(0, list) == kResultOk && list.programCount > 0)
    {
        m_programListId = list.id;
        m_programCount = list.programCount;
    }
}

void Vst2Wrapper::readMidiMapping()
{
    if (!m_midiMapping)
        return;
    // Asks for bus 0 and channel 0 once, ahead of time, so that the audio path needs just a table
    // look-up. The answer serves all MIDI channels, as addControllerChange() ignores the channel
    // bits of the status byte.
    for (int c = 0; c < kControllerCount; ++c)
    {
        ParamID id = 0;
        if (m_midiMapping->getMidiControllerAssignment(0, 0, static_cast<CtrlNumber>(c), id) ==
                kResultOk &&
            slotOf(id) < m_parameters.size())
        {
            // A controller assigned to an id that no parameter has stays unmapped, and its
            // messages are dropped later.
            m_controllerMapped[c] = true;
            m_controllerParameter[c] = id;
        }
    }
}

void Vst2Wrapper::fillEffectRecord()
{
    // A host without programs of ours still gets one to select.
    m_effect.numPrograms = std::max(m_programCount, 1);
    // Counts the visible parameters, which makes it the bound that parameterAt() checks an index
    // against.
    m_effect.numParams = static_cast<int32_t>(m_vst2Slots.size());
    m_effect.numInputs = m_numInputs;
    m_effect.numOutputs = m_numOutputs;
    m_effect.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    if (m_isSynth)
        m_effect.flags |= effFlagsIsSynth;
    if (m_editor)
        m_effect.flags |= effFlagsHasEditor;
    // The latency is unsigned: a value above the signed 32-bit maximum is held there, where a
    // plain cast would make it negative.
    m_effect.initialDelay = static_cast<int32_t>(
        std::min<uint32>(m_processor->getLatencySamples(), std::numeric_limits<int32_t>::max()));
    m_effect.version = m_vendorVersion;
}

// Takes everything down in the reverse order of its use. A second call finds the members null and
// the flags cleared, and does nothing.
void Vst2Wrapper::close()
{
    // A host may close the effect with its editor open.
    m_editor.reset();
    // Processing has to stop before terminate(), and suspend() still needs the processor and
    // component pointers that are cleared further down.
    if (m_active.load())
        suspend();
    // Detached before terminate(), so that the controller no longer holds a pointer to a wrapper
    // that is about to go.
    if (m_controller)
        m_controller->setComponentHandler(nullptr);
    if (m_initialized && m_component)
        m_component->terminate();
    m_initialized = false;
    // The interfaces queried from the component are released before the component itself, and the
    // factory that made it comes last.
    m_unitInfo = nullptr;
    m_midiMapping = nullptr;
    m_controller = nullptr;
    m_processor = nullptr;
    m_component = nullptr;
    m_factory = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The record's functions: nothing a host passes may crash the plug-in, and no exception may
// cross into the host.

intptr_t Vst2Wrapper::dispatcherEntry(AEffect* effect, int32_t opcode, int32_t index,
                                      intptr_t value, void* ptr, float opt)
{
    Vst2Wrapper* self = fromEffect(effect);
    if (!self)
        return 0;
    try
    {
        // Handled here and not in dispatch(), because the wrapper is deleted and no member may be
        // touched afterwards. It also skips the delivery of waiting parameter changes.
        if (opcode == effClose)
        {
            self->close();
            // The record is gone with the wrapper; the host must not touch it again.
            effect->magic = 0;
            delete self;
            return 0;
        }
        return self->dispatch(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        // An exception gives the host the same 0 as an opcode the wrapper does not know.
        return 0;
    }
}

void Vst2Wrapper::processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                        int32_t frames)
{
    if (Vst2Wrapper* self = fromEffect(effect))
    {
        try
        {
            self->processReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void Vst2Wrapper::processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (Vst2Wrapper* self = fromEffect(effect))
    {
        try
        {
            self->processAccumulating(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void Vst2Wrapper::processDoubleEntry(AEffect* effect, double**, double** outputs, int32_t frames)
{
    // Never offered (no double-precision flag): a host that calls it anyway gets silence.
    Vst2Wrapper* self = fromEffect(effect);
    if (!self || !outputs || frames <= 0)
        return;
    // The block counts as played: without this, its MIDI messages would sound in the next 32-bit
    // block.
    self->discardEvents();
    for (int32_t c = 0; c < self->m_numOutputs; ++c)
        if (outputs[c])
            std::fill_n(outputs[c], frames, 0.0);
}

void Vst2Wrapper::setParameterEntry(AEffect* effect, int32_t index, float value)
{
    if (Vst2Wrapper* self = fromEffect(effect))
    {
        try
        {
            self->setParameter(index, value);
        }
        catch (...)
        {
        }
    }
}

float Vst2Wrapper::getParameterEntry(AEffect* effect, int32_t index)
{
    if (Vst2Wrapper* self = fromEffect(effect))
    {
        try
        {
            return self->getParameter(index);
        }
        catch (...)
        {
        }
    }
    // Reached for a record that is not ours and after an exception.
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Dispatcher

intptr_t Vst2Wrapper::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Every opcode but the one that delivers MIDI first brings the controller up to date, so that
    // the answers below rest on current values. Off the UI thread both calls return without doing
    // anything.
    if (opcode != effProcessEvents)
    {
        // What the processor reported first: a host value still waiting is newer.
        deliverPluginChanges();
        deliverHostChanges();
    }
    switch (opcode)
    {
    case effOpen:
        return 0;
    case effSetProgram:
        setProgram(value);
        return 0;
    case effGetProgram:
        return currentProgram();
    case effSetProgramName:
        return 0; // the plug-in's programs keep their names
    case effGetProgramName:
        return programName(currentProgram(), static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        return programName(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetParamLabel:
        return parameterLabel(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetParamDisplay:
        return parameterDisplay(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetParamName:
        return parameterName(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetParameterProperties:
        return parameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effCanBeAutomated:
    {
        const Parameter* p = parameterAt(index);
        return p && (p->flags & ParameterInfo::kCanAutomate) != 0 ? 1 : 0;
    }
    case effString2Parameter:
        return stringToParameter(index, static_cast<const char*>(ptr)) ? 1 : 0;
    case effSetSampleRate:
        // Zero, negative, infinite and NaN rates are ignored. A new rate reaches the processor at
        // the next resume(), the one place that calls setupProcessing().
        if (std::isfinite(opt) && opt > 0.0f)
            m_sampleRate = opt;
        return 0;
    case effSetBlockSize:
        // Takes effect at the next resume(); until then the blocks follow m_activeBlockSize. A
        // value of zero or less keeps the present size.
        m_blockSize = frameCount(value, m_blockSize);
        return 0;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr));
    case effSetChunk:
        return setChunk(ptr, value);
    case effProcessEvents:
        processEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case effGetOutputProperties:
        return outputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetInputProperties:
        return 0;
    case effGetPlugCategory:
        return m_isSynth ? kPlugCategSynth : kPlugCategEffect;
    case effSetSpeakerArrangement:
        // VST 2 passes two pointers here: the input arrangement travels in the integer value, the
        // output arrangement in ptr.
        return setSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangementHead*>(value),
                                     static_cast<const VstSpeakerArrangementHead*>(ptr))
                   ? 1
                   : 0;
    case effSetBypass:
        return 0; // the host bypasses the plug-in itself
    case effGetEffectName:
        // copyText() ignores a null buffer, so the pointer needs testing just for the return
        // value.
        copyText(static_cast<char*>(ptr), kVstMaxEffectNameLen, m_effectName);
        return ptr ? 1 : 0;
    case effGetVendorString:
        copyText(static_cast<char*>(ptr), kVstMaxVendorStrLen, m_vendor);
        return ptr ? 1 : 0;
    case effGetProductString:
        copyText(static_cast<char*>(ptr), kVstMaxProductStrLen, m_effectName);
        return ptr ? 1 : 0;
    case effGetVendorVersion:
        return m_vendorVersion;
    case effCanDo:
        return canDo(static_cast<const char*>(ptr));
    case effGetTailSize:
        return tailSize();
    case effGetVstVersion:
        return kVstVersion;
    case effStartProcess:
    case effStopProcess:
        return 0; // processing starts and stops with effMainsChanged
    case effSetProcessPrecision:
        // Matches the kSample32 that resume() sets up; a request for double precision is turned
        // down.
        return value == kVstProcessPrecision32 ? 1 : 0;
    case effGetNumMidiInputChannels:
        return m_component->getBusCount(kEvent, kInput) > 0 ? 16 : 0;
    case effGetNumMidiOutputChannels:
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
        return dispatchEditor(opcode, index, value, ptr, opt);
    default:
        return 0;
    }
}

intptr_t Vst2Wrapper::dispatchEditor(int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    switch (opcode)
    {
    case effEditGetRect:
    {
        // ptr is the address of the host's own ERect pointer. It is set to null when there is no
        // size to give, so the host does not go on with an old one. The rectangle itself belongs
        // to the editor.
        if (!ptr)
            return 0;
        const ERect* rect = m_editor ? m_editor->rect() : nullptr;
        *static_cast<const ERect**>(ptr) = rect;
        return rect ? 1 : 0;
    }
    case effEditOpen:
        return m_editor && m_editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (!m_editor || !m_editor->isOpen())
            return 0;
        m_editor->close();
        return 1;
    case effEditIdle:
        // The run loop turns just while a view is open; the 0 tells the host that there was
        // nothing to do.
        if (!m_editor || !m_editor->isOpen())
            return 0;
        m_editor->idle();
        // The editor may have changed values the wrapper was not told of.
        followController();
        return 1;
    default:
        // Keys reach the view's own X11 window; knob modes are the editor's setting.
        return 0;
    }
}

intptr_t Vst2Wrapper::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_audioMaster ? m_audioMaster(&m_effect, opcode, index, value, ptr, opt) : 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up and activation

void Vst2Wrapper::resume()
{
    // A host may switch on twice. Going through the set-up again would call setupProcessing() on
    // an active component, which VST 3 does not allow.
    if (m_active.load())
        return;
    const intptr_t level = callHost(audioMasterGetCurrentProcessLevel);
    ProcessSetup setup{level == kVstProcessLevelOffline ? kOffline : kRealtime, kSample32,
                       m_blockSize, m_sampleRate};
    // A set-up the processor refuses (a rate it cannot run at) leaves its previous one.
    m_processor->setupProcessing(setup);
    // Kept apart from m_blockSize, which effSetBlockSize may change at any time. Stretches and
    // scratch buffers have to agree with the size the processor was set up for.
    m_activeBlockSize = m_blockSize;
    // One buffer per output for processAccumulating(), each a full block long: two outputs at a
    // block size of 512 give two vectors of 512 samples. Allocating here keeps that out of the
    // audio call.
    m_scratch.assign(static_cast<std::size_t>(m_numOutputs),
                     std::vector<float>(static_cast<std::size_t>(m_activeBlockSize)));
    // assign() may have moved the sample storage, so the pointers are collected afresh.
    m_scratchPointers.clear();
    for (auto& channel : m_scratch)
        m_scratchPointers.push_back(channel.data());
    // VST 3 wants the set-up first, then setActive(), then setProcessing(). suspend() goes back in
    // the opposite order.
    m_component->setActive(true);
    m_processor->setProcessing(true);
    // MIDI that arrived while processing was off must not sound in the first block.
    m_notes.clear();
    m_controllers.clear();
    // Set last: a process call that reads true finds the processor running and the buffers in
    // place.
    m_active.store(true);
}

void Vst2Wrapper::suspend()
{
    // exchange() lowers the flag first, so that process calls starting from now on write silence,
    // and makes a second suspend() return without touching the processor.
    if (!m_active.exchange(false))
        return;
    m_processor->setProcessing(false);
    m_component->setActive(false);
}

intptr_t Vst2Wrapper::tailSize() const
{
    // VST 2: 0 means "the host decides", 1 no tail, otherwise frames.
    const uint32 tail = m_processor->getTailSamples();
    // Zero has to be translated, since in VST 2 it would not mean "no tail". Ordinary lengths pass
    // unchanged, so 48000 stays 48000.
    if (tail == kNoTail)
        return 1;
    if (tail == kInfiniteTail)
        return std::numeric_limits<int32_t>::max();
    return static_cast<intptr_t>(std::min<uint32>(tail, std::numeric_limits<int32_t>::max()));
}

intptr_t Vst2Wrapper::canDo(const char* capability) const
{
    if (!capability)
        return 0;
    // The text comes from the host and may lack a terminator, so at most 64 bytes are read.
    const std::string_view text = hostText(capability, 64);
    // The answers follow VST 2: 1 is yes, -1 is no, and 0 means that the wrapper does not know the
    // capability.
    if (text == "receiveVstEvents" || text == "receiveVstMidiEvent" || text == "receiveVstTimeInfo")
        return 1;
    if (text == "sendVstEvents" || text == "sendVstMidiEvent" || text == "offline")
        return -1;
    return 0;
}

bool Vst2Wrapper::outputProperties(int32_t index, VstPinProperties* properties) const
{
    if (!properties || index < 0 || index >= m_numOutputs)
        return false;
    std::memset(properties, 0, sizeof(*properties));
    // Longer than the pin's own field, so the bus name and number are put together first and cut
    // to size by copyText(). A bus called "Main" gives "Main 1" and "Out 1" for index 0.
    char label[kVstMaxLabelLen + 16];
    std::snprintf(label, sizeof(label), "%s %d", m_outputBusName.c_str(), index + 1);
    // The limit is one less than the field, because copyText() writes a terminating zero after the
    // text.
    copyText(properties->label, kVstMaxLabelLen - 1, label);
    std::snprintf(label, sizeof(label), "Out %d", index + 1);
    copyText(properties->shortLabel, kVstMaxShortLabelLen - 1, label);
    properties->flags = kVstPinIsActive;
    if (m_numOutputs == 2)
    {
        properties->arrangementType = kSpeakerArrStereo;
        // The first pin of the pair carries the stereo flag, and the host takes the pin after it
        // as the partner.
        if (index == 0)
            properties->flags |= kVstPinIsStereo;
    }
    return true;
}

bool Vst2Wrapper::setSpeakerArrangement(const VstSpeakerArrangementHead* in,
                                        const VstSpeakerArrangementHead* out) const
{
    // The layout is fixed: only the one the plug-in has is accepted.
    const int32_t inputs = in ? in->numChannels : 0;
    // A missing input arrangement counts as zero channels and so fits just a plug-in without
    // inputs. A missing output arrangement is refused.
    return out && out->numChannels == m_numOutputs && inputs == m_numInputs;
}

// ---------------------------------------------------------------------------------------------
// Parameters

const Vst2Wrapper::Parameter* Vst2Wrapper::parameterAt(int32_t index) const
{
    // The host's index is checked against the visible parameters and then mapped to a slot. With
    // m_vst2Slots = {0, 2}, index 1 gives m_parameters[2], and index 2 gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= m_vst2Slots.size())
        return nullptr;
    return &m_parameters[m_vst2Slots[static_cast<std::size_t>(index)]];
}

uint32_t Vst2Wrapper::slotOf(ParamID id) const
{
    // Pairs compare by id and then by slot, so searching for (id, 0) lands on the first entry with
    // that id, if there is one.
    const auto it = std::lower_bound(m_slotsById.begin(), m_slotsById.end(),
                                     std::pair<ParamID, uint32_t>(id, 0));
    // An unknown id gives m_parameters.size(), one past the last slot. Callers have to compare
    // against that before they use the result as an index.
    return it != m_slotsById.end() && it->first == id ? it->second
                                                      : static_cast<uint32_t>(m_parameters.size());
}

int32_t Vst2Wrapper::vst2Index(ParamID id) const
{
    const uint32_t slot = slotOf(id);
    return slot < m_parameters.size() ? m_parameters[slot].vst2Index : -1;
}

void Vst2Wrapper::setParameter(int32_t index, float value)
{
    const Parameter* p = parameterAt(index);
    // std::clamp() lets NaN through, so a value that is not finite has to be stopped before the
    // clamp below.
    if (!p || !std::isfinite(value))
        return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    // The processor takes it with the next block, as a VST 3 host sends it; the controller on
    // the UI thread: now when called there, else at the next call there.
    m_hostValues.set(static_cast<uint32_t>(index), v);
    // The inbox wants the slot, while m_hostValues above took the host's index.
    m_inbox.post_any(m_vst2Slots[static_cast<std::size_t>(index)], v);
    deliverHostChanges();
}

float Vst2Wrapper::getParameter(int32_t index)
{
    if (!parameterAt(index))
        return 0.0f;
    // On the UI thread a value still waiting goes through the controller first, so the host reads
    // back what the controller made of it. On another thread this does nothing and the stored
    // value is returned.
    deliverHostChanges();
    return m_hostValues.get(static_cast<uint32_t>(index));
}

bool Vst2Wrapper::parameterInfo(int32_t index, ParameterInfo& info) const
{
    return parameterAt(index) &&
           m_controller->getParameterInfo(
               static_cast<int32>(m_vst2Slots[static_cast<std::size_t>(index)]), info) == kResultOk;
}

bool Vst2Wrapper::parameterName(int32_t index, char* text) const
{
    return parameterInfoText(index, text, &ParameterInfo::title);
}

bool Vst2Wrapper::parameterLabel(int32_t index, char* text) const
{
    return parameterInfoText(index, text, &ParameterInfo::units);
}

// Shared by name and label: the member pointer chooses which text of ParameterInfo is copied. A
// bad index or a null buffer leaves the host's memory untouched.
bool Vst2Wrapper::parameterInfoText(int32_t index, char* text,
                                    String128 ParameterInfo::*field) const
{
    ParameterInfo info{};
    if (!text || !parameterInfo(index, info))
        return false;
    copyText(text, kVstMaxParamStrLen, info.*field);
    return true;
}

bool Vst2Wrapper::parameterDisplay(int32_t index, char* text) const
{
    const Parameter* p = parameterAt(index);
    if (!p || !text)
        return false;
    // Elsewhere than on the UI thread only the pure conversion of the controller is used, on
    // the host's newest value.
    const ParamValue v = onUiThread() ? m_controller->getParamNormalized(p->id)
                                      : m_hostValues.get(static_cast<uint32_t>(index));
    String128 display{};
    if (m_controller->getParamStringByValue(p->id, v, display) != kResultOk)
    {
        // Leaves an empty text, so that a host ignoring the result does not show what was in its
        // buffer before.
        text[0] = '\0';
        return false;
    }
    copyText(text, kVstMaxParamStrLen, display);
    return true;
}

bool Vst2Wrapper::parameterProperties(int32_t index, VstParameterProperties* properties) const
{
    ParameterInfo info{};
    if (!properties || !parameterInfo(index, info))
        return false;
    // Fields that are not set below reach the host as zero, and the flags start out empty for the
    // |= that follows.
    std::memset(properties, 0, sizeof(*properties));
    // The whole title here, as hosts that ask show it in place of the short name.
    copyText(properties->label, kVstMaxLabelLen - 1, info.title);
    // Many parameters have no short title; the full one then stands in, cut to the shorter field.
    copyText(properties->shortLabel, kVstMaxShortLabelLen - 1,
             info.shortTitle[0] != 0 ? info.shortTitle : info.title);
    // stepCount is the number of steps, one less than the number of values. A count of 1 is a
    // switch, a count of 4 gives the integers 0 to 4, and 0 is a continuous parameter that gets no
    // flag.
    if (info.stepCount == 1)
        properties->flags |= kVstParameterIsSwitch;
    else if (info.stepCount > 1)
    {
        properties->flags |= kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
        properties->minInteger = 0;
        properties->maxInteger = info.stepCount;
        properties->stepInteger = 1;
        properties->largeStepInteger = 1;
    }
    return true;
}

bool Vst2Wrapper::stringToParameter(int32_t index, const char* text)
{
    const Parameter* p = parameterAt(index);
    if (!p || !text)
        return false;
    // getParamValueByString() takes a pointer to non-const characters, so it gets a UTF-16 copy of
    // its own. At most 1024 bytes of the host's text are read.
    std::u16string utf16 = toUtf16(std::string(hostText(text, 1024)));
    ParamValue v = 0.0;
    if (m_controller->getParamValueByString(p->id, reinterpret_cast<TChar*>(utf16.data()), v) !=
            kResultOk ||
        !std::isfinite(v))
        return false;
    // Goes the same way as a value set by the host: clamped, recorded in m_hostValues and posted
    // to the processor.
    setParameter(index, static_cast<float>(v));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Programs

bool Vst2Wrapper::setProgram(intptr_t program)
{
    if (!m_hasProgramParameter || program < 0 || program >= m_programCount)
        return false;
    const ParamValue v =
        m_controller->plainParamToNormalized(m_programParameterId, static_cast<double>(program));
    const bool selected = m_controller->setParamNormalized(m_programParameterId, v) == kResultOk;
    // A program can change other parameters along with its own, so all values the host can read
    // are fetched again, whether or not the controller accepted the selection.
    followController();
    return selected;
}

int32_t Vst2Wrapper::currentProgram() const
{
    if (!m_hasProgramParameter)
        return 0;
    const ParamValue plain = m_controller->normalizedParamToPlain(
        m_programParameterId, m_controller->getParamNormalized(m_programParameterId));
    // Rounding a NaN or an infinity to an integer has no defined result, so such a value counts as
    // program 0.
    if (!std::isfinite(plain))
        return 0;
    // With 8 programs, a plain value of 7.6 rounds to 8 and is held at 7. The inner max() keeps
    // the upper bound from dropping to -1 when there are no programs, as std::clamp() needs
    // ordered bounds.
    return std::clamp(static_cast<int32_t>(std::lround(plain)), 0, std::max(m_programCount - 1, 0));
}

bool Vst2Wrapper::programName(int32_t program, char* text) const
{
    // Checked against numPrograms, which is at least 1. Program 0 is therefore valid even without
    // a program list and is called "Default" below.
    if (!text || program < 0 || program >= m_effect.numPrograms)
        return false;
    String128 name{};
    if (m_unitInfo && m_programCount > 0 &&
        m_unitInfo->getProgramName(m_programListId, program, name) == kResultOk)
        copyText(text, kVstMaxProgNameLen, name);
    else
        copyText(text, kVstMaxProgNameLen, "Default");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Chunks: the VST 3 component state, byte for byte.

intptr_t Vst2Wrapper::getChunk(void** data)
{
    if (!data)
        return 0;
    *data = nullptr;
    MemoryStream stream;
    if (m_component->getState(&stream) != kResultOk)
        return 0;
    const auto size = static_cast<std::size_t>(stream.getSize());
    // The stream ends with this call, but the host reads the bytes after it returns, so they are
    // copied into a member. The pointer given out holds until the next getChunk() or the end of
    // the wrapper.
    m_chunk.assign(stream.getData(), stream.getData() + size);
    if (m_chunk.empty())
        return 0;
    *data = m_chunk.data();
    return static_cast<intptr_t>(m_chunk.size());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    // The upper limit keeps the length within the signed 32-bit range of a single VST 3 stream
    // read.
    if (!data || size <= 0 || size > std::numeric_limits<int32>::max())
        return 0;
    // The stream only reads the host's bytes.
    MemoryStream stream(const_cast<void*>(data), static_cast<TSize>(size));
    const bool component = m_component->setState(&stream) == kResultOk;
    // The component has moved the read position, while the controller has to read the same state
    // from its first byte.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    const bool controller = m_controller->setComponentState(&stream) == kResultOk;
    // A new state may change any parameter, so the values for the host are read again before it is
    // asked to refresh its display.
    followController();
    callHost(audioMasterUpdateDisplay);
    // Both halves have to accept the state. When one refuses, the other keeps what it has loaded,
    // and the host gets 0.
    return component && controller ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The plug-in's side

tresult PLUGIN_API Vst2Wrapper::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid))
    {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Begin and end of an edit take this path. A parameter hidden from the host succeeds without a
// call, as there is no index to name it by; an unknown id is an error.
tresult Vst2Wrapper::tellHostOfGesture(ParamID id, int32_t opcode)
{
    const uint32_t slot = slotOf(id);
    if (slot >= m_parameters.size())
        return kInvalidArgument;
    if (m_parameters[slot].vst2Index >= 0)
        callHost(opcode, m_parameters[slot].vst2Index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::beginEdit(ParamID id)
{
    return tellHostOfGesture(id, audioMasterBeginEdit);
}

tresult PLUGIN_API Vst2Wrapper::performEdit(ParamID id, ParamValue valueNormalized)
{
    const uint32_t slot = slotOf(id);
    // An id without a slot has no place in the inbox, and a NaN would pass through the clamp
    // below.
    if (slot >= m_parameters.size() || !std::isfinite(valueNormalized))
        return kInvalidArgument;
    const double v = std::clamp(valueNormalized, 0.0, 1.0);
    // A VST 3 host hands the edit to the processor with its next block: so does the wrapper,
    // for the parameters the VST 2 host does not see as well (the editor's buttons).
    m_inbox.post_any(slot, v);
    // Negative for a parameter the host cannot see. Such an edit still reached the processor
    // through the inbox above, but is not reported as automation.
    const int32_t index = m_parameters[slot].vst2Index;
    if (index >= 0)
    {
        // Before the host hears of it: it may read the value back at once.
        m_hostValues.settle(static_cast<uint32_t>(index), static_cast<float>(v));
        callHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(v));
    }
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit(ParamID id)
{
    return tellHostOfGesture(id, audioMasterEndEdit);
}

tresult PLUGIN_API Vst2Wrapper::restartComponent(int32 flags)
{
    if ((flags & kLatencyChanged) != 0)
    {
        // The record is updated before the host is told, because the host reads the new delay from
        // the record.
        m_effect.initialDelay = static_cast<int32_t>(std::min<uint32>(
            m_processor->getLatencySamples(), std::numeric_limits<int32_t>::max()));
        callHost(audioMasterIOChanged);
    }
    if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0)
    {
        // Values from the processor go into the controller first, so that followController() then
        // reads the result of both.
        deliverPluginChanges();
        followController();
        callHost(audioMasterUpdateDisplay);
    }
    return kResultOk;
}

void Vst2Wrapper::deliverPluginChanges()
{
    // The controller may be called just on the UI thread. On any other the changes stay in the
    // outbox until a later call from there; after close() there is no controller to take them.
    if (!m_outbox.pending_any() || std::this_thread::get_id() != m_uiThread || !m_controller)
        return;
    bool any = false;
    m_outbox.drain_owner(
        [&](uint32_t slot, double v)
        {
            const Parameter& p = m_parameters[slot];
            m_controller->setParamNormalized(p.id, v);
            // What the host will read is fetched back from the controller, which may have rounded
            // the value, for instance to a step.
            if (p.vst2Index >= 0)
                m_hostValues.follow(static_cast<uint32_t>(p.vst2Index),
                                    m_controller->getParamNormalized(p.id));
            any = true;
        });
    // One refresh after the whole drain, however many parameters changed.
    if (any)
        callHost(audioMasterUpdateDisplay);
}

void Vst2Wrapper::deliverHostChanges()
{
    if (!onUiThread() || !m_controller)
        return;
    m_hostValues.takeWaiting(
        [&](uint32_t index, float v)
        {
            // The waiting values carry the host's index, so it takes two steps to the id: index to
            // slot, slot to parameter.
            const ParamID id = m_parameters[m_vst2Slots[index]].id;
            m_controller->setParamNormalized(id, v);
            m_hostValues.follow(index, m_controller->getParamNormalized(id));
        });
}

void Vst2Wrapper::followController()
{
    if (!onUiThread() || !m_controller)
        return;
    // Goes through the visible parameters alone, as m_hostValues has no entry for the others.
    for (uint32_t index = 0; index < m_hostValues.size(); ++index)
        m_hostValues.follow(index,
                            m_controller->getParamNormalized(m_parameters[m_vst2Slots[index]].id));
}

// ---------------------------------------------------------------------------------------------
// Audio path

void Vst2Wrapper::discardEvents()
{
    // Messages are placed relative to the block they came before. A refused block drops them as
    // well, since they would fall on wrong frames in a later one.
    m_notes.clear();
    m_controllers.clear();
}

void Vst2Wrapper::processEvents(const VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* e = events->events[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
        MidiRecord record;
        // A negative offset would lie before the block, so the message moves to its first frame.
        record.frame = std::max(midi->deltaFrames, 0);
        record.status = midi->midiData[0];
        // MIDI data bytes have 7 bits. The mask keeps a stray high bit from giving a note above
        // 127 or a controller value above 1.0.
        record.data1 = static_cast<uint8_t>(midi->midiData[1] & 0x7F);
        record.data2 = static_cast<uint8_t>(midi->midiData[2] & 0x7F);
        // Stays true for message types that are ignored on purpose, so that m_dropped counts just
        // those a list had no room for.
        bool kept = true;
        // The upper half of the status byte is the type, the lower half the channel: 0x93 is a
        // note-on on the fourth channel. Notes and key pressure become events, while controllers,
        // channel pressure and pitch bend become parameter changes that divide the block, hence
        // the two lists.
        switch (record.status & 0xF0)
        {
        case 0x80:
        case 0x90:
        case 0xA0:
            kept = m_notes.add(record);
            break;
        case 0xB0:
        case 0xD0:
        case 0xE0:
            kept = m_controllers.add(record);
            break;
        default:
            break; // program change, system messages: not for the processor
        }
        if (!kept)
            m_dropped.fetch_add(1, std::memory_order_relaxed);
    }
}

// Turns one MIDI message into a change of the parameter that readMidiMapping() found for it.
// Messages without such a parameter disappear here.
void Vst2Wrapper::addControllerChange(const MidiRecord& record, int32 sampleOffset)
{
    int controller = -1;
    double value = 0.0;
    switch (record.status & 0xF0)
    {
    case 0xB0:
        controller = record.data1;
        value = record.data2 / 127.0;
        break;
    case 0xD0:
        controller = kAfterTouch;
        // Channel pressure has a single data byte, so the value is in data1 and not in data2.
        value = record.data1 / 127.0;
        break;
    case 0xE0:
        controller = kPitchBend;
        // Pitch bend has 14 bits with the high 7 in data2. The centre position, data2 = 64 and
        // data1 = 0, gives 8192 / 16383, about 0.50003, and both bytes at 127 give exactly 1.0.
        value = ((record.data2 << 7) | record.data1) / 16383.0;
        break;
    default:
        return;
    }
    if (controller < 0 || controller >= kControllerCount || !m_controllerMapped[controller])
        return;
    m_inputChanges.add(m_controllerParameter[controller], sampleOffset, value);
}

const ProcessContext* Vst2Wrapper::readTransport()
{
    // The host returns a pointer as an integer. The structure is the host's, so what is needed
    // from it is copied into m_context.
    const auto* time =
        reinterpret_cast<const VstTimeInfo*>(callHost(audioMasterGetTime, 0, kTimeInfoWanted));
    if (!time)
        return nullptr;
    // Starts from an empty context, so that a field the host does not mark as valid is not left
    // over from the block before.
    m_context = ProcessContext{};
    m_context.sampleRate = m_sampleRate;
    constexpr double kLargestPosition = 9.0e18;
    // Converting a double beyond the 64-bit integer range is undefined. The limit lies a little
    // under that range's end, about 9.22e18, and a position past it stays 0.
    if (std::isfinite(time->samplePos) && std::fabs(time->samplePos) < kLargestPosition)
        m_context.projectTimeSamples = static_cast<TSamples>(time->samplePos);
    const int32_t flags = time->flags;
    if (flags & kVstTransportPlaying)
        m_context.state |= ProcessContext::kPlaying;
    if (flags & kVstTransportCycleActive)
        m_context.state |= ProcessContext::kCycleActive;
    if (flags & kVstTransportRecording)
        m_context.state |= ProcessContext::kRecording;
    // From here on a value is copied together with its state bit and just when the host marks it
    // valid, so the processor can tell a real tempo or position from an empty field.
    if (flags & kVstTempoValid)
    {
        m_context.state |= ProcessContext::kTempoValid;
        m_context.tempo = time->tempo;
    }
    if (flags & kVstTimeSigValid)
    {
        m_context.state |= ProcessContext::kTimeSigValid;
        m_context.timeSigNumerator = time->timeSigNumerator;
        m_context.timeSigDenominator = time->timeSigDenominator;
    }
    if (flags & kVstPpqPosValid)
    {
        m_context.state |= ProcessContext::kProjectTimeMusicValid;
        m_context.projectTimeMusic = time->ppqPos;
    }
    if (flags & kVstBarsValid)
    {
        m_context.state |= ProcessContext::kBarPositionValid;
        m_context.barPositionMusic = time->barStartPos;
    }
    if (flags & kVstCyclePosValid)
    {
        m_context.state |= ProcessContext::kCycleValid;
        m_context.cycleStartMusic = time->cycleStartPos;
        m_context.cycleEndMusic = time->cycleEndPos;
    }
    return &m_context;
}

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    // The messages queued for this block are dropped on each early return as well, so that they do
    // not pile up or sound later.
    if (frames <= 0 || !outputs)
    {
        discardEvents();
        return;
    }
    // Checked for all channels before anything is written: one missing output refuses the whole
    // block.
    for (int32_t c = 0; c < m_numOutputs; ++c)
        if (!outputs[c])
        {
            discardEvents();
            return;
        }
    if (!m_active.load(std::memory_order_acquire))
    {
        // Before effMainsChanged the processor is not prepared: silence.
        for (int32_t c = 0; c < m_numOutputs; ++c)
            std::fill_n(outputs[c], frames, 0.0f);
        discardEvents();
        return;
    }

    const ProcessContext* transport = readTransport();
    const TSamples blockPosition = m_context.projectTimeSamples;
    const int32_t lastFrame = frames - 1;
    // Both positions run on across the stretches, so that each message is used once, in the
    // stretch it falls into.
    std::size_t nextNote = 0;
    std::size_t nextController = 0;
    int32_t start = 0;
    // VST 2 gives controller messages a frame, and each one starts a new process() call at that
    // frame. For 512 frames with messages at 100 and 300 and a block size of 512, the stretches
    // are 0 to 100, 100 to 300 and 300 to 512.
    while (start < frames)
    {
        m_inputChanges.clear();
        // Host and plug-in edits since the last block come first, at its first frame.
        if (start == 0)
            m_inbox.drain_owner([&](uint32_t slot, double v)
                                { m_inputChanges.add(m_parameters[slot].id, 0, v); });
        // Controller messages due now take effect from this frame on.
        while (nextController < m_controllers.size() &&
               frameInBlock(m_controllers[nextController], lastFrame) <= start)
            addControllerChange(m_controllers[nextController++], 0);
        // The stretch ends at the next controller message, or at the block's end.
        int32_t end = frames;
        // Messages due at or before start were taken above, so this one lies later and the stretch
        // has at least one frame. Without that the loop would not move on.
        if (nextController < m_controllers.size())
            end = frameInBlock(m_controllers[nextController], lastFrame);
        // The host may send more frames than it announced, but the processor was prepared for
        // m_activeBlockSize. With a size of 128 and the next message at 300, a stretch starting at
        // 100 ends at 228.
        end = std::min(end, start + m_activeBlockSize);
        m_noteEvents.clear();
        for (; nextNote < m_notes.size() && frameInBlock(m_notes[nextNote], lastFrame) < end;
             ++nextNote)
        {
            const MidiRecord& note = m_notes[nextNote];
            Event e{};
            // Event offsets count from the start of the stretch: a note at frame 150 in a stretch
            // starting at 100 gets offset 50. A message that toNoteEvent() turns down is left out.
            if (toNoteEvent(note, frameInBlock(note, lastFrame) - start, e))
                m_noteEvents.addEvent(e);
        }
        // The processor sees each stretch as a block of its own, so its sample position moves
        // along: a block at 48000 gives 48100 for the stretch that starts at frame 100.
        if (transport)
            m_context.projectTimeSamples = blockPosition + start;
        renderStretch(inputs, outputs, start, end - start, transport);
        start = end;
    }
    discardEvents();
}

void Vst2Wrapper::renderStretch(float** inputs, float** outputs, int32_t start, int32_t length,
                                const ProcessContext* context)
{
    // The processor counts frames from 0 in each call, so the channel pointers are moved forward
    // to the start of the stretch.
    for (int32_t c = 0; c < m_numOutputs; ++c)
        m_outputPointers[static_cast<std::size_t>(c)] = outputs[c] + start;
    AudioBusBuffers outputBus{};
    outputBus.numChannels = m_numOutputs;
    outputBus.channelBuffers32 = m_outputPointers.data();
    AudioBusBuffers inputBus{};
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = length;
    data.numOutputs = 1;
    data.outputs = &outputBus;
    if (m_numInputs > 0)
    {
        // An effect without input buffers from the host hears silence: its outputs, cleared.
        for (int32_t c = 0; c < m_numInputs; ++c)
        {
            float* in = inputs && inputs[c] ? inputs[c] + start : nullptr;
            if (!in)
            {
                // A missing input borrows an output channel of the same stretch, which the
                // processor overwrites anyway. The remainder covers more inputs than outputs: with
                // two inputs and one output both use channel 0.
                std::fill_n(m_outputPointers[static_cast<std::size_t>(c % m_numOutputs)], length,
                            0.0f);
                in = m_outputPointers[static_cast<std::size_t>(c % m_numOutputs)];
            }
            m_inputPointers[static_cast<std::size_t>(c)] = in;
        }
        inputBus.numChannels = m_numInputs;
        inputBus.channelBuffers32 = m_inputPointers.data();
        data.numInputs = 1;
        data.inputs = &inputBus;
    }
    data.inputParameterChanges = &m_inputChanges;
    // Cleared for every stretch, so that the loop below does not report changes of the previous
    // one again.
    m_outputChanges.clear();
    data.outputParameterChanges = &m_outputChanges;
    data.inputEvents = &m_noteEvents;
    // ProcessData wants a pointer to non-const. It is null when the host gave no transport
    // information, which VST 3 permits.
    data.processContext = const_cast<ProcessContext*>(context);
    m_processor->process(data);

    // What the processor reports goes to the controller on the UI thread.
    const int32 reported = m_outputChanges.getParameterCount();
    for (int32 k = 0; k < reported; ++k)
    {
        IParamValueQueue* queue = m_outputChanges.getParameterData(k);
        const int32 points = queue ? queue->getPointCount() : 0;
        int32 offset = 0;
        ParamValue v = 0.0;
        // The last point of a queue is the value the parameter ends on, and the controller needs
        // no more than that. Empty queues and values that are not finite are passed over.
        if (points <= 0 || queue->getPoint(points - 1, offset, v) != kResultOk || !std::isfinite(v))
            continue;
        v = std::clamp(v, 0.0, 1.0);
        const uint32_t slot = slotOf(queue->getParameterId());
        // Newer than any host value this block took: it supersedes one still waiting for the
        // controller, before the UI thread can see it in the outbox.
        if (slot < m_parameters.size() && m_parameters[slot].vst2Index >= 0)
            m_hostValues.settle(static_cast<uint32_t>(m_parameters[slot].vst2Index),
                                static_cast<float>(v));
        m_outbox.post_any(slot, v);
    }
}

void Vst2Wrapper::processAccumulating(float** inputs, float** outputs, int32_t frames)
{
    // The old accumulating call: render aside, then add. A block longer than the set-up
    // promised adds nothing.
    if (!outputs || frames <= 0 ||
        frames > static_cast<int32_t>(m_scratch.empty() ? 0 : m_scratch[0].size()))
    {
        // This also covers a call before the first resume(), when m_scratch is still empty and its
        // length counts as 0.
        discardEvents();
        return;
    }
    for (int32_t c = 0; c < m_numOutputs; ++c)
        if (!outputs[c])
        {
            discardEvents();
            return;
        }
    // Does the whole block, including the division into stretches and the clearing of the queued
    // messages. While processing is off it fills the scratch buffers with silence, so the addition
    // below changes nothing.
    processReplacing(inputs, m_scratchPointers.data(), frames);
    for (int32_t c = 0; c < m_numOutputs; ++c)
    {
        const float* from = m_scratch[static_cast<std::size_t>(c)].data();
        for (int32_t s = 0; s < frames; ++s)
            outputs[c][s] += from[s];
    }
}

} // namespace korvane::vst2
