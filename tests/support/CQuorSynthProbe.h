#pragma once

#include "synth/CQuorSynth.h"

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

private:
    CQuorSynth& m_synth;
};
