#include "frame/vst3/Processor.h"

#include "frame/vst3/CVSTMidiEventList.h"
#include "frame/vst3/CVSTParamUpdateQueue.h"
#include "frame/vst3/HostCall.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Deva2DEV3
{

namespace
{
// Set-ups outside this range are refused: below it no host runs, above it the delay buffers
// grow without bound and the rate conversions leave their types.
constexpr double kMinSampleRate_Hz = 8000.0;
constexpr double kMaxSampleRate_Hz = 768000.0;
// The silent synth input is never longer than this, whatever block size a host promises;
// a longer block gets no input buffers, as one longer than promised does.
constexpr int32 kMaxSilentFrames = 1 << 16;

std::atomic<Processor::ViewFactory> g_viewFactory{nullptr};
} // namespace

Processor::Processor(CPlugIn* (*makePlugIn)()) : m_makePlugIn(makePlugIn)
{
    createPlugIn();
}

Processor::~Processor()
{
    delete m_plugIn;
}

void Processor::createPlugIn()
{
    if (m_plugIn || !m_makePlugIn)
        return;
    m_plugIn = m_makePlugIn();
    if (!m_plugIn)
        return;
    m_plugIn->onCreated();
    m_latency = static_cast<int>(m_plugIn->m_latencySamples);
    m_auxInputEnabled = m_plugIn->m_wantsAuxInput != 0;
    m_useQueues = m_plugIn->m_sampleAccurate != 0;
    m_granularity = m_plugIn->m_automationGranularity;
    m_bypass = false;
}

tresult PLUGIN_API Processor::initialize(FUnknown* context)
try
{
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    createPlugIn();
    if (!m_plugIn)
        return kResultFalse;
    m_useQueues = m_plugIn->m_sampleAccurate != 0;
    m_granularity = m_plugIn->m_automationGranularity;

    addAudioOutput(STR16("Audio Output"), SpeakerArr::kStereo);
    if (!m_plugIn->m_isSynth)
    {
        addAudioInput(STR16("AudioInput"), SpeakerArr::kStereo);
        if (m_auxInputEnabled)
            addAudioInput(STR16("AuxInput"), SpeakerArr::kStereo, kAux);
    }
    addEventInput(STR16("Event Input"), 16);

    m_midiEventList = std::make_unique<CVSTMidiEventList>(m_plugIn);
    FrameworkMessage msg;
    msg.midiEvents = m_midiEventList.get();
    m_plugIn->onFrameworkMessage(kMidiEventList, &msg);

    if (m_useQueues)
        m_paramQueues.resize(m_plugIn->m_controlCount);
    publishParameters();
    return result;
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::terminate()
try
{
    if (m_plugIn)
        m_plugIn->detachUpdateQueues();
    m_paramQueues.clear();
    if (m_plugIn)
    {
        m_plugIn->setProcessingActive(false); // a host that never deactivated
        FrameworkMessage msg; // the list is going away: the plug-in must not keep it
        m_plugIn->onFrameworkMessage(kMidiEventList, &msg);
    }
    m_midiEventList.reset();
    m_meterParamIds.clear();
    m_units.clear();
    m_presetsParameter = nullptr;
    return SingleComponentEffect::terminate();
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    if (!m_plugIn)
        return kResultFalse;
    if (m_plugIn->m_isSynth)
    {
        if (numIns == 0 && numOuts == 1 && outputs && outputs[0] == SpeakerArr::kStereo)
            return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
        return kResultFalse;
    }
    if (numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == outputs[0])
        return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    return kResultFalse;
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
try
{
    createPlugIn();
    if (!m_plugIn)
        return kResultFalse;
    // A refused set-up leaves the previous one in force (NaN fails the test too).
    if (!(setup.sampleRate >= kMinSampleRate_Hz && setup.sampleRate <= kMaxSampleRate_Hz) ||
        canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    const auto frames =
        static_cast<std::size_t>(std::clamp<int32>(setup.maxSamplesPerBlock, 1, kMaxSilentFrames));
    if (m_plugIn->m_processingActive)
    {
        // A host that breaks the calling rules: the audio thread may be rendering, so
        // nothing it reads is replaced. A set-up it can already serve is taken.
        if (setup.sampleRate != processSetup.sampleRate || frames > m_silence[0].size())
            return kResultFalse;
        return SingleComponentEffect::setupProcessing(setup);
    }
    // Sized here, never during processing; each processor owns its own. Built aside,
    // so a failed allocation changes nothing.
    if (frames != m_silence[0].size())
    {
        std::vector<float> fresh[2] = {std::vector<float>(frames), std::vector<float>(frames)};
        for (int c = 0; c < 2; ++c)
        {
            m_silence[c].swap(fresh[c]);
            m_silentInputs[c] = m_silence[c].data();
        }
    }
    const int previousRate = m_plugIn->m_sampleRate;
    m_plugIn->m_sampleRate = static_cast<int>(setup.sampleRate);
    try
    {
        m_plugIn->prepareToRender();
    }
    catch (...)
    {
        // The plug-in's buffers may be half made: activation prepares them again at
        // the set-up still in force.
        m_plugIn->m_sampleRate = previousRate;
        throw;
    }
    return SingleComponentEffect::setupProcessing(setup);
}
catch (...)
{
    return hostCallFailure();
}

tresult PLUGIN_API Processor::setActive(TBool state)
try
{
    createPlugIn();
    if (!m_plugIn)
        return kResultFalse;
    if (state)
    {
        // Activated twice: the audio thread may already render with what a preparation
        // would replace.
        if (m_plugIn->m_processingActive)
            return kResultOk;
        m_plugIn->m_sampleRate = static_cast<int>(processSetup.sampleRate);
        m_plugIn->prepareToRender();
    }
    // From here until deactivation the audio thread owns the plug-in's controls.
    m_plugIn->setProcessingActive(state != 0);
    SingleComponentEffect::setActive(state);
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

uint32 PLUGIN_API Processor::getTailSamples()
{
    if (!m_plugIn)
        return 0;
    if (m_plugIn->m_infiniteTail == 1)
        return kInfiniteTail;
    return static_cast<uint32>(m_plugIn->m_tailTimeMs / 1000.0 * processSetup.sampleRate);
}

uint32 PLUGIN_API Processor::getLatencySamples()
{
    return static_cast<uint32>(m_latency);
}

void Processor::setViewFactory(ViewFactory factory)
{
    g_viewFactory.store(factory);
}

IPlugView* PLUGIN_API Processor::createView(FIDString name)
try
{
    const ViewFactory factory = g_viewFactory.load();
    if (!m_plugIn || !factory || !name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    return factory(*this);
}
catch (...)
{
    return nullptr;
}

tresult Processor::receiveText(const char8* text)
try
{
    if (!m_plugIn || !text)
        return kResultOk;
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        m_editorMessage.code = editorTimerPing;
        m_plugIn->onEditorMessage(&m_editorMessage);
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        m_editorMessage = EditorMessage{};
        m_plugIn->onEditorMessage(&m_editorMessage);
    }
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

} // namespace Deva2DEV3
