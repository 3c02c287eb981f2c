// How the host hears of values the plug-in changed itself, driven the way a real host froze: the
// audio thread loads presets while the host's UI thread reads values and texts under its lock
// and saves, with and without an editor whose timer runs. Also the editor opened while the
// audio thread renders automation, which the thread checker watches.

#include "LockingHost.h"
#include "PrivateBank.h"
#include "ProcessorHost.h"

#include "editor/VST3EditorKiv.h"
#include "platform/vstgui/CFrameDriver.h"
#include "synth/QuorSynthControlTable.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#ifndef KORVANE_UIDESC_DIR
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

namespace
{
using namespace korvane::test;
using namespace Steinberg;
using namespace Steinberg::Vst;

ParamID positionOf(int controlId)
{
    return findQuorControlById(controlId)->position;
}

Steinberg::IPtr<VST3EditorKiv> openEditor(ProcessorHost& host)
{
    auto editor = Steinberg::owned(new VST3EditorKiv(host.processor, "Editor", "bound.uidesc"));
    editor->setResourceFolder(KORVANE_UIDESC_DIR);
    editor->setPlugIn(host.processor->plugIn());
    EXPECT_EQ(editor->openHeadless(), kResultOk) << editor->getLastError();
    return editor;
}

// Renders blocks on a thread of its own until stopped, about in real time, with the host's
// changes of each block made by the block function.
class AudioThread
{
public:
    template <typename Block>
    AudioThread(ProcessorHost& host, Block block)
        : m_thread(
              [this, &host, block]
              {
                  for (int n = 0; !m_stop.load(); ++n)
                  {
                      block(n);
                      host.process(64);
                      m_blocks.store(n + 1);
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              })
    {
    }
    ~AudioThread() { stop(); }
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int blocks() const { return m_blocks.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_blocks{0};
    std::thread m_thread;
};

class HostNoticesTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(HostNoticesTest, PresetsLoadedOnTheAudioThreadNeverFreezeALockingHost)
{
    const bool withEditor = GetParam();
    ProcessorHost host;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    PrivateBank bank(synth);
    const ParamID cutoff = positionOf(QuorControlId::m_dFcControl);
    const ParamID bankSelector = positionOf(QuorControlId::m_bank);
    // The record the loads bring holds a cutoff the host's changes never set.
    {
        CQuorSynth recorded;
        recorded.setPlain(cutoff, 40.0f);
        ASSERT_TRUE(
            bank.save(static_cast<int>(synth.hostPlain(positionOf(QuorControlId::m_PresetNumber))),
                      recorded, "cut 40"));
    }
    LockingHost fake(host.processor);
    Steinberg::IPtr<VST3EditorKiv> editor;
    std::unique_ptr<VSTGUI::CFrameDriver> driver;
    if (withEditor)
    {
        editor = openEditor(host);
        ASSERT_TRUE(editor->isOpen());
        driver = std::make_unique<VSTGUI::CFrameDriver>(*editor->getFrame());
    }

    // Every 16 blocks the host moves the cutoff away, then picks a bank: a load, which the
    // block that takes it reports.
    const double loadedCutoff = host.processor->getParameterObject(cutoff)->toNormalized(40.0);
    std::atomic<int> loads{0};
    AudioThread audio(host,
                      [&](int n)
                      {
                          const auto values = korvane::test::lastValues(host.outputChanges);
                          if (const auto it = values.find(cutoff);
                              it != values.end() && std::abs(it->second - loadedCutoff) < 1e-6)
                              loads.fetch_add(1);
                          host.outputChanges.clear();
                          if (n % 16 == 0)
                              host.changes.add(cutoff, {{0, 0.9}});
                          else if (n % 16 == 8)
                              host.changes.add(bankSelector, {{0, (n / 16) % 2 ? 1.0 : 0.0}});
                      });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loads.load() < 6 && std::chrono::steady_clock::now() < deadline)
    {
        fake.show(cutoff);
        (void)host.state();
        if (driver)
            driver->advanceTime(VST3EditorKiv::kIdleRate_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.stop();
    ASSERT_GE(loads.load(), 6);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();

    // The thread may have stopped after the cutoff moved away again: one more load, which
    // lands, and the host's next look finds what the plug-in holds.
    host.changes.add(bankSelector, {{0, 0.5}});
    host.process(64);
    CQuorSynthProbe(synth).bankWorker().flush();
    host.process(64);
    ASSERT_FLOAT_EQ(synth.hostPlain(cutoff), 40.0f);
    const Parameter* p = host.processor->getParameterObject(cutoff);
    EXPECT_NEAR(p->toPlain(host.processor->getParamNormalized(cutoff)), 40.0, 1e-3);
    // The editor's next tick, or without one the host's next save, brings the host's copy up.
    if (driver)
        driver->advanceTime(VST3EditorKiv::kIdleRate_ms);
    else
        (void)host.state();
    EXPECT_FALSE(fake.restarts.empty());
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
    EXPECT_DOUBLE_EQ(fake.cache[cutoff], host.processor->getParamNormalized(cutoff));
    if (editor)
        editor->removed();
}

INSTANTIATE_TEST_SUITE_P(EditorOpenOrNot, HostNoticesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& editorOpen)
                         { return editorOpen.param ? "WithEditor" : "WithoutEditor"; });

TEST(EditorWhileProcessingTest, OpensClosesAndTakesStatesWhileTheAudioThreadRendersAutomation)
{
    // The host's threads as the rules have them: createView, setParamNormalized and setState on
    // the UI thread, process with automation on the audio thread. The thread checker, where it
    // runs, reports any race of ours.
    ProcessorHost host;
    const auto saved = host.state();
    const ParamID cutoff = positionOf(QuorControlId::m_dFcControl);
    const ParamID resonance = positionOf(QuorControlId::m_dQControl);
    AudioThread audio(host,
                      [&](int n)
                      {
                          const double ramp = (n % 32) / 32.0;
                          host.changes.add(cutoff, {{0, ramp}, {32, 1.0 - ramp}});
                          host.changes.add(resonance, {{16, ramp}});
                          if (n % 8 == 0)
                              host.events.noteOn(0, static_cast<int16>(60 + n % 12), 0.8f);
                      });
    for (int round = 0; round < 4; ++round)
    {
        auto editor = openEditor(host);
        ASSERT_TRUE(editor->isOpen());
        VSTGUI::CFrameDriver driver(*editor->getFrame());
        for (int tick = 0; tick < 5; ++tick)
        {
            host.processor->setParamNormalized(cutoff, 0.1 * tick);
            driver.advanceTime(VST3EditorKiv::kIdleRate_ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(host.setState(saved), kResultOk);
        driver.advanceTime(VST3EditorKiv::kIdleRate_ms);
        editor->removed();
    }
    audio.stop();
    EXPECT_GT(audio.blocks(), 0);
    // Nothing the audio thread did spoiled the output.
    for (float sample : host.left)
        ASSERT_TRUE(std::isfinite(sample));
}

} // namespace
