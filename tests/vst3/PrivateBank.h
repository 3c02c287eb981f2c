#pragma once

#include "support/CQuorSynthProbe.h"
#include "synth/CQuorSynth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane::test
{

// Points a synth at a bank file in a fresh temporary folder of its own, created with the
// initial records, so tests that save never meet another test's bank.
class PrivateBank
{
public:
    explicit PrivateBank(CQuorSynth& synth)
    {
        std::string pattern = ::testing::TempDir() + "korvane-bank-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        m_folder = pattern;
        path = m_folder + "/banx.data";
        const CQuorSynthProbe probe(synth);
        const auto bank = probe.bankWorker().lockBank();
        probe.useBankFile(path);
        probe.bank().readFile();
        probe.bankWorker().publishUsable();
    }
    ~PrivateBank()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Saves a record into the file as another instance would; the synth sees it at its next
    // read of the file (any load).
    bool save(int record, const CQuorSynthControls& controls, const char* name) const
    {
        CPresetBank other;
        other.m_bankFilePath = path;
        other.readFile();
        other.storeControls(record, controls, name);
        return other.writeFile();
    }

    PrivateBank(const PrivateBank&) = delete;
    PrivateBank& operator=(const PrivateBank&) = delete;

    std::string path;

private:
    std::string m_folder;
};

} // namespace korvane::test
