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
constexpr double kUnclippedThreshold = 0.99;              // Dist 0 leaves the oscillator alone
constexpr double kMinClipThreshold = 0.00001;             // the clip amount control's minimum
constexpr double kMinOsc1Level = 0.001;                   // the oscillator-1 level's minimum
constexpr uint32_t kDelayOff = 1;

// Modulation source indexes.
enum Source : uint32_t
{
    kNone = 0,
    kLfo1 = 1,
    kLfo2 = 2,
    kEnv1 = 3,
    kEnv2 = 4,
    kVelocity = 5,
    kModWheel = 6,
};

// Filter routings.
enum Routing : uint32_t
{
    kF1 = 0,
    kF2 = 1,
    kF2F1 = 2,
    kF1F2 = 3,
    kParallel = 4,
};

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
    const uint32_t selectors[] = {m_PITmodsc,   m_PITModsc2,  m_PITModsc3,  m_OSC1Lmodsc,
                                  m_OSC2Lmodsc, m_OSC3Lmodsc, m_FOLD1MODSC, m_FOLD2MODSC,
                                  m_FOLD3MODSC, m_PWMmodsc,   m_distoM,     m_FILT1modsc,
                                  m_FILT2modsc};
    m_lfoRead[0] = m_lfoRead[1] = false;
    for (uint32_t s : selectors)
    {
        m_lfoRead[0] = m_lfoRead[0] || s == kLfo1;
        m_lfoRead[1] = m_lfoRead[1] || s == kLfo2;
    }
    // White noise comes from one generator for every user: an LFO that draws from it keeps
    // its place among the draws and moves on frame by frame.
    const CLFO* const lfos[2] = {m_pLFO1, m_pLFO2};
    for (int k = 0; k < 2; ++k)
    {
        m_lfoSkipLater[k] = !m_lfoRead[k] && lfos[k]->m_uWaveform != CLFO::kRandomHold;
        m_lfoPerFrame[k] = !m_lfoSkipLater[k];
    }
    const uint32_t r = m_SeriesParralell;
    m_filterUsed[0] = r == kF1 || r == kF2F1 || r == kF1F2 || r == kParallel;
    m_filterUsed[1] = r == kF2 || r == kF2F1 || r == kF1F2 || r == kParallel;
    m_levelModulated = m_pitchModulated = m_foldModulated = m_clipped = 0;
    m_carriers = m_fmReceivers = 0;
    const uint32_t fmSources[kOscillatorCount] = {0, m_OSC2FMFLOW, m_OSC3FMFLOW};
    for (int k = 0; k < kOscillatorCount; ++k)
    {
        const auto& o = m_osc[k];
        const uint32_t bit = 1u << k;
        if (*o.pitchAmount > 0.0 && *o.pitchSource != kNone)
            m_pitchModulated |= bit;
        if (*o.levelSource != kNone)
            m_levelModulated |= bit;
        if (*o.foldSource != kNone)
            m_foldModulated |= bit;
        if (m_clipThresholds[k] < kUnclippedThreshold)
            m_clipped |= bit;
        if (k > 0) // oscillator 1 is always a carrier, rendered first
            (fmSources[k] == 0 ? m_carriers : m_fmReceivers) |= bit;
        m_filterSends[0][k] = tableEntry(m_sendToFilter1, *o.filterMix);
        m_filterSends[1][k] = tableEntry(m_sendToFilter2, *o.filterMix);
    }
    m_oscUpdatedPerFrame =
        m_PWMmodsc != kNone || m_PITmodsc != kNone || m_PITModsc2 != kNone || m_PITModsc3 != kNone;
    m_oscModulated =
        (m_levelModulated | m_pitchModulated | m_foldModulated) != 0 || m_oscUpdatedPerFrame;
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

KORVANE_FORCE_INLINE void CQuorSynth::renderVoice(double levels[kOscillatorCount])
{
    // An LFO no destination reads only moves on, so it is in step when one starts reading;
    // mostly it owes the frames until something else could touch it (catchUpLfos).
    CLFO* const lfos[2] = {m_pLFO1, m_pLFO2};
    for (int k = 0; k < 2; ++k)
    {
        if (!m_lfoPerFrame[k])
            continue;
        if (m_lfoRead[k])
            m_lfoOut[k] = lfos[k]->render(nullptr);
        else
            lfos[k]->skip(1);
    }
    ++m_lfoFramesOwed;
    m_envOut[0] = m_pAmpEnvelope->render();
    m_envOut[1] = m_pFilterEnvelope->render();

    // Sources, then every destination's value.
    m_modSources[kLfo1] = m_lfoOut[0] * 0.5 + 0.5;
    m_modSources[kLfo2] = m_lfoOut[1] * 0.5 + 0.5;
    m_modSources[kEnv1] = m_envOut[0];
    m_modSources[kEnv2] = m_envOut[1];
    m_modSources[kVelocity] = m_velocity;
    m_modSources[kModWheel] = *m_pModWheel;

    // A destination's value is worked out only where it is used; the sources hold still.
    double levelMod[kOscillatorCount];
    if (m_oscModulated)
    {
        for (uint32_t set = m_levelModulated; set != 0; set = nextOf(set))
        {
            const auto& o = m_osc[firstOf(set)];
            levelMod[firstOf(set)] = *o.levelAmount * source(*o.levelSource);
        }
        for (uint32_t set = m_pitchModulated; set != 0; set = nextOf(set))
        {
            const auto& o = m_osc[firstOf(set)];
            o.osc->m_dPitchMod = *o.pitchAmount * source(*o.pitchSource);
        }
        if (m_oscUpdatedPerFrame)
        {
            // Once the pitch inputs settled only the modulation moves them, if anything does.
            if (!m_oscPitchSettled)
            {
                for (const auto& o : m_osc)
                    o.osc->update();
                m_oscPitchSettled = true;
            }
            else
            {
                for (int k = 0; k < kOscillatorCount; ++k)
                    if (m_pitchModulated & (1u << k))
                        m_osc[k].osc->updatePitchModulation();
                    else
                        m_osc[k].osc->updatePulseWidth();
            }
        }
        for (uint32_t set = m_foldModulated; set != 0; set = nextOf(set))
        {
            const auto& o = m_osc[firstOf(set)];
            o.osc->m_dFoldThreshold = *o.foldAmount * source(*o.foldSource);
        }
    }

    // The filter envelope into both slots, then the amplifier envelope. A slot the routing
    // leaves out is brought up to date in the frame it comes back, before it filters.
    if (m_filterUsed[0])
        m_pFilter1->modulateCutoff(m_envOut[1] * kCutoffModSemitones * m_FilterEnv1);
    if (m_filterUsed[1])
        m_pFilter2->modulateCutoff(m_envOut[1] * kCutoffModSemitones * m_FilterEnv2);
    m_pVoiceAmp->m_dEGMod = m_envOut[0] * m_ampEnvelopeIntensity;
    m_pVoiceAmp->update();

    // Oscillators with FM: oscillator 1 is always a carrier; 2 and 3 take their FM source.
    const auto levelled = [&](int k, double v)
    {
        v *= levels[k];
        return m_levelModulated & (1u << k) ? v * levelMod[k] : v;
    };
    m_oscOut[0] = levelled(0, m_pOsc1->render(nullptr));
    for (uint32_t set = m_carriers; set != 0; set = nextOf(set))
    {
        const int k = firstOf(set);
        CQBLimitedOscillator& osc = *m_osc[k].osc;
        m_oscOut[k] = levelled(k, osc.render(nullptr));
        setFreqRatio(osc, 1.0);
        osc.m_dPhaseModInput = 0.0;
    }
    if (m_fmReceivers != 0)
    {
        const uint32_t fmSource[kOscillatorCount] = {0, m_OSC2FMFLOW, m_OSC3FMFLOW};
        const float fmRatio[kOscillatorCount] = {1.0f, m_FM2RATIO, m_FM3RATIO};
        for (uint32_t set = m_fmReceivers; set != 0; set = nextOf(set))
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
            m_oscOut[k] = levelled(k, osc.render(nullptr));
        }
    }

    for (uint32_t set = m_clipped; set != 0; set = nextOf(set))
    {
        const int k = firstOf(set);
        const double limit = m_distoM != kNone
                                 ? std::max(m_Dismamount * source(m_distoM), kMinClipThreshold)
                                 : m_clipThresholds[k];
        m_oscOut[k] = clipNormalize(m_oscOut[k], limit) * levels[k];
    }

    // Pulse width and filter modulation take effect from here on.
    const double pwmInput =
        m_PWMmamount > 0.0 ? 2.0 * m_PWMmamount * source(m_PWMmodsc) - 1.0 : 0.0;
    for (const auto& o : m_osc)
        o.osc->m_dPwmInput = pwmInput;
    if (m_Filt1mamount > 0.0 && m_filterUsed[0])
        m_pFilter1->modulateCutoff(m_Filt1mamount * source(m_FILT1modsc) * kCutoffModSemitones);
    if (m_Filt2mamount > 0.0 && m_filterUsed[1])
        m_pFilter2->modulateCutoff(m_Filt2mamount * source(m_FILT2modsc) * kCutoffModSemitones);

    // Only the inputs of the slots in use.
    double scaled[kOscillatorCount];
    for (int k = 0; k < kOscillatorCount; ++k)
        scaled[k] = m_oscOut[k] * kFilterInputScale * m_velocity;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (!m_filterUsed[slot])
            continue;
        double in = 0.0;
        for (int k = 0; k < kOscillatorCount; ++k)
            in += m_filterSends[slot][k] * scaled[k];
        m_filterIn[slot] = in;
    }

    switch (m_SeriesParralell)
    {
    case kF1:
        m_routedOut = postClip(filter1Sample(m_filterIn[0] * m_F1lev));
        break;
    case kF2:
        m_routedOut = filter2Sample(m_filterIn[1] * m_F2lev);
        break;
    case kF2F1:
    {
        const double a = filter2Sample(m_filterIn[1] * m_F2lev);
        m_routedOut = postClip(filter1Sample(a * m_F1lev));
        break;
    }
    case kF1F2:
    {
        const double a = postClip(filter1Sample(m_filterIn[0] * m_F1lev));
        m_routedOut = filter2Sample(a * m_F2lev);
        break;
    }
    case kParallel:
    {
        const double a = postClip(filter1Sample(m_filterIn[0] * m_F1lev));
        const double b = filter2Sample(m_filterIn[1] * m_F2lev);
        m_routedOut = (a + b) * 0.5;
        break;
    }
    default:
        break; // not a routing: hold the last output
    }

    m_pVoiceAmp->process(m_routedOut, &m_ampOut[0], &m_ampOut[1]);

    if (m_pAmpEnvelope->m_uState == CAdsrEnvelope::kOff)
    {
        for (const auto& o : m_osc)
            o.osc->stop();
        catchUpLfos();
        m_pLFO1->stop();
        m_pLFO2->stop();
    }
}

bool CQuorSynth::delayHoldsNothing() const
{
    return m_delaymode == kDelayOff ||
           (m_stereoDelay.m_LeftDelay.silent() && m_stereoDelay.m_RightDelay.silent());
}

bool CQuorSynth::renderBlock(float**, float** outputs, uint32_t numChannels, uint32_t numFrames)
{
    // A preset the bank worker loaded replaces the controls before anything renders.
    m_presets.takeLoadedRecords();
    // The host may have changed anything between blocks (tempo, a loaded preset).
    m_unchangedUpdates = 0;
    m_oscPitchSettled = false;
    // Levels hold for the whole block; oscillator 1 never drops to 0 (its control's minimum).
    double levels[kOscillatorCount] = {std::max(m_Osc1lev, kMinOsc1Level), m_Osc2lev, m_Osc3lev};
    // The tempo holds for the block: the LFO rates follow it here, once.
    updateLfoSettings();
    updateVoicePlan();
    if (numFrames < 1 || !outputs || !outputs[0])
        return true;
    float* left = outputs[0];
    float* right = numChannels > 1 ? outputs[1] : nullptr;
    uint32_t nextEvent =
        m_pMidiEvents ? m_pMidiEvents->nextEventFrame() : IMidiEventList::kNoEventDue;
    // The voice renders a chunk of frames, then the delay and the volume run over it. A control
    // that moves inside the block (automation, a glide) may change them at any frame: then a
    // chunk is one frame.
    const uint32_t chunkFrames = controlsMoveWithinBlocks() ? 1 : kChunkFrames;
    double* voiceLeft = m_voiceChunk[0];
    double* voiceRight = m_voiceChunk[1];

    for (uint32_t start = 0; start < numFrames;)
    {
        // A stopped voice into a delay that holds nothing leaves every state as it was: the
        // frames up to the next event repeat the first one.
        const bool quiet =
            chunkFrames > 1 && start < nextEvent && !m_pOsc1->m_bRunning && delayHoldsNothing();
        const uint32_t frames = quiet ? 1 : std::min(numFrames - start, chunkFrames);
        for (uint32_t n = 0; n < frames; ++n)
        {
            const uint32_t i = start + n;
            if (i >= nextEvent)
            {
                catchUpLfos(); // a note restarts them
                m_pMidiEvents->fireMidiEvents(i);
                m_unchangedUpdates = 0;
                m_oscPitchSettled = false;
                nextEvent = m_pMidiEvents->nextEventFrame();
            }
            if (chunkFrames > 1 && !m_pOsc1->m_bRunning)
            {
                // Only an event can start the voice: silence up to it, nothing else moves.
                // (A list that cannot tell where its next event waits is asked every frame.)
                const uint32_t until = nextEvent > i ? static_cast<uint32_t>(std::min<uint64_t>(
                                                           frames, uint64_t{nextEvent} - start))
                                                     : n + 1;
                std::fill(voiceLeft + n, voiceLeft + until, 0.0);
                std::fill(voiceRight + n, voiceRight + until, 0.0);
                m_ampOut[0] = m_ampOut[1] = 0.0;
                n = until - 1;
                continue;
            }
            if (chunkFrames == 1) // else no control moves in this block
            {
                applyQueuedAutomation();
                advanceSmoothing();
            }
            if (m_pOsc1->m_bRunning)
                renderVoice(levels);
            else
                m_ampOut[0] = m_ampOut[1] = 0.0;
            voiceLeft[n] = m_ampOut[0];
            voiceRight[n] = m_ampOut[1];
        }
        catchUpLfos();
        // The delay's settings follow its controls at every change (updateSynthParameters).
        if (m_delaymode != kDelayOff)
            m_stereoDelay.processRun(voiceLeft, voiceRight, voiceLeft, voiceRight, frames);
        const double volume = m_dVolume_dB;
        for (uint32_t n = 0; n < frames; ++n)
            left[start + n] = static_cast<float>(voiceLeft[n] * volume);
        if (right)
            for (uint32_t n = 0; n < frames; ++n)
                right[start + n] = static_cast<float>(volume * voiceRight[n]);

        uint32_t end = start + frames;
        if (quiet)
        {
            end = std::min(nextEvent, numFrames);
            std::fill(left + start + 1, left + end, left[start]);
            if (right)
                std::fill(right + start + 1, right + end, right[start]);
        }
        start = end;
    }
    if (m_outputLevel.wanted())
        m_outputLevel.measure(left, right, numFrames);
    return true;
}
