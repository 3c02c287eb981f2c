// The per-frame signal path: events, modulation, oscillators with FM and clipping, the two
// filter slots in their routing, the amplifier, the stereo delay and the volume.
#include "synth/CQuorSynth.h"

#include "dsp/SynthMath.h"
#include "frame/IMidiEventList.h"
#include "synth/TableEntry.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr double kCutoffModSemitones = 46.88187993646568; // full-depth cutoff modulation
constexpr double kFilterInputScale = 0.33;                // three oscillators into one filter
constexpr double kMinClipThreshold = 0.00001;             // the clip amount control's minimum
constexpr double kMinOsc1Level = 0.001;                   // the oscillator-1 level's minimum
constexpr uint32_t kDelayOff = 1;

using enum CVoicePlan::Source;
using enum CVoicePlan::Routing;
static_assert(CVoicePlan::kOscillators == CQuorSynth::kOscillatorCount);

// Walks the oscillators of a set in order: for (uint32_t s = set; s != 0; s = nextOf(s)),
// oscillator firstOf(s) each time (plain loops, so the per-frame code inlines).
inline int firstOf(uint32_t set)
{
    return std::countr_zero(set);
}

inline uint32_t nextOf(uint32_t set)
{
    return set & (set - 1);
}

// The frames after start up to end repeat the one at start.
inline void repeatFrame(float* left, float* right, uint32_t start, uint32_t end)
{
    std::fill(left + start + 1, left + end, left[start]);
    if (right)
        std::fill(right + start + 1, right + end, right[start]);
}

} // namespace

double CQuorSynth::postClip(double v) const
{
    if (m_FilteDis < 2)
        return v;
    return clipNormalize(tableEntry(m_filterClipGains, m_FilteDis) * v,
                         tableEntry(m_filterClipThresholds, m_FilteDis));
}

void CQuorSynth::updateVoicePlan()
{
    CVoicePlan::Inputs in;
    for (int k = 0; k < kOscillatorCount; ++k)
    {
        const auto& o = m_osc[k];
        in.pitchSource[k] = *o.pitchSource;
        in.pitchAmount[k] = *o.pitchAmount;
        in.levelSource[k] = *o.levelSource;
        in.foldSource[k] = *o.foldSource;
        in.clipThreshold[k] = m_clipThresholds[k];
        in.send[0][k] = tableEntry(m_sendToFilter1, *o.filterMix);
        in.send[1][k] = tableEntry(m_sendToFilter2, *o.filterMix);
    }
    in.fmSource[1] = m_OSC2FMFLOW;
    in.fmSource[2] = m_OSC3FMFLOW;
    in.pulseWidthSource = m_PWMmodsc;
    in.clipSource = m_distoM;
    in.cutoffSource[0] = m_FILT1modsc;
    in.cutoffSource[1] = m_FILT2modsc;
    in.lfoShape[0] = m_pLFO1->m_uWaveform;
    in.lfoShape[1] = m_pLFO2->m_uWaveform;
    in.routing = m_SeriesParralell;
    m_plan = CVoicePlan::derive(in);
}

// The slots' models called directly, so their per-sample code inlines; the slot pointers
// only ever hold these objects.
KORVANE_FORCE_INLINE double CQuorSynth::filter1Sample(double x)
{
    if (m_pFilter1 == &m_semFilter)
        return m_semFilter.processSample(x);
    if (m_pFilter1 == &m_moogFilterA)
        return m_moogFilterA.processSample(x);
    if (m_pFilter1 == &m_diodeFilter)
        return m_diodeFilter.processSample(x);
    if (m_pFilter1 == &m_k35Filter)
        return m_k35Filter.processSample(x);
    return m_pFilter1->processSample(x);
}

KORVANE_FORCE_INLINE double CQuorSynth::filter2Sample(double x)
{
    if (m_pFilter2 == &m_moogFilterB)
        return m_moogFilterB.processSample(x);
    return m_pFilter2->processSample(x);
}

// An LFO no destination reads only moves on, so it is in step when one starts reading;
// mostly it owes the frames until something else could touch it (catchUpLfos).
KORVANE_FORCE_INLINE void CQuorSynth::renderSources()
{
    CLFO* const lfos[2] = {m_pLFO1, m_pLFO2};
    for (int k = 0; k < 2; ++k)
    {
        if (!m_plan.lfoPerFrame[k])
            continue;
        if (m_plan.lfoRead[k])
            m_lfoOut[k] = lfos[k]->render(nullptr);
        else
            lfos[k]->skip(1);
    }
    ++m_lfoFramesOwed;
    m_envOut[0] = m_pAmpEnvelope->render();
    m_envOut[1] = m_pFilterEnvelope->render();

    m_modSources[kLfo1] = m_lfoOut[0] * 0.5 + 0.5;
    m_modSources[kLfo2] = m_lfoOut[1] * 0.5 + 0.5;
    m_modSources[kEnv1] = m_envOut[0];
    m_modSources[kEnv2] = m_envOut[1];
    m_modSources[kVelocity] = m_velocity;
    m_modSources[kModWheel] = *m_pModWheel;
}

// A destination's value is worked out only where it is used; the sources hold still.
KORVANE_FORCE_INLINE void CQuorSynth::modulateOscillators(double levelMod[kOscillatorCount])
{
    if (!m_plan.oscModulated)
        return;
    for (uint32_t set = m_plan.levelModulated; set != 0; set = nextOf(set))
    {
        const auto& o = m_osc[firstOf(set)];
        levelMod[firstOf(set)] = *o.levelAmount * source(*o.levelSource);
    }
    for (uint32_t set = m_plan.pitchModulated; set != 0; set = nextOf(set))
    {
        const auto& o = m_osc[firstOf(set)];
        o.osc->m_dPitchMod = *o.pitchAmount * source(*o.pitchSource);
    }
    if (m_plan.oscUpdatedPerFrame)
    {
        // Once the pitch inputs settled only the modulation moves them, if anything does.
        if (!m_settled.oscPitchSettled())
        {
            for (const auto& o : m_osc)
                o.osc->update();
            m_settled.markOscillatorsUpdated();
        }
        else
        {
            for (int k = 0; k < kOscillatorCount; ++k)
                if (m_plan.pitchModulated & (1u << k))
                    m_osc[k].osc->updatePitchModulation();
                else
                    m_osc[k].osc->updatePulseWidth();
        }
    }
    for (uint32_t set = m_plan.foldModulated; set != 0; set = nextOf(set))
    {
        const auto& o = m_osc[firstOf(set)];
        o.osc->m_dFoldThreshold = *o.foldAmount * source(*o.foldSource);
    }
}

// The filter envelope into both slots, then the amplifier envelope. A slot the routing
// leaves out is brought up to date in the frame it comes back, before it filters.
KORVANE_FORCE_INLINE void CQuorSynth::applyEnvelopes()
{
    if (m_plan.slotUsed[0])
        m_pFilter1->modulateCutoff(m_envOut[1] * kCutoffModSemitones * m_FilterEnv1);
    if (m_plan.slotUsed[1])
        m_pFilter2->modulateCutoff(m_envOut[1] * kCutoffModSemitones * m_FilterEnv2);
    m_pVoiceAmp->m_dEGMod = m_envOut[0] * m_ampEnvelopeIntensity;
    m_pVoiceAmp->update();
}

// Oscillator 1 is always a carrier; 2 and 3 take their FM source.
KORVANE_FORCE_INLINE void CQuorSynth::renderOscillators(const double levels[kOscillatorCount],
                                                        const double levelMod[kOscillatorCount])
{
    m_oscOut[0] = m_pOsc1->render(nullptr) * levels[0] * levelMod[0];
    for (uint32_t set = m_plan.carriers; set != 0; set = nextOf(set))
    {
        const int k = firstOf(set);
        CQBLimitedOscillator& osc = *m_osc[k].osc;
        m_oscOut[k] = osc.render(nullptr) * levels[k] * levelMod[k];
        setFreqRatio(osc, 1.0);
        osc.m_dPhaseModInput = 0.0;
    }
    if (m_plan.fmReceivers == 0)
        return;
    const uint32_t fmSource[kOscillatorCount] = {0, m_OSC2FMFLOW, m_OSC3FMFLOW};
    const float fmRatio[kOscillatorCount] = {1.0f, m_FM2RATIO, m_FM3RATIO};
    for (uint32_t set = m_plan.fmReceivers; set != 0; set = nextOf(set))
    {
        const int k = firstOf(set);
        CQBLimitedOscillator& osc = *m_osc[k].osc;
        setFreqRatio(osc, fmRatio[k]);
        const uint32_t s = fmSource[k];
        if (s <= kOscillatorCount)
        {
            // A self-modulating oscillator renders an extra sample as its own modulator.
            const int modulator = static_cast<int>(s) - 1;
            const double m = modulator == k ? osc.render(nullptr) : m_oscOut[modulator];
            osc.m_dPhaseModInput = m * levels[k];
        }
        m_oscOut[k] = osc.render(nullptr) * levels[k] * levelMod[k];
    }
}

KORVANE_FORCE_INLINE void CQuorSynth::clipOscillators(const double levels[kOscillatorCount])
{
    for (uint32_t set = m_plan.clipped; set != 0; set = nextOf(set))
    {
        const int k = firstOf(set);
        const double limit = m_distoM != kNone
                                 ? std::max(m_Dismamount * source(m_distoM), kMinClipThreshold)
                                 : m_clipThresholds[k];
        m_oscOut[k] = clipNormalize(m_oscOut[k], limit) * levels[k];
    }
}

// Pulse width and filter modulation take effect from here on.
KORVANE_FORCE_INLINE void CQuorSynth::modulatePulseWidthAndCutoffs()
{
    const double pwmInput =
        m_PWMmamount > 0.0 ? 2.0 * m_PWMmamount * source(m_PWMmodsc) - 1.0 : 0.0;
    for (const auto& o : m_osc)
        o.osc->m_dPwmInput = pwmInput;
    if (m_Filt1mamount > 0.0 && m_plan.slotUsed[0])
        m_pFilter1->modulateCutoff(m_Filt1mamount * source(m_FILT1modsc) * kCutoffModSemitones);
    if (m_Filt2mamount > 0.0 && m_plan.slotUsed[1])
        m_pFilter2->modulateCutoff(m_Filt2mamount * source(m_FILT2modsc) * kCutoffModSemitones);
}

// Each slot in use takes its sends of the oscillators; then the routing. Not a routing: the
// last output holds.
KORVANE_FORCE_INLINE double CQuorSynth::routeThroughFilters()
{
    double scaled[kOscillatorCount];
    for (int k = 0; k < kOscillatorCount; ++k)
        scaled[k] = m_oscOut[k] * kFilterInputScale * m_velocity;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (!m_plan.slotUsed[slot])
            continue;
        double in = 0.0;
        for (int k = 0; k < kOscillatorCount; ++k)
            in += m_plan.send[slot][k] * scaled[k];
        m_filterIn[slot] = in;
    }

    const auto slot1 = [this](double x) { return postClip(filter1Sample(x * m_F1lev)); };
    const auto slot2 = [this](double x) { return filter2Sample(x * m_F2lev); };
    switch (m_SeriesParralell)
    {
    case kF1:
        return slot1(m_filterIn[0]);
    case kF2:
        return slot2(m_filterIn[1]);
    case kF2F1:
        return slot1(slot2(m_filterIn[1]));
    case kF1F2:
        return slot2(slot1(m_filterIn[0]));
    case kParallel:
    {
        const double a = slot1(m_filterIn[0]);
        const double b = slot2(m_filterIn[1]);
        return (a + b) * 0.5;
    }
    default:
        return m_routedOut;
    }
}

KORVANE_FORCE_INLINE void CQuorSynth::stopVoiceIfReleased()
{
    if (m_pAmpEnvelope->m_uState == CAdsrEnvelope::kOff)
        stopOscillatorsAndLfos();
}

KORVANE_FORCE_INLINE void CQuorSynth::renderVoice(const double levels[kOscillatorCount])
{
    renderSources();
    // An oscillator without level modulation keeps its level as it is.
    double levelMod[kOscillatorCount] = {1.0, 1.0, 1.0};
    modulateOscillators(levelMod);
    applyEnvelopes();
    renderOscillators(levels, levelMod);
    clipOscillators(levels);
    modulatePulseWidthAndCutoffs();
    m_routedOut = routeThroughFilters();
    m_pVoiceAmp->process(m_routedOut, &m_ampOut[0], &m_ampOut[1]);
    stopVoiceIfReleased();
}

bool CQuorSynth::delayHoldsNothing() const
{
    return m_delaymode == kDelayOff ||
           (m_stereoDelay.m_LeftDelay.silent() && m_stereoDelay.m_RightDelay.silent());
}

KORVANE_FORCE_INLINE uint32_t CQuorSynth::nextEventFrame()
{
    return m_pMidiEvents ? m_pMidiEvents->nextEventFrame() : IMidiEventList::kNoEventDue;
}

// A preset the bank worker loaded replaces the controls before anything renders; the host may
// have changed anything between blocks (tempo, a loaded preset).
void CQuorSynth::beginBlock(uint32_t numFrames)
{
    m_presets.takeLoadedRecords();
    m_settled.markInputsChanged();
    // The tempo holds for the block: the LFO rates follow it here, once.
    updateLfoSettings();
    // Only the voice follows the plan, and only an event starts a stopped voice: a block
    // without either needs none (a control change inside it derives one all the same).
    if (m_pOsc1->m_bRunning || nextEventFrame() < numFrames)
        updateVoicePlan();
}

// Returns the frame of the next event.
KORVANE_FORCE_INLINE uint32_t CQuorSynth::fireEventsAt(uint32_t frame)
{
    catchUpLfos(); // a note restarts them
    m_pMidiEvents->fireMidiEvents(frame);
    m_settled.markInputsChanged();
    return m_pMidiEvents->nextEventFrame();
}

// Only an event can start a stopped voice: silence from frame n of the chunk up to it, nothing
// else moves. (A list that cannot tell where its next event waits is asked every frame.)
// Returns the chunk frame after the silence.
KORVANE_FORCE_INLINE uint32_t CQuorSynth::silenceUntilEvent(uint32_t start, uint32_t n,
                                                            uint32_t frames, uint32_t nextEvent)
{
    const uint32_t until =
        nextEvent > start + n
            ? static_cast<uint32_t>(std::min<uint64_t>(frames, uint64_t{nextEvent} - start))
            : n + 1;
    std::fill(m_voiceChunk[0] + n, m_voiceChunk[0] + until, 0.0);
    std::fill(m_voiceChunk[1] + n, m_voiceChunk[1] + until, 0.0);
    m_ampOut[0] = m_ampOut[1] = 0.0;
    return until;
}

// The voice's output for frames start.. of the block into m_voiceChunk. In one-frame chunks
// controls move within the block: automation and smoothing step before the frame.
KORVANE_FORCE_INLINE void CQuorSynth::renderVoiceChunk(uint32_t start, uint32_t frames,
                                                       bool oneFrameChunks, uint32_t& nextEvent,
                                                       const double levels[kOscillatorCount])
{
    for (uint32_t n = 0; n < frames; ++n)
    {
        if (start + n >= nextEvent)
            nextEvent = fireEventsAt(start + n);
        if (!oneFrameChunks && !m_pOsc1->m_bRunning)
        {
            n = silenceUntilEvent(start, n, frames, nextEvent) - 1;
            continue;
        }
        if (oneFrameChunks)
        {
            applyQueuedAutomation();
            advanceSmoothing();
        }
        if (m_pOsc1->m_bRunning)
            renderVoice(levels);
        else
            m_ampOut[0] = m_ampOut[1] = 0.0;
        m_voiceChunk[0][n] = m_ampOut[0];
        m_voiceChunk[1][n] = m_ampOut[1];
    }
}

// The delay's settings follow its controls at every change (updateSynthParameters).
KORVANE_FORCE_INLINE void CQuorSynth::writeChunk(float* left, float* right, uint32_t start,
                                                 uint32_t frames)
{
    double* voiceLeft = m_voiceChunk[0];
    double* voiceRight = m_voiceChunk[1];
    if (m_delaymode != kDelayOff)
        m_stereoDelay.processRun(voiceLeft, voiceRight, voiceLeft, voiceRight, frames);
    const double volume = m_dVolume_dB;
    for (uint32_t n = 0; n < frames; ++n)
        left[start + n] = static_cast<float>(voiceLeft[n] * volume);
    if (right)
        for (uint32_t n = 0; n < frames; ++n)
            right[start + n] = static_cast<float>(volume * voiceRight[n]);
}

bool CQuorSynth::renderBlock(float**, float** outputs, uint32_t numChannels, uint32_t numFrames)
{
    beginBlock(numFrames);
    if (numFrames < 1 || !outputs || !outputs[0])
        return true;
    // Levels hold for the whole block; oscillator 1 never drops to 0 (its control's minimum).
    const double levels[kOscillatorCount] = {std::max(m_Osc1lev, kMinOsc1Level), m_Osc2lev,
                                             m_Osc3lev};
    float* left = outputs[0];
    float* right = numChannels > 1 ? outputs[1] : nullptr;
    uint32_t nextEvent = nextEventFrame();
    // The voice renders a chunk of frames, then the delay and the volume run over it. A control
    // that moves inside the block (automation, a glide) may change them at any frame: then a
    // chunk is one frame.
    const bool oneFrameChunks = controlsMoveWithinBlocks();
    const uint32_t chunkFrames = oneFrameChunks ? 1 : kChunkFrames;
    for (uint32_t start = 0; start < numFrames;)
    {
        // A stopped voice into a delay that holds nothing leaves every state as it was: the
        // frames up to the next event repeat the first one.
        const bool quiet =
            !oneFrameChunks && start < nextEvent && !m_pOsc1->m_bRunning && delayHoldsNothing();
        const uint32_t frames = quiet ? 1 : std::min(numFrames - start, chunkFrames);
        renderVoiceChunk(start, frames, oneFrameChunks, nextEvent, levels);
        catchUpLfos();
        writeChunk(left, right, start, frames);
        const uint32_t end = quiet ? std::min(nextEvent, numFrames) : start + frames;
        if (quiet)
            repeatFrame(left, right, start, end);
        start = end;
    }
    if (m_outputLevel.wanted())
        m_outputLevel.measure(left, right, numFrames);
    return true;
}
