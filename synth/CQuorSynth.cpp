/*
 * Carries control values, notes and loaded presets into three oscillators, two LFOs, two
 * envelopes, two filter slots and a stereo delay. A control change normally runs recompute, which
 * retunes the oscillators and then pushes the parameters, before the control's own side effects.
 * Inside a control batch, changes that may wait only mark a recompute as owed, and the batch end
 * or the next change that cannot wait pays it. Notes retune the oscillators directly and start the
 * LFOs and envelopes. Preset work goes to m_presets, which calls back silenceVoice and
 * followLoadedControls around a load.
 */
#include "synth/CQuorSynth.h"

#include "dsp/SynthMath.h"
#include "frame/IMidiEventList.h"
#include "synth/QuorSynthControlTable.h"
#include "synth/TableEntry.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace Id = QuorControlId;

// Beats per LFO cycle for each entry of the note-length list.
constexpr float kNoteLengthBeats[CQuorSynth::kNoteLengthCount] = {
    32, 16, 8, 4, 2, 1.33f, 1, 0.66f, 0.5f, 0.333f, 0.25f, 0.166f, 0.125f, 0.0833f, 0.0625f};

// Dist thresholds 20..30: the steep end of the clip table.
constexpr double kDeepClipThresholds[] = {0.00991, 0.00892, 0.00793, 0.00694, 0.00595, 0.00496,
                                          0.00397, 0.00298, 0.00199, 0.0015,  0.001};

constexpr double kCutoffScale = 90.0; // cutoff control to Hz
// Keeps the wheel's modulation value above zero: wheel 0 gives 0.0001 and 127 gives 1.0001.
constexpr double kModWheelOffset = 0.0001;
constexpr int kLastNote = 127;

double noteHz(int note)
{
    return static_cast<double>(noteFrequency(note));
}
} // namespace

CQuorSynth::CQuorSynth()
{
    // Index 12 is unison, index 0 an octave down.
    for (int k = 0; k < kSemitoneOffsetCount; ++k)
        m_semitoneOffsets[k] = k - 12;
    std::copy(std::begin(kNoteLengthBeats), std::end(kNoteLengthBeats), m_noteLengthBeats);
    // Entries 0 to 19 fall in steps of 0.05 from 1.0 to 0.05, then entry 20 drops to 0.00991. The
    // second part has 11 values, so the table may hold at most 31 entries.
    for (int k = 0; k < kClipTableSize; ++k)
        m_clipTable[k] = k < 20 ? 1.0 - 0.05 * k : kDeepClipThresholds[k - 20];
    for (int k = 0; k < kFilterClipTableSize; ++k)
    {
        // Thresholds keep falling by 0.02 per step, while the gains stop at 0.6 from entry 20 on:
        // entry 25 pairs a threshold of 0.5 with a gain of 0.6.
        m_filterClipThresholds[k] = 1.0 - 0.02 * k;
        m_filterClipGains[k] = k < 20 ? 1.0 - 0.02 * k : 0.6;
    }
    // The two sends of an entry add up to 1: entry 5 gives 0.75 to filter 1 and 0.25 to filter 2.
    for (int k = 0; k < kSendTableSize; ++k)
    {
        m_sendToFilter1[k] = (20 - k) * 0.05;
        m_sendToFilter2[k] = k * 0.05;
    }
    for (int k = 0; k < 128; ++k)
        m_pitchClasses[k] = k % 12;

    // Owned by this object and deleted in the destructor. They must exist before m_osc below
    // stores their pointers.
    m_pOsc1 = new CQBLimitedOscillator;
    m_pOsc2 = new CQBLimitedOscillator;
    m_pOsc3 = new CQBLimitedOscillator;
    m_pLFO1 = new CLFO;
    m_pLFO2 = new CLFO;
    m_pAmpEnvelope = new CAdsrEnvelope;
    m_pFilterEnvelope = new CAdsrEnvelope;
    m_pVoiceAmp = new CVoiceAmp;
    // These point to members, so the destructor does not delete them.
    m_filters = {&m_semFilter, &m_moogFilterA, &m_diodeFilter, &m_k35Filter, &m_moogFilterB};

    buildControls();

    m_pluginName = "quorA";
    m_isSynth = m_passAllMidi = m_renderInBlocks = m_hasEditor = true;
    m_knobMode = 2;
    m_automationGranularity = 1;
    m_midiChannel = kOmniChannel;

    // Each row ties an oscillator to the addresses of its controls, so loops over m_osc read
    // current values without copying them. The rows point into this object and hold only for it.
    // Oscillator 1 has no cents control, hence its null, which readers must test.
    m_osc = {{
        {m_pOsc1, &m_Osc1lev, &m_uOscWaveform, nullptr, &m_PITmodsc, &m_PITAmount1, &m_OSC1Lmodsc,
         &m_OS1Lmamount, &m_FOLD1MODSC, &m_FOLD1MODAMOUNT, &m_mThreshold, &m_OSC1FR, &m_foldback0},
        {m_pOsc2, &m_Osc2lev, &m_uOscWaveform2, &m_cents2, &m_PITModsc2, &m_PITAmount2,
         &m_OSC2Lmodsc, &m_OS2Lmamount, &m_FOLD2MODSC, &m_FOLD2MODAMOUNT, &m_mThreshold2, &m_OSC2FR,
         &m_foldback1},
        {m_pOsc3, &m_Osc3lev, &m_uOscWaveform3, &m_cents3, &m_PITModsc3, &m_PitAmount3,
         &m_OSC3Lmodsc, &m_OS3Lmamount, &m_FOLD3MODSC, &m_FOLD3MODAMOUNT, &m_mThreshold3, &m_OSC3FR,
         &m_foldback2},
    }};
    // Gives the first level change a valid earlier value to go back to in onControlChanged.
    for (int k = 0; k < kOscillatorCount; ++k)
        m_levelsBefore[k] = *m_osc[k].level;
}

CQuorSynth::~CQuorSynth()
{
    delete m_pOsc1;
    delete m_pOsc2;
    delete m_pOsc3;
    delete m_pLFO1;
    delete m_pLFO2;
    delete m_pAmpEnvelope;
    delete m_pFilterEnvelope;
    delete m_pVoiceAmp;
}

bool CQuorSynth::buildControls()
{
    // A second call must not append the controls again.
    if (m_controls.count() > 0)
        return true;
    appendQuorSynthControls(m_controls, *this);
    m_buttonNames[0] = "R";
    m_buttonNames[1] = "W";
    m_buttonNames[2] = "D";
    m_presetNames[0] = "Factory Preset";
    for (int k = 1; k < kFactoryProgramCount; ++k)
        m_presetNames[k].clear();
    for (CControlSpec* axis : {&m_joystickX, &m_joystickY})
    {
        axis->joystickMode = true;
        axis->joystickValue = 0.0f;
        axis->midiLearn = false;
        axis->smoothingEnabled = false;
        axis->smoothingTimeMs = 100.0f;
        std::fill(std::begin(axis->presetValues), std::end(axis->presetValues), 0.0);
    }
    finishControls();
    // Set after finishControls, once the control count is final. The axes take the two indexes
    // behind the last control: with 100 controls, 100 and 101.
    m_joystickX.exchangeIndex = static_cast<int>(m_controlCount);
    m_joystickY.exchangeIndex = static_cast<int>(m_controlCount) + 1;
    return true;
}

bool CQuorSynth::prepareToRender()
{
    const double fs = m_sampleRate;
    // All sample rates are set before updateSynthParameters, whose calculations depend on them.
    for (const auto& o : m_osc)
        o.osc->setSampleRate(fs);
    m_pLFO1->setSampleRate(fs);
    m_pLFO2->setSampleRate(fs);
    m_pAmpEnvelope->m_dSampleRate = fs;
    m_pFilterEnvelope->m_dSampleRate = fs;
    for (CFilter* f : m_filters)
        f->setSampleRate(fs);
    m_tempoBpm = static_cast<float>(m_hostInfo.tempoBpm);
    // The delay is prepared for the new rate before updateSynthParameters sets its times.
    m_stereoDelay.prepare(fs);
    m_presets.prepare();
    updateSynthParameters();
    return CPlugIn::prepareToRender();
}

void CQuorSynth::setLfoBaseFrequencies()
{
    // The list gives beats per cycle, so the rate in Hz is tempo / (beats * 60): at 120 BPM an
    // entry of 4 beats gives 0.5 Hz.
    const float tempo = m_tempoBpm;
    m_pLFO1->m_dBaseFreq = tempo / (tableEntry(m_noteLengthBeats, m_dLFO1Rate) * 60.0f);
    m_pLFO2->m_dBaseFreq = tempo / (tableEntry(m_noteLengthBeats, m_dLFO2Rate) * 60.0f);
}

void CQuorSynth::updateLfoSettings()
{
    // Frames an LFO owes run at the rate and shape it had when it owed them.
    catchUpLfos();
    // The tempo is taken from the host at every recompute and must be set before the base
    // frequencies are derived from it.
    m_tempoBpm = static_cast<float>(m_hostInfo.tempoBpm);
    m_pLFO1->m_uWaveform = m_uLFO1Waveform;
    m_pLFO1->m_dAmplitude = m_dLFO1Amplitude;
    m_pLFO1->m_uLfoMode = m_lfo1Mode;
    m_pLFO2->m_uWaveform = m_uLFO2Waveform;
    m_pLFO2->m_dAmplitude = m_dLFO2Amplitude;
    m_pLFO2->m_uLfoMode = m_lfo2Mode;
    setLfoBaseFrequencies();
    m_pLFO1->update();
    m_pLFO2->update();
}

void CQuorSynth::updateSynthParameters()
{
    updateLfoSettings();
    updateVoicePlan();

    for (const auto& o : m_osc)
    {
        // Written as a negated comparison, so a NaN level also counts as silent.
        if (!(*o.level > 0.0))
            continue; // a silent oscillator keeps its waveform and tuning
        o.osc->m_uWaveform = *o.waveform;
        if (o.cents)
            o.osc->m_nCents = static_cast<int>(*o.cents);
        o.osc->update();
    }
    // Stored after the update: the octave takes effect at oscillator 1's next update.
    if (m_Osc1lev > 0.0)
        m_pOsc1->m_nOctave = m_Osc1Oct;
    // Unlike waveform and tuning, the pulse width reaches silent oscillators too.
    for (const auto& o : m_osc)
        o.osc->m_dPulseWidthControl = m_PWM1;

    struct EnvelopeControls
    {
        CAdsrEnvelope* envelope;
        double attack, decay, sustain, release;
    };
    const EnvelopeControls envelopes[] = {
        {m_pAmpEnvelope, m_dAttackTime_mSec, m_dDecayTime_mSec, m_dSustainLevel,
         m_dReleaseTime_mSec},
        {m_pFilterEnvelope, m_dAttackTime_mSecf, m_dDecayTime_mSecf, m_dSustainLevelf,
         m_dReleaseTime_mSecf},
    };
    for (const auto& e : envelopes)
    {
        // Each time is stored before its calculate call, which works from the stored value.
        e.envelope->m_dAttack_ms = e.attack;
        e.envelope->calculateAttack();
        e.envelope->m_dDecay_ms = e.decay;
        e.envelope->calculateDecay();
        e.envelope->setSustain(e.sustain);
        e.envelope->m_dRelease_ms = e.release;
        e.envelope->calculateRelease();
        e.envelope->m_bResetToZero = false;
        e.envelope->m_bLegato = false;
    }

    // The range control scales both filter slots. A cutoff control of 10 with a range of 2 gives
    // 10 * 90 * 2 = 1800 Hz.
    m_pFilter1->m_dCutoffControl = m_dFcControl * kCutoffScale * m_filterrange1;
    m_pFilter1->m_dResonanceControl = m_dQControl;
    m_pFilter1->m_dAuxControl = m_filter1Aux;
    // A saturation of 1 or less switches the nonlinear stage off, and the filter keeps its last
    // saturation value unused.
    if (m_Filtersat > 1.0)
    {
        m_pFilter1->m_uNonlinear = 1;
        m_pFilter1->m_dSaturation = m_Filtersat;
    }
    else
    {
        m_pFilter1->m_uNonlinear = 0;
    }
    m_pFilter2->m_dCutoffControl = m_filterrange1 * m_dFcControl2 * kCutoffScale;
    m_pFilter2->m_dResonanceControl = m_dQControl2;
    // The updates come after all control fields are set, so the filters calculate from one
    // consistent set.
    m_pFilter1->update();
    m_pFilter2->update();

    applyDelaySettings();
    m_pVoiceAmp->update();
}

void CQuorSynth::applyDelaySettings()
{
    // Also called on its own by followLoadedControls, so a loaded preset's delay settings do not
    // wait for a recompute.
    m_stereoDelay.m_dDelay_ms = m_delay_sm;
    m_stereoDelay.m_dFeedback_pct = m_delayfeedback;
    m_stereoDelay.m_dDelayRatio = m_DELAYRATIO;
    m_stereoDelay.m_dWetMix = m_wetlevel;
    m_stereoDelay.m_uDelayMode = m_delaymode;
    // Setting the line delays moves the read taps relative to the write taps only, and those
    // stand still while the delay is off: the lines can take a new time at once.
    m_stereoDelay.updateDelays();
}

bool CQuorSynth::renderFrame(float*, float*, uint32_t, uint32_t)
{
    return true;
}
bool CQuorSynth::onCreated()
{
    return true;
}
bool CQuorSynth::onVectorJoystick(float, float, float, float, float, float)
{
    return true;
}
bool CQuorSynth::onMidiClock()
{
    return true;
}

bool CQuorSynth::renderBuffer(float* input, float* output, uint32_t, uint32_t, uint32_t numFrames)
{
    if (input && output)
        std::memcpy(output, input, numFrames * sizeof(float));
    return true;
}

bool CQuorSynth::onMidiMessage(uint8_t channel, uint8_t, uint8_t, uint8_t)
{
    return channelAccepted(channel);
}

void CQuorSynth::onFrameworkMessage(int code, FrameworkMessage* msg)
{
    // The owed recompute is done before the base class handles the end of the batch.
    if (code == kControlBatchEnd && m_recomputeOwed)
        recompute();
    CPlugIn::onFrameworkMessage(code, msg);
    // The event list is borrowed from the message: only the pointer is kept, and nothing here
    // frees it.
    if (code == kMidiEventList && msg)
        m_pMidiEvents = msg->midiEvents;
}

// ---- Notes -------------------------------------------------------------------------------

void CQuorSynth::retuneOscillator(CQBLimitedOscillator& osc, int note)
{
    // Offsets and chord intervals can leave the MIDI range: note 120 plus 12 is limited to 127.
    // Only note and base frequency are set, so the caller must call update() afterwards.
    const int limited = std::clamp(note, 0, kLastNote);
    osc.m_uMidiNote = static_cast<unsigned>(limited);
    osc.m_dBaseFreq = noteHz(limited);
}

void CQuorSynth::assignOscillatorNotes()
{
    const int n = m_lastNote > 128 ? 0 : m_lastNote;
    if (m_chordmode == 0)
    {
        // Oscillator 1 plays the note itself. With note 60, a semitone index of 19 means +7, so
        // that oscillator gets 67.
        retuneOscillator(*m_pOsc1, n);
        retuneOscillator(*m_pOsc2, n + tableEntry(m_semitoneOffsets, m_osc2sem));
        retuneOscillator(*m_pOsc3, n + tableEntry(m_semitoneOffsets, m_osc3sem));
    }
    else
    {
        // The interval depends on the played note's pitch class. Note 62 has pitch class 2, so
        // with a chord tone of 0 and an interval of 4 stored there, the oscillator gets 66.
        const int base = n + m_chordtone;
        const int pc = tableEntry(m_pitchClasses, n);
        retuneOscillator(*m_pOsc2, base + m_chordIntervalsOsc2[pc]);
        retuneOscillator(*m_pOsc3, base + m_chordIntervalsOsc3[pc]);
        // Outside the two-octave chord window all three play the played note.
        const int lo = 12 * m_Chordmodestartnote;
        // A start note of 4 makes the window 48 to 71. Notes outside it overwrite the chord notes
        // set just above.
        if (n < lo || n > lo + 23)
        {
            retuneOscillator(*m_pOsc2, n);
            retuneOscillator(*m_pOsc3, n);
        }
        retuneOscillator(*m_pOsc1, n);
    }
    // One update after all retuning, so only the final notes take effect.
    for (const auto& o : m_osc)
        o.osc->update();
}

bool CQuorSynth::onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity)
{
    // 127 gives just under 1.0 and 64 about 0.504.
    m_velocity = velocity * 0.7874 / 100.0; // MIDI velocity to 0..1
    // The cap keeps the cast positive and leaves room to add offsets without integer overflow.
    m_lastNote = static_cast<int>(std::min<uint32_t>(note, 1u << 30));
    if (!channelAccepted(channel))
        return false;
    // With oscillators 2 and 3 silent, only oscillator 1 is tuned; it plays the plain note in
    // chord mode too, so the result is the same.
    if (m_Osc2lev > 0.0 || m_Osc3lev > 0.0)
    {
        assignOscillatorNotes();
    }
    else
    {
        retuneOscillator(*m_pOsc1, m_lastNote);
        m_pOsc1->update();
    }
    // Oscillator 1 stands for all three: while it runs, a new note changes the pitch without
    // restarting them. The LFOs and envelopes are started at every accepted note.
    if (!m_pOsc1->m_bRunning)
        for (const auto& o : m_osc)
            o.osc->start();
    m_pLFO1->start();
    m_pLFO2->start();
    m_pAmpEnvelope->start();
    m_pFilterEnvelope->start();
    return true;
}

bool CQuorSynth::onNoteOff(uint32_t channel, uint32_t note, uint32_t, bool allNotesOff)
{
    if (!channelAccepted(channel))
        return false;
    // Oscillator 1 holds the latest played note, so releasing an older key does not end the
    // amplitude of a newer one: after 60 and then 64, lifting 60 leaves it sounding.
    if (note == m_pOsc1->m_uMidiNote || allNotesOff)
        m_pAmpEnvelope->noteOff();
    m_pFilterEnvelope->noteOff();
    return true;
}

bool CQuorSynth::onModWheel(uint32_t channel, uint32_t value)
{
    if (!channelAccepted(channel))
        return false;
    *m_pModWheel = value / 127.0 + kModWheelOffset;
    return true;
}

bool CQuorSynth::onPitchBend(uint32_t channel, int, float normalizedBend)
{
    for (const auto& o : m_osc)
        o.osc->m_dPitchBend = normalizedBend;
    if (!channelAccepted(channel))
        return false;
    for (const auto& o : m_osc)
        o.osc->update();
    return true;
}

// ---- Control changes ---------------------------------------------------------------------

void CQuorSynth::copyChordTables(int controlId)
{
    // Both arrays run from C to B, the same order as the pitch classes that index the interval
    // tables; changing the order would give notes the wrong chords.
    const uint32_t osc2[kPitchClassCount] = {n_Cnoteosc2,  n_CSnoteosc2, n_Dnoteosc2,  n_DSnoteosc2,
                                             n_Enoteosc2,  n_Fnoteosc2,  n_FSnoteosc2, n_Gnoteosc2,
                                             n_GSnoteosc2, n_Anoteosc2,  n_ASnoteosc2, n_Bnoteosc2};
    const uint32_t osc3[kPitchClassCount] = {n_Cnoteosc3,  n_CSnoteosc3, n_Dnoteosc3,  n_DSnoteosc3,
                                             n_Enoteosc3,  n_Fnoteosc3,  n_FSnoteosc3, n_Gnoteosc3,
                                             n_GSnoteosc3, n_Anoteosc3,  n_ASnoteosc3, n_Bnoteosc3};
    // The range test needs the twelve ids to be consecutive, C first and B last. Only the table of
    // the changed control is copied, and intervals above an octave are cut: 15 becomes 12.
    if (controlId >= Id::n_Cnoteosc2 && controlId <= Id::n_Bnoteosc2)
        for (int c = 0; c < kPitchClassCount; ++c)
            m_chordIntervalsOsc2[c] = static_cast<int>(std::min<uint32_t>(osc2[c], 12));
    if (controlId >= Id::n_Cnoteosc3 && controlId <= Id::n_Bnoteosc3)
        for (int c = 0; c < kPitchClassCount; ++c)
            m_chordIntervalsOsc3[c] = static_cast<int>(std::min<uint32_t>(osc3[c], 12));
}

void CQuorSynth::recompute()
{
    assignOscillatorNotes();
    updateSynthParameters();
    // Cleared here, so a recompute for any reason also settles changes waiting from a batch.
    m_recomputeOwed = false;
}

bool CQuorSynth::recomputeMayWait(int controlId)
{
    // Controls not listed here may wait, and waiting skips the switch in onControlChanged. A
    // control that gains a side effect there must therefore be added here too.
    switch (controlId)
    {
    // A silent oscillator is left alone by the recompute: a level change must come after the
    // recompute of the changes before it, and have its own.
    case Id::m_Osc1lev:
    case Id::m_Osc2lev:
    case Id::m_Osc3lev:
    // Oscillator 1 takes a new octave only at the recompute after the one that stored it.
    case Id::m_Osc1Oct:
    // Glides that decide for themselves whether to recompute.
    case Id::m_FM2:
    case Id::m_FM3:
    // Side effects after the recompute.
    case Id::m_fFilterM1:
    case Id::m_Moogtype:
    case Id::m_mThreshold:
    case Id::m_mThreshold2:
    case Id::m_mThreshold3:
    case Id::m_savePR:
    case Id::m_PresetNumber:
    case Id::m_bank:
    case Id::m_foldback0:
    case Id::m_foldback1:
    case Id::m_foldback2:
        return false;
    default:
        return true;
    }
}

bool CQuorSynth::onControlChanged(int controlId)
{
    // Chord intervals are still copied at once, so the later recompute finds them in place.
    if (inControlBatch() && recomputeMayWait(controlId))
    {
        m_settled.markInputsChanged();
        copyChordTables(controlId);
        m_recomputeOwed = true;
        return true;
    }
    if (controlId >= Id::m_Osc1lev && controlId <= Id::m_Osc3lev)
    {
        const int k = controlId - Id::m_Osc1lev;
        double& level = k == 0 ? m_Osc1lev : k == 1 ? m_Osc2lev : m_Osc3lev;
        // Example: a waveform change waits while the level goes from 0 to 0.5. The owed recompute
        // runs at level 0 and skips the silent oscillator; the recompute below then runs at 0.5
        // and applies the waveform.
        if (m_recomputeOwed)
        {
            // The recompute the waiting changes owe, as it ran before this level was set.
            const double now = level;
            level = m_levelsBefore[k];
            recompute();
            level = now;
        }
        // Kept for the next change of this level, which may again have to go back to it.
        m_levelsBefore[k] = level;
    }
    // FM2 and FM3 glide, but nothing reads them: a step of theirs only repeats the full
    // recompute, which it may skip once two ran with nothing changed.
    if (controlId == Id::m_FM2 || controlId == Id::m_FM3)
    {
        // The oscillators' modulation inputs are passed along because they can move without a
        // control change, and then a recompute would not repeat the last one.
        if (m_settled.recomputeRepeats(
                {m_pOsc1->m_dPwmInput, m_pOsc1->m_dFreqRatio, m_pOsc1->m_dPitchMod,
                 m_pOsc2->m_dPwmInput, m_pOsc2->m_dFreqRatio, m_pOsc2->m_dPitchMod,
                 m_pOsc3->m_dPwmInput, m_pOsc3->m_dFreqRatio, m_pOsc3->m_dPitchMod}))
            return true;
    }
    else
    {
        m_settled.markInputsChanged();
    }
    copyChordTables(controlId);
    // Must come before the switch: the side effects build on settings that are already current.
    recompute();

    switch (controlId)
    {
    case Id::m_fFilterM1:
        selectFilter1Model();
        break;
    case Id::m_Moogtype:
        selectFilter2Model();
        break;
    case Id::m_mThreshold:
    case Id::m_mThreshold2:
    case Id::m_mThreshold3:
    {
        // The threshold ids are consecutive, so the difference is the oscillator's index. Dist 10
        // looks up 0.5 and dist 25 looks up 0.00496.
        const int k = controlId - Id::m_mThreshold;
        m_clipThresholds[k] = tableEntry(m_clipTable, *m_osc[k].dist);
        // The recompute above planned the voice with the old threshold, so the plan is made again.
        updateVoicePlan(); // which oscillators clip
        break;
    }
    case Id::m_savePR:
    case Id::m_PresetNumber:
    case Id::m_bank:
        // Runs after the recompute, so a record loaded or saved from here is handled last.
        m_presets.onControlChanged(controlId);
        break;
    case Id::m_foldback0:
    case Id::m_foldback1:
    case Id::m_foldback2:
    {
        const auto& o = m_osc[controlId - Id::m_foldback0];
        o.osc->m_dFoldThreshold = *o.foldback;
        break;
    }
    default:
        break;
    }
    return true;
}

void CQuorSynth::selectFilter1Model()
{
    CFilter* chosen = nullptr;
    switch (m_fFilterM1)
    {
    case CFilter::kSemLpf2:
    case CFilter::kSemHpf2:
    case CFilter::kSemBpf2:
        chosen = &m_semFilter;
        break;
    case CFilter::kBitrDiode:
    case CFilter::kDiodeLpf4:
        chosen = &m_diodeFilter;
        break;
    case CFilter::kK35Lpf:
    case CFilter::kK35Hpf:
        chosen = &m_k35Filter;
        break;
    default:
        // The ladder types form one range. Slot 1 uses its own ladder object and slot 2 another,
        // so both can run ladders without sharing filter state.
        if (m_fFilterM1 >= CFilter::kMgLpf2 && m_fFilterM1 <= CFilter::kMgBpf4)
            chosen = &m_moogFilterA;
        break;
    }
    if (!chosen)
        return; // not a model: the slot stays as it is
    // The recompute before this wrote to the previous model, so the newly chosen one needs its
    // type, cutoff and resonance set here before its update.
    m_pFilter1 = chosen;
    m_pFilter1->m_uFilterType = m_fFilterM1;
    m_pFilter1->m_dCutoffControl = m_dFcControl * kCutoffScale * m_filterrange1;
    m_pFilter1->m_dResonanceControl = m_dQControl;
    m_pFilter1->update();
}

void CQuorSynth::selectFilter2Model()
{
    constexpr uint32_t kLastLadderMode = 5;
    // The control is unsigned, so one comparison covers the whole range; other values leave the
    // slot as it is.
    if (m_Moogtype > kLastLadderMode)
        return;
    m_pFilter2 = &m_moogFilterB;
    // Shifts the control's 0 to 5 onto the ladder types, which start at kMgLpf2: 0 selects kMgLpf2
    // itself.
    m_pFilter2->m_uFilterType = m_Moogtype + CFilter::kMgLpf2;
    m_pFilter2->m_dCutoffControl = m_dFcControl2 * kCutoffScale * m_filterrange1;
    m_pFilter2->m_dResonanceControl = m_dQControl2;
    m_pFilter2->update();
}

// ---- Presets and the editor -------------------------------------------------------------

bool CQuorSynth::collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState,
                                       float)
{
    return m_presets.collectControlUpdates(controlId, list, loadingState);
}

void CQuorSynth::silenceVoice()
{
    // Called by the presets before a record is copied over the controls, so the sounding note does
    // not continue with the new settings.
    stopOscillatorsAndLfos();
    m_pAmpEnvelope->noteOff();
    m_pFilterEnvelope->noteOff();
}

void CQuorSynth::followLoadedControls()
{
    // Both selections read the controls, so the record must already be copied. A loaded type that
    // names no model leaves its slot unchanged.
    selectFilter1Model();
    selectFilter2Model();
    // The delay follows its controls at once; the rest waits for the next control change.
    applyDelaySettings();
}

void CQuorSynth::onProcessingChanged(bool active)
{
    m_presets.onProcessingChanged(active);
}

// UI thread.
void* CQuorSynth::onEditorMessage(EditorMessage* msg)
{
    // The base class sees each message first, and a view it returns ends the handling here.
    if (void* result = CPlugIn::onEditorMessage(msg))
        return result;
    if (!msg)
        return nullptr;
    if (msg->code == customEditorQuery)
    {
        msg->customViewWanted = false;
        return nullptr;
    }
    return m_presets.onEditorMessage(*msg);
}
