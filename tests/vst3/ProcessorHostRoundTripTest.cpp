// A host saving and reopening a project: every parameter it lists comes back as it was, read
// back at once, and the ones it must not store are not listed.
#include "PrivateBank.h"
#include "ProcessorHost.h"

#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using Deva2DEV3::kBypassId;
using korvane::test::PrivateBank;
using korvane::test::ProcessorHost;

constexpr int32 kNotListed =
    ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange;

// Sets every listed parameter to a random value, as the host's automation would (and, while it
// processes, sends it through a block), and returns what the host then reads back.
struct Listed
{
    double value = 0.0;
    int32 steps = 0;
};

std::map<ParamID, Listed> setEveryListedParameter(ProcessorHost& host, std::mt19937& random,
                                                  bool processing)
{
    // Pressing save or choosing a bank would make the synth change its own controls.
    const ParamID fileButtons[] = {findQuorControlById(QuorControlId::m_savePR)->position,
                                   findQuorControlById(QuorControlId::m_bank)->position};
    std::map<ParamID, Listed> set;
    for (int32 index = 0; index < host.processor->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        host.processor->getParameterInfo(index, info);
        if ((info.flags & kNotListed) != 0 || std::ranges::count(fileButtons, info.id) > 0)
            continue;
        const double v = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        host.processor->setParamNormalized(info.id, v);
        if (processing)
            host.changes.add(info.id, {{0, v}});
        // Whole-number controls are continuous to the host, yet hold whole numbers only.
        const auto rows = quorControlRows();
        const bool whole = info.id < rows.size() && rows[info.id].type == dataInt;
        set[info.id].steps =
            whole ? static_cast<int32>(rows[info.id].maxValue - rows[info.id].minValue)
                  : info.stepCount;
    }
    if (processing)
        host.process(32);
    for (auto& [id, listed] : set)
        listed.value = host.processor->getParamNormalized(id);
    return set;
}

// One round: a state saved, every parameter changed, the state restored.
void restoresEveryListedParameter(ProcessorHost& host, std::mt19937& random, bool processing)
{
    const auto saved = setEveryListedParameter(host, random, processing);
    const auto state = host.state();
    setEveryListedParameter(host, random, processing);

    ASSERT_EQ(host.setState(state), kResultOk);
    ASSERT_EQ(host.setState(state, true), kResultOk);
    for (const auto& [id, listed] : saved)
    {
        const double restored = host.processor->getParamNormalized(id);
        // A list or whole-number parameter comes back as the entry it stood on; the others
        // within the single precision and the fast taper of the stored plain value.
        if (id == 2056) // bypass: any value but 0 is on
            EXPECT_EQ(restored != 0.0, listed.value != 0.0);
        else if (listed.steps > 0)
            EXPECT_EQ(std::lround(restored * listed.steps),
                      std::lround(listed.value * listed.steps))
                << "parameter " << id;
        else
            EXPECT_NEAR(restored, listed.value, 1e-4) << "parameter " << id;
    }
    EXPECT_EQ(host.state(), state) << "the state reads back at once";
    if (!processing)
        return;
    host.process(32);
    EXPECT_EQ(host.state(), state) << "and after the audio thread took it";
}

TEST(ProcessorHostRoundTripTest, EveryListedParameterComesBackFromTheSavedState)
{
    // Also for a host that edits and saves without processing: no block brings the edits.
    for (bool processing : {true, false})
    {
        SCOPED_TRACE(processing ? "processing" : "not processing");
        ProcessorHost host;
        const PrivateBank bank(*static_cast<CQuorSynth*>(host.processor->plugIn()));
        if (!processing)
        {
            ASSERT_EQ(host.processor->setActive(false), kResultOk);
        }
        std::mt19937 random(17);
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE(round);
            restoresEveryListedParameter(host, random, processing);
        }
    }
}

TEST(ProcessorHostRoundTripTest, AStateSavedRightAfterAControllerEditHoldsTheEdit)
{
    ProcessorHost host;
    const ParamID fc = findQuorControlById(QuorControlId::m_dFcControl)->position;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    // The host changes its controller; the same change reaches process only with its next block.
    ASSERT_EQ(host.processor->setParamNormalized(fc, 0.25), kResultOk);
    ASSERT_EQ(host.processor->setParamNormalized(kBypassId, 1.0), kResultOk);
    const auto saved = host.state();

    ProcessorHost second;
    ASSERT_EQ(second.setState(saved), kResultOk);
    ASSERT_EQ(second.setState(saved, true), kResultOk);
    EXPECT_DOUBLE_EQ(second.processor->getParamNormalized(fc), 0.25);
    EXPECT_TRUE(second.processor->bypassed());

    // The synth itself waits for the host's block, which brings the same value.
    EXPECT_EQ(synth.m_dFcControl, 100.0);
    host.changes.add(fc, {{0, 0.25}});
    host.process(32);
    EXPECT_EQ(synth.m_dFcControl, 50.0);
    EXPECT_EQ(host.state(), saved);
}

TEST(ProcessorHostRoundTripTest, AControllerEditNoBlockBringsStillHoldsAfterARestart)
{
    // A host that edits its controller and processes, but never sends the edit through a block,
    // then restarts processing: the edit must neither vanish nor be undone by the restart.
    ProcessorHost host;
    const ParamID fc = findQuorControlById(QuorControlId::m_dFcControl)->position;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    ASSERT_EQ(host.processor->setParamNormalized(fc, 0.25), kResultOk);
    host.process(32);
    EXPECT_EQ(synth.m_dFcControl, 50.0);
    ASSERT_EQ(host.processor->setActive(false), kResultOk);
    ASSERT_EQ(host.processor->setActive(true), kResultOk);
    host.process(32);
    const auto saved = host.state();

    ProcessorHost second;
    ASSERT_EQ(second.setState(saved), kResultOk);
    ASSERT_EQ(second.setState(saved, true), kResultOk);
    EXPECT_DOUBLE_EQ(second.processor->getParamNormalized(fc), 0.25);
}

TEST(ProcessorHostRoundTripTest, GesturesTheStateDoesNotHoldAreNotListed)
{
    ProcessorHost host;
    for (ParamID id :
         {32768u, 32769u, 32770u, 2048u, 2049u, 2050u, 2051u, 2052u, 2053u, 2054u, 2055u})
    {
        SCOPED_TRACE(id);
        const ParameterInfo info = korvane::test::parameterInfo(*host.processor, id);
        ASSERT_EQ(info.id, id) << "the host's MIDI mapping still needs the parameter";
        EXPECT_NE(info.flags & ParameterInfo::kIsHidden, 0);
        EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, 0);
    }
}

} // namespace
