/*
 * Checks that COutputLevel holds the highest absolute sample of a channel until it is taken, and
 * that the synth hands those peaks to the editor's meters. The first test drives measure and take
 * directly with short blocks. The others go through the synth: requestView makes a meter, render
 * feeds it, and a timer ping moves the peak to the fake meter, which logs what it got. Views must
 * be set before a meter is requested, or none is made.
 */
#include "synth/COutputLevel.h"

#include "FakeSynthViews.h"
#include "SynthFixture.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

TEST(COutputLevelTest, TakesTheHighestPeakSinceItWasLastTaken)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        std::vector<float> left, right;
        bool mono;
        float wantLeft, wantRight;
    } cases[] = {
        {"each channel its own peak",
         {0.1f, -0.5f, 0.2f},
         {0.0f, 0.25f, -0.05f},
         false,
         0.5f,
         0.25f},
        {"a mono output counts for both", {0.3f, -0.7f}, {}, true, 0.7f, 0.7f},
        {"silence", {0.0f, 0.0f}, {0.0f, 0.0f}, false, 0.0f, 0.0f},
        {"an overload pins; a non-number is no level",
         {1e30f, 0.0f},
         {nan, 0.5f},
         false,
         16.0f,
         0.5f},
    };
    for (const auto& c : cases)
    {
        COutputLevel level;
        level.measure(c.left.data(), c.mono ? nullptr : c.right.data(),
                      static_cast<uint32_t>(c.left.size()));
        // Exact comparison works because a peak is one of the samples without its sign: -0.5f
        // gives 0.5f. The exceptions are 1e30f, which ends at 16, and the NaN, which is passed
        // over so that the 0.5f after it counts.
        EXPECT_EQ(level.take(0), c.wantLeft) << c.what;
        EXPECT_EQ(level.take(1), c.wantRight) << c.what;
        EXPECT_EQ(level.take(0), 0.0f) << c.what << ": taken once";
    }

    // Blocks between two takes: the loudest one counts.
    COutputLevel level;
    const float loud[] = {0.8f}, soft[] = {0.1f};
    level.measure(loud, loud, 1);
    // The quieter block comes last, so a level that kept just the latest block would give 0.1.
    level.measure(soft, soft, 1);
    EXPECT_EQ(level.take(0), 0.8f);
}

// The synth's meters, made through the editor's views (fakes here) and fed at the timer ping.
class COutputLevelSynthTest : public SynthFixture
{
protected:
    void send(uint32_t code)
    {
        EditorMessage msg;
        msg.code = code;
        synth->onEditorMessage(&msg);
    }
    // Both meters, left then right.
    void requestMeters()
    {
        ASSERT_NE(requestView(*synth, "OutputMeterL"), nullptr);
        ASSERT_NE(requestView(*synth, "OutputMeterR"), nullptr);
    }
    FakeOutputMeter& meter(std::size_t k) { return *views.meters.at(k); }

    FakeSynthViews views;
};

TEST_F(COutputLevelSynthTest, TheMetersShowThePeakOfWhatRenderedWhileTheyExisted)
{
    prepare();
    cleanPatch();
    synth->setViews(&views);
    synth->onNoteOn(0, 69, 100);
    render(2048);
    requestMeters();
    send(editorTimerPing);
    // The note already sounded for 2048 frames, but before the meters existed, so the first ping
    // must report 0.
    EXPECT_EQ(meter(0).levels, std::vector<float>{0.0f}) << "no meter: nothing measured";
    EXPECT_EQ(meter(1).levels, std::vector<float>{0.0f});

    std::vector<double> right;
    const auto left = render(2048, &right);
    double peakLeft = 0.0, peakRight = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        peakLeft = std::max(peakLeft, std::fabs(left[i]));
        peakRight = std::max(peakRight, std::fabs(right[i]));
    }
    ASSERT_GT(peakLeft, 0.01);
    send(editorTimerPing);
    // The fixture hands samples over as doubles; narrowing the peak back to float gives the very
    // value the meter was sent, so no tolerance is needed.
    EXPECT_EQ(meter(0).levels.back(), static_cast<float>(peakLeft));
    EXPECT_EQ(meter(1).levels.back(), static_cast<float>(peakRight));

    // Closing lets go of the meters; what renders after it reaches no meter of a later editor.
    send(editorWillClose);
    EXPECT_TRUE(meter(0).released && meter(1).released);
    render(2048);
    requestMeters();
    send(editorTimerPing);
    // The frames rendered without an editor must not wait for the new left meter, the third one
    // made and so index 2.
    EXPECT_EQ(meter(2).levels, std::vector<float>{0.0f});
}

TEST_F(COutputLevelSynthTest, AChannelsNewMeterReplacesItsOldOneUnlessNoneCouldBeMade)
{
    prepare();
    synth->setViews(&views);
    requestMeters();
    ASSERT_NE(requestView(*synth, "OutputMeterL"), nullptr);
    EXPECT_TRUE(meter(0).released) << "the left meter of the earlier views";
    EXPECT_FALSE(meter(1).released);

    views.metersFail = true; // the description names no images
    EXPECT_EQ(requestView(*synth, "OutputMeterR"), nullptr);
    EXPECT_FALSE(meter(1).released) << "a failed request keeps the meter there is";
    send(editorTimerPing);
    // One logged level shows that the ping still reached the right meter that was kept.
    EXPECT_EQ(meter(1).levels.size(), 1u);
}

TEST_F(COutputLevelSynthTest, WithoutViewsTheSynthMakesNoneAndStillPlays)
{
    prepare();
    cleanPatch();
    for (const char* name : {"TextEdit2", "OutputMeterL", "OutputMeterR", "Anything"})
        EXPECT_EQ(requestView(*synth, name), nullptr) << name;
    for (uint32_t code : {editorOpened, editorTimerPing, editorWillClose})
        send(code);
    synth->onNoteOn(0, 69, 100);
    EXPECT_GT(korvane::test::rms(render(4410)), 0.01);

    // With views, only the names the synth knows get one.
    synth->setViews(&views);
    EXPECT_EQ(requestView(*synth, "Anything"), nullptr);
    EXPECT_EQ(requestView(*synth, "outputmeterl"), nullptr);
    EXPECT_TRUE(views.meters.empty());
}

} // namespace
