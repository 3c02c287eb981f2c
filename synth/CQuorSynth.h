#pragma once

#include "dsp/CAdsrEnvelope.h"
#include "dsp/CDiodeLadderFilter.h"
#include "dsp/CKThreeFiveFilter.h"
#include "dsp/CLFO.h"
#include "dsp/CMoogLadderFilter.h"
#include "dsp/CQBLimitedOscillator.h"
#include "dsp/CSEMFilter.h"
#include "dsp/CStereoDelayFX.h"
#include "dsp/CVoiceAmp.h"
#include "frame/CPlugIn.h"
#include "synth/COutputLevel.h"
#include "synth/CQuorPresets.h"
#include "synth/CQuorSynthControls.h"
#include "synth/CVoicePlan.h"

#include <array>
#include <cstdint>

class IMidiEventList;
class ISynthViews;

// The monophonic three-oscillator synthesizer. It coordinates: the controls are plain data
// (CQuorSynthControls), each DSP object owns its state, the presets have their own class.
class CQuorSynth final : public CPlugIn, public CQuorSynthControls, private CQuorPresets::Host
{
public:
    static constexpr int kOscillatorCount = 3;
    static constexpr int kSourceCount = 7; // NONE, LFO1, LFO2, ENV1, ENV2, VEL, MODW
    static constexpr int kNoteLengthCount = 15;
    static constexpr int kSemitoneOffsetCount = 25;
    static constexpr int kClipTableSize = 31;
    static constexpr int kFilterClipTableSize = 41;
    static constexpr int kSendTableSize = 21;
    static constexpr int kPitchClassCount = 12;
    static constexpr int kOmniChannel = 16; // m_midiChannel value that accepts every channel

    CQuorSynth();
    ~CQuorSynth() override;

    bool prepareToRender() override;
    bool renderFrame(float* inFrame, float* outFrame, uint32_t numInChannels,
                     uint32_t numOutChannels) override;
    bool onControlChanged(int controlId) override;
    bool onCreated() override;
    bool onVectorJoystick(float aWeight, float bWeight, float cWeight, float dWeight, float acMix,
                          float bdMix) override;
    bool renderBuffer(float* input, float* output, uint32_t numInChannels, uint32_t numOutChannels,
                      uint32_t numFrames) override;
    bool renderBlock(float** inputs, float** outputs, uint32_t numChannels,
                     uint32_t numFrames) override;
    bool onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity) override;
    bool onNoteOff(uint32_t channel, uint32_t note, uint32_t velocity, bool allNotesOff) override;
    bool onModWheel(uint32_t channel, uint32_t value) override;
    bool onPitchBend(uint32_t channel, int bend, float normalizedBend) override;
    bool onMidiClock() override;
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;
    bool buildControls() override;
    void onFrameworkMessage(int code, FrameworkMessage* msg) override;
    bool collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState,
                               float value) override;
    void* onEditorMessage(EditorMessage* msg) override;
    // The bank worker looks for the audio thread's requests only while the host processes.
    void onProcessingChanged(bool active) override;
    // UI thread, before an editor asks for views: who makes them (the editor's). Without any,
    // the synth makes no views.
    void setViews(ISynthViews* views) { m_presets.setViews(views); }
    // UI thread, or the audio thread's caller while nothing renders (CQuorPresets::BankMode).
    void bankFileOperation(int mode) { m_presets.bankFileOperation(mode); }

private:
    // DSP objects, owned.
    CQBLimitedOscillator* m_pOsc1 = nullptr;
    CQBLimitedOscillator* m_pOsc2 = nullptr;
    CQBLimitedOscillator* m_pOsc3 = nullptr;
    CLFO* m_pLFO1 = nullptr;
    CLFO* m_pLFO2 = nullptr;
    CAdsrEnvelope* m_pAmpEnvelope = nullptr;
    CAdsrEnvelope* m_pFilterEnvelope = nullptr;
    CVoiceAmp* m_pVoiceAmp = nullptr;
    CSEMFilter m_semFilter;
    CMoogLadderFilter m_moogFilterA;
    CDiodeLadderFilter m_diodeFilter;
    CKThreeFiveFilter m_k35Filter;
    CMoogLadderFilter m_moogFilterB;
    CFilter* m_pFilter1 = &m_semFilter;
    CFilter* m_pFilter2 = &m_moogFilterB;
    CStereoDelayFX m_stereoDelay;
    IMidiEventList* m_pMidiEvents = nullptr;

    // Note state.
    double m_velocity = 0.75;
    int m_lastNote = 0;
    double m_modWheel = 0.001;
    double* m_pModWheel = &m_modWheel;
    int m_midiChannel = kOmniChannel;

    // Modulation.
    double m_modSources[kSourceCount] = {};
    double m_ampEnvelopeIntensity = 1.0;
    uint32_t m_lfo1Mode = 0;
    uint32_t m_lfo2Mode = 0;

    // Tempo and tables.
    float m_tempoBpm = 60.0f;
    float m_noteLengthBeats[kNoteLengthCount] = {};
    double m_clipThresholds[kOscillatorCount] = {1.0, 1.0, 1.0};
    double m_clipTable[kClipTableSize] = {};
    double m_filterClipThresholds[kFilterClipTableSize] = {};
    double m_filterClipGains[kFilterClipTableSize] = {};
    double m_sendToFilter1[kSendTableSize] = {};
    double m_sendToFilter2[kSendTableSize] = {};
    int m_semitoneOffsets[kSemitoneOffsetCount] = {};
    int m_pitchClasses[128] = {};
    int m_chordIntervalsOsc2[kPitchClassCount] = {};
    int m_chordIntervalsOsc3[kPitchClassCount] = {};
    double m_filter1Aux = 0.0;
    // What the voice and the recompute may skip while nothing they read moves.
    CSettledInputs m_settled;
    // Inside a batch of control changes the full recompute that most changes need runs once,
    // at the batch's end or before a change that must see it (m_recomputeOwed). The levels as
    // the last recompute or change left them let a level change see the recompute its
    // predecessor would have run.
    bool m_recomputeOwed = false;
    double m_levelsBefore[kOscillatorCount] = {};

    // The output level crosses from the audio thread to the editor's meters (UI thread).
    COutputLevel m_outputLevel;
    // The bank, its worker, the preset buttons and what the editor shows of them.
    CQuorPresets m_presets{*this, *this, *this, m_outputLevel};

    // What the voice runs per frame (updateVoicePlan).
    CVoicePlan m_plan;

    // Signal values kept between frames.
    double m_lfoOut[2] = {};
    // Frames rendered since the LFOs that owe frames last caught up (catchUpLfos).
    uint32_t m_lfoFramesOwed = 0;
    double m_envOut[2] = {};
    double m_oscOut[kOscillatorCount] = {};
    double m_filterIn[2] = {};
    double m_routedOut = 0.0;
    double m_ampOut[2] = {};
    // The voice's output for up to kChunkFrames frames, before the delay and the volume.
    static constexpr uint32_t kChunkFrames = 256;
    double m_voiceChunk[2][kChunkFrames] = {};

private:
    // The per-oscillator controls, so the three oscillators run through one loop.
    struct OscillatorControls
    {
        CQBLimitedOscillator* osc;
        const double* level;
        const uint32_t* waveform;
        const float* cents; // null for oscillator 1
        const uint32_t* pitchSource;
        const double* pitchAmount;
        const uint32_t* levelSource;
        const double* levelAmount;
        const uint32_t* foldSource;
        const double* foldAmount;
        const int32_t* dist;
        const uint32_t* filterMix;
        const double* foldback;
    };

    void updateSynthParameters();
    // The work every control change repeats: notes from the chord tables, then everything the
    // controls feed.
    void recompute();
    // Whether a change may wait for its batch's end: it has no side effect of its own and does
    // not decide what a recompute touches.
    static bool recomputeMayWait(int controlId);
    // Hands the delay controls to the stereo delay.
    void applyDelaySettings();
    void assignOscillatorNotes();
    void selectFilter1Model();
    void selectFilter2Model();
    // A record replaces the controls (CQuorPresets::Host).
    void silenceVoice() override;
    void followLoadedControls() override;
    void updateLfoSettings();
    void setLfoBaseFrequencies();
    void retuneOscillator(CQBLimitedOscillator& osc, int note);
    void copyChordTables(int controlId);
    // Derives m_plan from the controls as they are now.
    void updateVoicePlan();
    // One frame of the voice, following m_plan; then its steps, in the order it runs them.
    void renderVoice(const double levels[kOscillatorCount]);
    void renderSources();
    void modulateOscillators(double levelMod[kOscillatorCount]);
    void applyEnvelopes();
    void renderOscillators(const double levels[kOscillatorCount],
                           const double levelMod[kOscillatorCount]);
    void clipOscillators(const double levels[kOscillatorCount]);
    void modulatePulseWidthAndCutoffs();
    double routeThroughFilters();
    void stopVoiceIfReleased();
    // The steps of renderBlock: what a new block may have changed, the voice for one chunk
    // of frames, the events due at a frame, silence up to the next event, delay and volume.
    void beginBlock(uint32_t numFrames);
    uint32_t nextEventFrame(); // kNoEventDue without an event list
    void renderVoiceChunk(uint32_t start, uint32_t frames, bool oneFrameChunks, uint32_t& nextEvent,
                          const double levels[kOscillatorCount]);
    uint32_t fireEventsAt(uint32_t frame);
    uint32_t silenceUntilEvent(uint32_t start, uint32_t n, uint32_t frames, uint32_t nextEvent);
    void writeChunk(float* left, float* right, uint32_t start, uint32_t frames);
    void setFreqRatio(CQBLimitedOscillator& osc, double ratio)
    {
        if (osc.m_dFreqRatio != ratio)
            m_settled.markPitchMoved();
        osc.m_dFreqRatio = ratio;
    }
    // Moves each LFO on by the frames it owes; before anything else touches them.
    void catchUpLfos()
    {
        if (m_lfoFramesOwed == 0)
            return;
        if (m_plan.lfoOwesFrames(0))
            m_pLFO1->skip(m_lfoFramesOwed);
        if (m_plan.lfoOwesFrames(1))
            m_pLFO2->skip(m_lfoFramesOwed);
        m_lfoFramesOwed = 0;
    }
    // The voice's end: the LFOs settle the frames they owe before they stop.
    void stopOscillatorsAndLfos()
    {
        for (const auto& o : m_osc)
            o.osc->stop();
        catchUpLfos();
        m_pLFO1->stop();
        m_pLFO2->stop();
    }
    double postClip(double v) const;
    double filter1Sample(double x);
    double filter2Sample(double x);
    // True when the delay is off or both its lines hold only +0.
    bool delayHoldsNothing() const;

    double source(uint32_t selector) const
    {
        return selector < kSourceCount ? m_modSources[selector] : 0.0;
    }
    bool channelAccepted(uint32_t channel) const
    {
        return m_midiChannel == kOmniChannel || static_cast<int>(channel) == m_midiChannel;
    }

    std::array<OscillatorControls, kOscillatorCount> m_osc;
    std::array<CFilter*, 5> m_filters;

    friend class CQuorSynthProbe; // tests only
};
