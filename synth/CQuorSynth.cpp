#include "synth/CQuorSynth.h"

#include "dsp/SynthMath.h"
#include "frame/IMidiEventList.h"
#include "synth/CPresetNameField.h"
#include "synth/IPresetNameField.h"
#include "synth/QuorSynthControlTable.h"
#include "synth/TableEntry.h"

#include <algorithm>
#include <cstring>
#include <string>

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
constexpr double kModWheelOffset = 0.0001;
constexpr int kLastNote = 127;

double noteHz(int note)
{
    return static_cast<double>(noteFrequency(note));
}
} // namespace

CQuorSynth::CQuorSynth()
{
    for (int k = 0; k < kSemitoneOffsetCount; ++k)
        m_semitoneOffsets[k] = k - 12;
    std::copy(std::begin(kNoteLengthBeats), std::end(kNoteLengthBeats), m_noteLengthBeats);
    for (int k = 0; k < kClipTableSize; ++k)
        m_clipTable[k] = k < 20 ? 1.0 - 0.05 * k : kDeepClipThresholds[k - 20];
    for (int k = 0; k < kFilterClipTableSize; ++k)
    {
        m_filterClipThresholds[k] = 1.0 - 0.02 * k;
        m_filterClipGains[k] = k < 20 ? 1.0 - 0.02 * k : 0.6;
    }
    for (int k = 0; k < kSendTableSize; ++k)
    {
        m_sendToFilter1[k] = (20 - k) * 0.05;
        m_sendToFilter2[k] = k * 0.05;
    }
    for (int k = 0; k < 128; ++k)
        m_pitchClasses[k] = k % 12;

    m_pOsc1 = new CQBLimitedOscillator;
    m_pOsc2 = new CQBLimitedOscillator;
    m_pOsc3 = new CQBLimitedOscillator;
    m_pLFO1 = new CLFO;
    m_pLFO2 = new CLFO;
    m_pAmpEnvelope = new CAdsrEnvelope;
    m_pFilterEnvelope = new CAdsrEnvelope;
    m_pVoiceAmp = new CVoiceAmp;
    m_filters = {&m_semFilter, &m_moogFilterA, &m_diodeFilter, &m_k35Filter, &m_moogFilterB};

    buildControls();

    m_pluginName = "quorA";
    m_isSynth = m_passAllMidi = m_renderInBlocks = m_hasEditor = true;
    m_knobMode = 2;
    m_automationGranularity = 1;
    m_midiChannel = kOmniChannel;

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
    m_joystickX.exchangeIndex = static_cast<int>(m_controlCount);
    m_joystickY.exchangeIndex = static_cast<int>(m_controlCount) + 1;
    return true;
}

bool CQuorSynth::prepareToRender()
{
    const double fs = m_sampleRate;
    for (const auto& o : m_osc)
        o.osc->setSampleRate(fs);
    m_pLFO1->setSampleRate(fs);
    m_pLFO2->setSampleRate(fs);
    m_pAmpEnvelope->m_dSampleRate = fs;
    m_pFilterEnvelope->m_dSampleRate = fs;
    for (CFilter* f : m_filters)
        f->setSampleRate(fs);
    m_tempoBpm = static_cast<float>(m_hostInfo.tempoBpm);
    m_stereoDelay.prepare(fs);
    rereadBank();
    m_bankWorker.start();
    updateSynthParameters();
    return CPlugIn::prepareToRender();
}

void CQuorSynth::setLfoBaseFrequencies()
{
    const float tempo = m_tempoBpm;
    m_pLFO1->m_dBaseFreq = tempo / (tableEntry(m_noteLengthBeats, m_dLFO1Rate) * 60.0f);
    m_pLFO2->m_dBaseFreq = tempo / (tableEntry(m_noteLengthBeats, m_dLFO2Rate) * 60.0f);
}

void CQuorSynth::updateLfoSettings()
{
    // Frames an LFO owes run at the rate and shape it had when it owed them.
    catchUpLfos();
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

    m_pFilter1->m_dCutoffControl = m_dFcControl * kCutoffScale * m_filterrange1;
    m_pFilter1->m_dResonanceControl = m_dQControl;
    m_pFilter1->m_dAuxControl = m_filter1Aux;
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
    m_pFilter1->update();
    m_pFilter2->update();

    applyDelaySettings();
    m_pVoiceAmp->update();
}

void CQuorSynth::applyDelaySettings()
{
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
    if (code == kControlBatchEnd && m_recomputeOwed)
        recompute();
    CPlugIn::onFrameworkMessage(code, msg);
    if (code == kMidiEventList && msg)
        m_pMidiEvents = msg->midiEvents;
}

// ---- Notes -------------------------------------------------------------------------------

void CQuorSynth::retuneOscillator(CQBLimitedOscillator& osc, int note)
{
    const int limited = std::clamp(note, 0, kLastNote);
    osc.m_uMidiNote = static_cast<unsigned>(limited);
    osc.m_dBaseFreq = noteHz(limited);
}

void CQuorSynth::assignOscillatorNotes()
{
    const int n = m_lastNote > 128 ? 0 : m_lastNote;
    if (m_chordmode == 0)
    {
        retuneOscillator(*m_pOsc1, n);
        retuneOscillator(*m_pOsc2, n + tableEntry(m_semitoneOffsets, m_osc2sem));
        retuneOscillator(*m_pOsc3, n + tableEntry(m_semitoneOffsets, m_osc3sem));
    }
    else
    {
        const int base = n + m_chordtone;
        const int pc = tableEntry(m_pitchClasses, n);
        retuneOscillator(*m_pOsc2, base + m_chordIntervalsOsc2[pc]);
        retuneOscillator(*m_pOsc3, base + m_chordIntervalsOsc3[pc]);
        // Outside the two-octave chord window all three play the played note.
        const int lo = 12 * m_Chordmodestartnote;
        if (n < lo || n > lo + 23)
        {
            retuneOscillator(*m_pOsc2, n);
            retuneOscillator(*m_pOsc3, n);
        }
        retuneOscillator(*m_pOsc1, n);
    }
    for (const auto& o : m_osc)
        o.osc->update();
}

bool CQuorSynth::onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity)
{
    m_velocity = velocity * 0.7874 / 100.0; // MIDI velocity to 0..1
    m_lastNote = static_cast<int>(std::min<uint32_t>(note, 1u << 30));
    if (!channelAccepted(channel))
        return false;
    if (m_Osc2lev > 0.0 || m_Osc3lev > 0.0)
    {
        assignOscillatorNotes();
    }
    else
    {
        retuneOscillator(*m_pOsc1, m_lastNote);
        m_pOsc1->update();
    }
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
    const uint32_t osc2[kPitchClassCount] = {n_Cnoteosc2,  n_CSnoteosc2, n_Dnoteosc2,  n_DSnoteosc2,
                                             n_Enoteosc2,  n_Fnoteosc2,  n_FSnoteosc2, n_Gnoteosc2,
                                             n_GSnoteosc2, n_Anoteosc2,  n_ASnoteosc2, n_Bnoteosc2};
    const uint32_t osc3[kPitchClassCount] = {n_Cnoteosc3,  n_CSnoteosc3, n_Dnoteosc3,  n_DSnoteosc3,
                                             n_Enoteosc3,  n_Fnoteosc3,  n_FSnoteosc3, n_Gnoteosc3,
                                             n_GSnoteosc3, n_Anoteosc3,  n_ASnoteosc3, n_Bnoteosc3};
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
    m_recomputeOwed = false;
}

bool CQuorSynth::recomputeMayWait(int controlId)
{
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
        if (m_recomputeOwed)
        {
            // The recompute the waiting changes owe, as it ran before this level was set.
            const double now = level;
            level = m_levelsBefore[k];
            recompute();
            level = now;
        }
        m_levelsBefore[k] = level;
    }
    // FM2 and FM3 glide, but nothing reads them: a step of theirs only repeats the full
    // recompute, which it may skip once two ran with nothing changed.
    if (controlId == Id::m_FM2 || controlId == Id::m_FM3)
    {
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
        const int k = controlId - Id::m_mThreshold;
        m_clipThresholds[k] = tableEntry(m_clipTable, *m_osc[k].dist);
        updateVoicePlan(); // which oscillators clip
        break;
    }
    case Id::m_savePR:
        // A restored project or program carries the button's value; it is not a press.
        if (!m_restoringControls)
            savePreset();
        break;
    case Id::m_PresetNumber:
        showPresetName();
        break;
    case Id::m_bank:
        // Restoring the selector must not load a record over the controls being restored.
        if (!m_restoringControls)
            requestBankLoad();
        showPresetName();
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
        if (m_fFilterM1 >= CFilter::kMgLpf2 && m_fFilterM1 <= CFilter::kMgBpf4)
            chosen = &m_moogFilterA;
        break;
    }
    if (!chosen)
        return; // not a model: the slot stays as it is
    m_pFilter1 = chosen;
    m_pFilter1->m_uFilterType = m_fFilterM1;
    m_pFilter1->m_dCutoffControl = m_dFcControl * kCutoffScale * m_filterrange1;
    m_pFilter1->m_dResonanceControl = m_dQControl;
    m_pFilter1->update();
}

void CQuorSynth::selectFilter2Model()
{
    constexpr uint32_t kLastLadderMode = 5;
    if (m_Moogtype > kLastLadderMode)
        return;
    m_pFilter2 = &m_moogFilterB;
    m_pFilter2->m_uFilterType = m_Moogtype + CFilter::kMgLpf2;
    m_pFilter2->m_dCutoffControl = m_dFcControl2 * kCutoffScale * m_filterrange1;
    m_pFilter2->m_dResonanceControl = m_dQControl2;
    m_pFilter2->update();
}

ControlUpdate* CQuorSynth::appendUpdate(ControlUpdate** list, ControlUpdate* tail, int id,
                                        float value)
{
    auto* node = new ControlUpdate{id, value, nullptr};
    if (!tail)
    {
        // Find the current tail so nodes already in the list keep their place.
        tail = *list;
        while (tail && tail->next)
            tail = tail->next;
    }
    (tail ? tail->next : *list) = node;
    return node;
}

bool CQuorSynth::collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState,
                                       float)
{
    if (!list)
        return false;
    // A restored project or program already holds the values it wants: no load, no step.
    if (loadingState)
        return false;
    switch (controlId)
    {
    case Id::m_loadPR:
        return loadButton(list) != nullptr;
    case Id::m_PRESETUP:
    case Id::m_PRESETDOWN:
    {
        const bool up = controlId == Id::m_PRESETUP;
        const int number = static_cast<int>(hostControl(Id::m_PresetNumber));
        if (up ? number > 63 : number < 2)
            return true;
        // Buttons report press and release: only every second report steps.
        m_presetStepCount += 1.0f;
        int step = 0;
        if (m_presetStepCount >= 2.0f)
        {
            m_presetStepCount = 0.0f;
            step = 1;
        }
        appendUpdate(list, nullptr, Id::m_PresetNumber,
                     static_cast<float>(up ? number + step : number - step));
        return true;
    }
    default:
        return false;
    }
}

// ---- Presets -----------------------------------------------------------------------------

int CQuorSynth::recordIndex() const
{
    return std::clamp(m_PresetNumber, 0, CPresetBank::kRecordCount - 1);
}

float CQuorSynth::hostControl(int controlId) const
{
    const QuorControlRow* row = findQuorControlById(controlId);
    return row ? hostPlain(row->position) : 0.0f;
}

int CQuorSynth::hostRecordIndex() const
{
    return std::clamp(static_cast<int>(hostControl(Id::m_PresetNumber)), 0,
                      CPresetBank::kRecordCount - 1);
}

void CQuorSynth::showPresetName()
{
    if (m_processingActive)
        requestNameDisplay(kShowRecordName, recordIndex());
    else
        showRecordName(recordIndex());
}

void CQuorSynth::showRecordName(int record)
{
    if (!m_pPresetNameField)
        return;
    std::string name;
    {
        const auto bank = m_bankWorker.lockBank();
        name = m_presetBank.name(record);
    }
    m_pPresetNameField->setDisplayAttribute(0);
    m_pPresetNameField->setText(name.c_str());
}

void CQuorSynth::requestNameDisplay(uint32_t what, int record)
{
    const uint32_t count = (m_nameRequest.load(std::memory_order_relaxed) >> 8) + 1;
    m_nameRequest.store(count << 8 | what << 7 | static_cast<uint32_t>(record),
                        std::memory_order_release);
}

void CQuorSynth::applyNameRequest()
{
    const uint32_t request = m_nameRequest.load(std::memory_order_acquire);
    if (request == m_nameRequestShown)
        return;
    m_nameRequestShown = request;
    if (!m_pPresetNameField)
        return;
    if ((request >> 7 & 1u) == kShowSaveDisabled)
        m_pPresetNameField->setText("save disabled");
    else
        showRecordName(static_cast<int>(request & 0x7Fu));
}

void CQuorSynth::savePreset()
{
    if (m_processingActive)
    {
        // Audio thread: the record is filled here, the worker names and writes it.
        if (m_bankWorker.usable())
        {
            CBankWorker::Record bytes{};
            CPresetBank::writeRecord(bytes.data(), *this, nullptr);
            if (m_bankWorker.postSave(recordIndex(), bytes))
                return;
        }
        m_SAVE = 0;
        m_controlsRewritten = true;
        requestNameDisplay(kShowSaveDisabled, 0);
        return;
    }
    bankFileOperation(kBankSave);
    bool usable = false;
    {
        const auto bank = m_bankWorker.lockBank();
        usable = m_presetBank.m_bankFileUsable;
    }
    if (!usable)
    {
        m_SAVE = 0;
        if (m_pPresetNameField)
            m_pPresetNameField->setText("save disabled");
    }
}

void CQuorSynth::requestBankLoad()
{
    if (!m_processingActive)
    {
        bankFileOperation(kBankLoad);
        return;
    }
    if (m_bankWorker.usable())
        m_bankWorker.postLoad(recordIndex(), m_restoreCount.load(std::memory_order_acquire));
}

void CQuorSynth::applyLoadedRecord(int record, const CBankWorker::Record& bytes)
{
    for (const auto& o : m_osc)
        o.osc->stop();
    catchUpLfos();
    m_pLFO1->stop();
    m_pLFO2->stop();
    m_pAmpEnvelope->noteOff();
    m_pFilterEnvelope->noteOff();
    CPresetBank::readRecord(bytes.data(), *this);
    selectFilter1Model();
    selectFilter2Model();
    // The delay follows its controls at once; the rest waits for the next control change.
    applyDelaySettings();
    m_controlsRewritten = true;
    if (m_processingActive)
        requestNameDisplay(kShowRecordName, record);
    else
        showRecordName(record);
}

void CQuorSynth::takeLoadedRecords()
{
    int record = 0;
    CBankWorker::Record bytes;
    uint32_t askedAt = 0;
    // A restore or program change since the load was asked for replaced the controls: the
    // load is void.
    while (m_bankWorker.takeLoaded(record, bytes, askedAt))
        if (askedAt == m_restoreCount.load(std::memory_order_acquire))
            applyLoadedRecord(record, bytes);
}

ControlUpdate* CQuorSynth::loadButton(ControlUpdate** list)
{
    const int record = hostRecordIndex();
    CBankWorker::Record bytes{};
    ControlUpdate* tail = nullptr;
    {
        const auto bank = m_bankWorker.lockBank();
        if (!m_presetBank.m_bankFileUsable || hostControl(Id::m_loadPR) != 1.0f)
            return nullptr;
        m_presetBank.readFile();
        m_bankWorker.publishUsable();
        m_presetBank.copyRecordTo(record, bytes.data());
        for (int id : CPresetBank::loadReportIds())
            tail = appendUpdate(list, tail, id, m_presetBank.storedValue(record, id));
        // While the audio thread renders, it silences the voice and copies the record itself.
        if (m_processingActive)
            m_bankWorker.postLoaded(record, bytes, m_restoreCount.load(std::memory_order_acquire));
    }
    if (!m_processingActive)
        applyLoadedRecord(record, bytes);
    return appendUpdate(list, tail, Id::m_loadPR, 0.0f);
}

void CQuorSynth::rereadBank()
{
    const auto bank = m_bankWorker.lockBank();
    m_presetBank.readFile(); // nothing once the file is unusable
    m_bankWorker.publishUsable();
}

// UI thread, or the audio thread's caller while nothing renders.
void CQuorSynth::bankFileOperation(int mode)
{
    switch (mode)
    {
    case kBankLoad:
    {
        CBankWorker::Record bytes{};
        {
            const auto bank = m_bankWorker.lockBank();
            if (!m_presetBank.m_bankFileUsable)
                return;
            m_presetBank.readFile();
            m_bankWorker.publishUsable();
            m_presetBank.copyRecordTo(recordIndex(), bytes.data());
        }
        applyLoadedRecord(recordIndex(), bytes);
        break;
    }
    case kBankSave:
    {
        const std::string name = m_pPresetNameField ? m_pPresetNameField->text() : std::string();
        CBankWorker::Record bytes{};
        CPresetBank::writeRecord(bytes.data(), *this, name.c_str());
        bool failed = false;
        {
            const auto bank = m_bankWorker.lockBank();
            failed = m_presetBank.m_bankFileUsable &&
                     !m_presetBank.saveRecord(recordIndex(), bytes.data());
        }
        // The bank stays usable: the next save may well succeed.
        if (failed && m_pPresetNameField)
            m_pPresetNameField->setText("save failed");
        break;
    }
    case kBankReinitialise:
    {
        const auto bank = m_bankWorker.lockBank();
        m_presetBank.reinitialise();
        m_bankWorker.publishUsable();
        break;
    }
    default:
        break;
    }
}

// UI thread: the editor builds its views. A re-created editor asks again; its new field
// replaces the old one, which goes with the old views.
VSTGUI::CView* CQuorSynth::createPresetNameField()
{
    if (m_pPresetNameField)
        m_pPresetNameField->release();
    auto* field = new CPresetNameField;
    m_pPresetNameField = field;
    return field->view();
}

void CQuorSynth::onProcessingChanged(bool active)
{
    m_bankWorker.setProcessing(active);
}

// UI thread.
void* CQuorSynth::onEditorMessage(EditorMessage* msg)
{
    if (void* result = CPlugIn::onEditorMessage(msg))
        return result;
    if (!msg)
        return nullptr;
    switch (msg->code)
    {
    case editorOpened:
    {
        if (!m_pPresetNameField)
            break;
        m_nameRequestShown = m_nameRequest.load(std::memory_order_acquire);
        m_failedSavesShown = m_bankWorker.failedSaves();
        // A host may open the editor before it activates us (a reopened project), and other
        // instances may have saved since: the names come from the file as it is now.
        rereadBank();
        showRecordName(hostRecordIndex());
        m_pPresetNameField->setFontColour(0, 255, 0, 255);
        bool usable = false;
        {
            const auto bank = m_bankWorker.lockBank();
            usable = m_presetBank.m_bankFileUsable;
            m_bankWorker.setSaveName(m_pPresetNameField->text());
        }
        if (!usable)
            m_pPresetNameField->setText("FILE ERROR");
        m_pPresetNameField->useStandardFont();
        break;
    }
    case editorWillClose:
        m_outputMeters.release();
        m_outputLevel.setWanted(false);
        if (m_pPresetNameField)
        {
            m_pPresetNameField->release();
            m_pPresetNameField = nullptr;
            const auto bank = m_bankWorker.lockBank();
            m_bankWorker.setSaveName(std::string());
        }
        break;
    case editorTimerPing:
    {
        m_outputMeters.update(m_outputLevel);
        if (!m_pPresetNameField)
            break;
        applyNameRequest();
        if (const uint32_t failed = m_bankWorker.failedSaves(); failed != m_failedSavesShown)
        {
            m_failedSavesShown = failed;
            m_pPresetNameField->setText("save failed");
        }
        const std::string text = m_pPresetNameField->text();
        const bool clearBanks = text == "CLEARBANKS7193";
        {
            const auto bank = m_bankWorker.lockBank();
            // A save the audio thread asks for stores what the field shows now.
            m_bankWorker.setSaveName(text);
        }
        if (clearBanks)
        {
            bankFileOperation(kBankReinitialise);
            m_pPresetNameField->setText("****");
        }
        m_pPresetNameField->redraw();
        break;
    }
    case customViewRequest:
        if (msg->viewName && std::strcmp(msg->viewName, "TextEdit2") == 0)
            return createPresetNameField();
        if (msg->viewName && COutputMeters::isMeterName(msg->viewName))
        {
            VSTGUI::CView* meter = m_outputMeters.create(*msg);
            m_outputLevel.setWanted(!m_outputMeters.empty());
            return meter;
        }
        break;
    case customEditorQuery:
        msg->customViewWanted = false;
        break;
    default:
        break;
    }
    return nullptr;
}
