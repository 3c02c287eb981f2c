#pragma once

#include "dsp/CAdsrEnvelope.h"
#include "dsp/CDiodeLadderFilter.h"
#include "dsp/CInputMemo.h"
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
    // Full recomputes in a row with nothing they read changed between them: no control, no
    // event, no new block, and the oscillator inputs the voice writes as it renders (pulse
    // width input, FM ratio, pitch modulation) as they were. Two apply whatever an earlier
    // change left pending (the octave, the pulse width, a new filter model's saturation); a
    // third would change nothing.
    int m_unchangedUpdates = 0;
    // Inside a batch of control changes the full recompute that most changes need runs once,
    // at the batch's end or before a change that must see it (m_recomputeOwed). The levels as
    // the last recompute or change left them let a level change see the recompute its
    // predecessor would have run.
    bool m_recomputeOwed = false;
    double m_levelsBefore[kOscillatorCount] = {};
    CInputMemo<3 * kOscillatorCount> m_renderedOscInputs;

    // The output level crosses from the audio thread to the editor's meters (UI thread).
    COutputLevel m_outputLevel;
    // The bank, its worker, the preset buttons and what the editor shows of them.
    CQuorPresets m_presets{*this, *this, *this, m_outputLevel};

    // Signal values kept between frames.
    double m_lfoOut[2] = {};
    bool m_lfoRead[2] = {true, true};
    // An LFO nothing reads may be moved on in runs (m_lfoSkipLater) by the voice frames
    // rendered since the last catch-up; the others step in every frame.
    bool m_lfoSkipLater[2] = {};
    bool m_lfoPerFrame[2] = {true, true};
    uint32_t m_lfoFramesOwed = 0;
    bool m_filterUsed[2] = {true, true};
    bool m_oscModulated = true;       // any oscillator destination is modulated
    bool m_oscUpdatedPerFrame = true; // pitch or pulse width follow a source per frame
    // Oscillators as bit sets (bit k for oscillator k+1), so the per-frame loops visit only
    // the oscillators concerned: level, pitch or fold threshold modulated, clipped, and
    // oscillators 2 and 3 as carriers or as FM receivers.
    uint32_t m_levelModulated = 0;
    uint32_t m_pitchModulated = 0;
    uint32_t m_foldModulated = 0;
    uint32_t m_clipped = 0;
    uint32_t m_carriers = 0;
    uint32_t m_fmReceivers = 0;
    // No pitch input of an oscillator without pitch modulation changed since their last
    // update: not since the block began, an event, a control change or a new FM ratio.
    bool m_oscPitchSettled = false;
    double m_filterSends[2][kOscillatorCount] = {};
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
    void renderVoice(double levels[kOscillatorCount]);
    void setFreqRatio(CQBLimitedOscillator& osc, double ratio)
    {
        if (osc.m_dFreqRatio != ratio)
            m_oscPitchSettled = false;
        osc.m_dFreqRatio = ratio;
    }
    // What the voice needs per frame, from the controls: which LFOs a destination reads,
    // which filter slots the routing uses and each oscillator's send to them, which
    // oscillator destinations are modulated.
    void updateVoicePlan();
    // Moves each LFO on by the frames it owes; before anything else touches them.
    void catchUpLfos()
    {
        if (m_lfoFramesOwed == 0)
            return;
        if (m_lfoSkipLater[0])
            m_pLFO1->skip(m_lfoFramesOwed);
        if (m_lfoSkipLater[1])
            m_pLFO2->skip(m_lfoFramesOwed);
        m_lfoFramesOwed = 0;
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
