#pragma once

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
        const auto bank = synth.m_bankWorker.lockBank();
        synth.m_presetBank.m_bankFilePath = path;
        synth.m_presetBank.readFile();
        synth.m_bankWorker.publishUsable();
    }
    ~PrivateBank()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    PrivateBank(const PrivateBank&) = delete;
    PrivateBank& operator=(const PrivateBank&) = delete;

    std::string path;

private:
    std::string m_folder;
};

} // namespace korvane::test
