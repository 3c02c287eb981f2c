#pragma once

#include "synth/CQuorSynth.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Test-only view of what the synth keeps to itself, for what a host cannot observe: the bank
// and its worker, the views the synth holds, the state of the voice. Tests measure rendered
// output where they can; benchmarks use it only to keep the bank away from the user's.
class CQuorSynthProbe
{
public:
    explicit CQuorSynthProbe(CQuorSynth& synth) : m_synth(synth) {}

    // Presets.
    CPresetBank& bank() const { return m_synth.m_presets.m_presetBank; }
    CBankWorker& bankWorker() const { return m_synth.m_presets.m_bankWorker; }
    IPresetNameField* nameField() const { return m_synth.m_presets.m_pPresetNameField; }
    float presetStepCount() const { return m_synth.m_presets.m_presetStepCount; }
    // Before preparation: the bank file at this path instead of the user's.
    void useBankFile(const std::string& path) const { bank().m_bankFilePath = path; }

    COutputLevel& outputLevel() const { return m_synth.m_outputLevel; }

    // The voice.
    bool voiceRunning() const { return m_synth.m_pOsc1->m_bRunning; }
    // Oscillator k (0..2).
    const CQBLimitedOscillator& oscillator(int k) const { return *m_synth.m_osc.at(k).osc; }
    unsigned oscillatorNote(int k) const { return oscillator(k).m_uMidiNote; }
    uint32_t filterEnvelopeState() const { return m_synth.m_pFilterEnvelope->m_uState; }
    const CStereoDelayFX& delay() const { return m_synth.m_stereoDelay; }

    // The synth's filter objects, by model; a slot holds one of them.
    enum class FilterModel
    {
        sem,
        moogA,
        diode,
        k35,
        moogB,
    };
    const CFilter* filterModel(FilterModel model) const
    {
        return m_synth.m_filters.at(static_cast<std::size_t>(model));
    }
    // The model in filter slot 1 (0) or 2 (1).
    const CFilter* filterSlot(int slot) const
    {
        return slot == 0 ? m_synth.m_pFilter1 : m_synth.m_pFilter2;
    }

private:
    CQuorSynth& m_synth;
};
