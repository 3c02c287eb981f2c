// What a VST 2 host does from its audio thread while the editor is open in its window:
// setParameter and getParameter lock nothing and allocate nothing whatever the editor did, two
// threads at once meet no race (the thread checker's build tells), and the values still reach
// the editor through the UI thread's next idle call.

#include "x11/LibcCallCounter.h"
#include "x11/Vst2EditorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace korvane::test;
using namespace korvane::test::vst2host;

constexpr int kCallsPerRun = 1000;

struct AudioThreadRun
{
    std::size_t locks = 0;
    std::size_t allocations = 0;
    // getParameter right after setParameter did not return the value just set.
    int staleReads = 0;
};

// kCallsPerRun setParameter calls over every parameter from a thread of its own, each read back
// at once; counted from its first call to its last.
AudioThreadRun setFromAnotherThread(Plug* plug, float offset)
{
    AudioThreadRun run;
    std::thread audio(
        [&]
        {
            const LibcCallCounter counter;
            for (int i = 0; i < kCallsPerRun; ++i)
            {
                const int32_t index = i % plug->numParams;
                const float value = static_cast<float>(i % 97) / 96.0f * 0.5f + offset;
                plug->setParameter(plug, index, value);
                if (plug->getParameter(plug, index) != value)
                    ++run.staleReads;
            }
            run.locks = counter.locks();
            run.allocations = counter.allocations();
        });
    audio.join();
    return run;
}

class Vst2AudioThreadTest : public Vst2EditorFixture
{
protected:
    std::string displayText(int32_t index)
    {
        return m_instance->text(op::getParamDisplay, index, kParamTextLimit);
    }
};

TEST_F(Vst2AudioThreadTest, SetParameterOffTheUiThreadLocksAndAllocatesNothing)
{
    if (!LibcCallCounter::available())
        GTEST_SKIP() << "the sanitizer's runtime owns malloc and the mutex functions: the plain "
                        "build counts them";
    const int32_t knob = m_instance->parameterIndex(kKnobTitle);
    ASSERT_GE(knob, 0);

    enum class Editor
    {
        neverOpened,
        open,
        closed
    };
    struct Case
    {
        const char* name;
        Editor editor;
        float offset;
        float knobValue;
    };
    const Case cases[] = {
        {"editor never opened", Editor::neverOpened, 0.0f, 1.0f},
        {"editor open", Editor::open, 0.25f, 0.0f},
        {"editor closed again", Editor::closed, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.editor == Editor::open)
            openEditor();
        if (c.editor == Editor::closed)
        {
            ASSERT_EQ(dispatch(op::editClose), 1);
        }
        const Picture before = c.editor == Editor::open ? settledPicture() : Picture{};

        const AudioThreadRun run = setFromAnotherThread(m_instance->plug, c.offset);
        EXPECT_EQ(run.locks, 0u);
        EXPECT_EQ(run.allocations, 0u);
        EXPECT_EQ(run.staleReads, 0);

        // The UI thread's next calls hand the values to the controller, and so to the editor.
        std::thread([&] { m_instance->setParameter(knob, c.knobValue); }).join();
        if (c.editor != Editor::open)
            continue;
        EXPECT_GT(settledPicture().differingPixels(before, kKnobX - kKnobHalf, kKnobY - kKnobHalf,
                                                   kKnobX + kKnobHalf, kKnobY + kKnobHalf),
                  20);
    }
}

TEST_F(Vst2AudioThreadTest, TwoThreadsSettingAndReadingWhileTheEditorRunsMeetNoRace)
{
    openEditor();
    Plug* plug = m_instance->plug;
    const int32_t count = plug->numParams;
    constexpr int kRounds = 12;
    // Each thread's last round leaves its own value everywhere.
    const float lastValues[2] = {0.25f, 0.75f};
    std::atomic<int> running{2};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const float value =
                            round + 1 == kRounds
                                ? lastValues[t]
                                : static_cast<float>((i + round * 7 + t) % 11) / 10.0f;
                        plug->setParameter(plug, i, value);
                        plug->getParameter(plug, (i * 5 + t) % count);
                        // Some hosts ask for the display text from there too.
                        if (i % 16 == t)
                            m_instance->text(op::getParamDisplay, i, kParamTextLimit);
                    }
                running.fetch_sub(1);
            });
    }
    // Meanwhile the host's UI thread idles the editor and reads values and texts of its own.
    for (int32_t i = 0; running.load() > 0; i = (i + 1) % count)
    {
        dispatch(op::editIdle);
        plug->getParameter(plug, i);
        displayText(i);
    }
    for (std::thread& thread : threads)
        thread.join();
    idleFor(kSettleMs);

    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(m_instance->parameterTitle(i));
        const float value = plug->getParameter(plug, i);
        EXPECT_TRUE(value == lastValues[0] || value == lastValues[1]) << value;
        // The controller, whose value the UI thread's text shows, holds the host's value.
        std::string otherThreadText;
        std::thread([&] { otherThreadText = displayText(i); }).join();
        EXPECT_EQ(displayText(i), otherThreadText);
    }
}

} // namespace
