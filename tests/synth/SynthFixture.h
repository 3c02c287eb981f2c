#pragma once

#include "support/CQuorSynthProbe.h"
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A synth driven the way the frame drives it, with its bank file in a temporary folder.
class SynthFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "korvane-synth-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        synth = std::make_unique<CQuorSynth>();
        probe().useBankFile(bankPath());
    }

    void TearDown() override
    {
        synth.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Starts again with a new synth and bank folder, for tables of cases in one test.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    std::string bankPath() const { return m_folder + "/banx.data"; }

    CQuorSynthProbe probe() const { return CQuorSynthProbe(*synth); }

    void prepare(int sampleRate = 44100, double tempo = 120.0)
    {
        setTempo(tempo);
        synth->m_sampleRate = sampleRate;
        synth->prepareToRender();
    }

    void setTempo(double tempo)
    {
        HostInfo host;
        host.tempoBpm = tempo;
        FrameworkMessage msg;
        msg.data = &host;
        synth->onFrameworkMessage(kTransportUpdate, &msg);
    }

    // Writes a control by its id as the frame does (plain value, then onControlChanged).
    void set(int controlId, double value)
    {
        const QuorControlRow* row = findQuorControlById(controlId);
        ASSERT_NE(row, nullptr) << "unknown control id " << controlId;
        synth->setPlain(row->position, static_cast<float>(value));
    }

    // A clean patch for measuring pitch and level: sine oscillators, no detune, the filter
    // wide open, no delay.
    void cleanPatch()
    {
        namespace Id = QuorControlId;
        for (int id : {Id::m_uOscWaveform, Id::m_uOscWaveform2, Id::m_uOscWaveform3})
            set(id, CQBLimitedOscillator::SINE);
        set(Id::m_cents2, 0);
        set(Id::m_cents3, 0);
        set(Id::m_dFcControl, 200);
        set(Id::m_filterrange1, 0.99999);
        set(Id::m_delaymode, 1);
        set(Id::m_dAttackTime_mSec, 1);
    }

    // Solo oscillator k (0..2): the others at their minimum level.
    void solo(int k)
    {
        namespace Id = QuorControlId;
        set(Id::m_Osc1lev, k == 0 ? 1.0 : 0.001);
        set(Id::m_Osc2lev, k == 1 ? 1.0 : 0.0);
        set(Id::m_Osc3lev, k == 2 ? 1.0 : 0.0);
    }

    // Renders frames in blocks; returns the left channel (and the right one when asked).
    std::vector<double> render(std::size_t frames, std::vector<double>* right = nullptr,
                               uint32_t blockSize = 64)
    {
        std::vector<double> out;
        out.reserve(frames);
        std::vector<float> l(blockSize), r(blockSize);
        float* outputs[2] = {l.data(), r.data()};
        for (std::size_t done = 0; done < frames;)
        {
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(blockSize, frames - done));
            synth->renderBlock(nullptr, outputs, 2, n);
            for (uint32_t i = 0; i < n; ++i)
            {
                out.push_back(l[i]);
                if (right)
                    right->push_back(r[i]);
            }
            done += n;
        }
        return out;
    }

    std::unique_ptr<CQuorSynth> synth;

private:
    std::string m_folder;
};
