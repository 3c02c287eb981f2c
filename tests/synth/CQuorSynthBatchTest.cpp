#include "SynthFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

// Changes that arrive together share one recompute. Whatever they are and in whatever order,
// the synth must then sound exactly as if each change had been applied on its own.

namespace
{
namespace Id = QuorControlId;

struct Change
{
    uint32_t position;
    float value;
};

// Random values for a random share of the controls, in a random order. Levels of oscillators
// 2 and 3 are often 0: a silent oscillator is where the order matters most.
std::vector<Change> randomChanges(std::mt19937& random)
{
    std::vector<Change> changes;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const QuorControlRow& row : quorControlRows())
    {
        // File work and preset steps are not what this is about.
        if (row.id == Id::m_savePR || row.id == Id::m_loadPR || row.id == Id::m_PRESETUP ||
            row.id == Id::m_PRESETDOWN || row.id == Id::m_bank || row.id == Id::m_PresetNumber)
            continue;
        if (unit(random) < 0.6f)
            continue;
        float v = row.minValue + unit(random) * (row.maxValue - row.minValue);
        if ((row.id == Id::m_Osc2lev || row.id == Id::m_Osc3lev) && unit(random) < 0.5f)
            v = 0.0f;
        changes.push_back({row.position, v});
    }
    std::shuffle(changes.begin(), changes.end(), random);
    return changes;
}

using CQuorSynthBatchTest = SynthFixture;

TEST_F(CQuorSynthBatchTest, ABatchSoundsLikeItsChangesOneByOne)
{
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::vector<std::vector<Change>> rounds;
        for (int round = 0; round < 3; ++round)
            rounds.push_back(randomChanges(random));

        // Each synth plays on a thread of its own: the noise sources draw from a per-thread
        // sequence, which two synths on one thread would share.
        const auto play = [&](bool batched)
        {
            fresh();
            prepare();
            std::vector<float> out;
            std::thread player(
                [&]
                {
                    synth->onNoteOn(0, 57, 100);
                    for (const auto& changes : rounds)
                    {
                        if (batched)
                            synth->beginControlBatch();
                        for (const Change& c : changes)
                            synth->setPlain(c.position, c.value);
                        if (batched)
                            synth->endControlBatch();
                        std::vector<double> right;
                        const auto left = render(1024, &right);
                        out.insert(out.end(), left.begin(), left.end());
                        out.insert(out.end(), right.begin(), right.end());
                    }
                });
            player.join();
            return out;
        };
        const auto batched = play(true);
        const auto single = play(false);
        ASSERT_EQ(batched.size(), single.size());
        ASSERT_EQ(std::memcmp(batched.data(), single.data(), batched.size() * sizeof(float)), 0);
    }
}

} // namespace
