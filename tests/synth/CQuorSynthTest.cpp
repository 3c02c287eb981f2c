/*
 * Plays notes on the synth through its host-facing calls and checks the rendered samples for
 * silence, pitch, routing, clipping, filter response and modulation. A typical test prepares the
 * synth, applies a clean patch, writes controls, solos an oscillator, sends a note and then
 * measures what render() returns. That order matters, because later control writes override
 * earlier ones and the filters take their control values at preparation. Tests that compare
 * separate runs call fresh() before each, so no voice, filter or delay state carries over. Probe
 * calls are used where the sound alone cannot show the state, such as whether the voice still
 * runs.
 */
#include "SynthFixture.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
namespace Id = QuorControlId;
using Model = CQuorSynthProbe::FilterModel;
using korvane::test::AllocationCounter;
using korvane::test::peak;
using korvane::test::rms;
using korvane::test::toDb;
using korvane::test::zeroCrossingHz;

// Equal temperament around note 69 at 440 Hz, so 57 gives 220 and 45 gives 110. The argument is a
// double because fallsThroughHz passes notes interpolated between two semitones.
double noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Level of the half-open range from..to, copied out first. Nothing checks the bounds, so callers
// must keep from <= to <= x.size().
double rmsOf(const std::vector<double>& x, std::size_t from, std::size_t to)
{
    return rms(std::vector<double>(x.data() + from, x.data() + to));
}

// ---- Construction ------------------------------------------------------------------------

using CQuorSynthConstructionTest = SynthFixture;

// With 123 controls the host positions run from 0 to 122, so the joystick exchange indices 123 and
// 124 are the first two past them. A control's position and its id are separate numbers: position
// 117 carries id 45.
TEST_F(CQuorSynthConstructionTest, PublishesItsControlsAndFrameSettings)
{
    EXPECT_EQ(synth->m_controlCount, 123u);
    const CControlSpec* load = synth->controlAt(117);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->id, 45u) << "host parameter 117 is the load button";
    EXPECT_EQ(load->kind, 102u);
    EXPECT_EQ(synth->m_pluginName, "quorA");
    EXPECT_TRUE(synth->m_isSynth && synth->m_renderInBlocks && synth->m_hasEditor);
    EXPECT_EQ(synth->m_knobMode, 2);
    EXPECT_EQ(synth->m_buttonNames[0], "R");
    EXPECT_EQ(synth->m_buttonNames[2], "D");
    EXPECT_EQ(synth->m_presetNames[0], "Factory Preset");
    EXPECT_TRUE(synth->m_presetNames[1].empty());
    EXPECT_EQ(synth->m_joystickX.exchangeIndex, 123);
    EXPECT_EQ(synth->m_joystickY.exchangeIndex, 124);
    EXPECT_TRUE(synth->m_joystickX.joystickMode);

    // A second build adds nothing and leaves every published control, and its value, as it was.
    set(Id::m_dFcControl, 60);
    // Snapshot of pointer, id and plain value for each position. Comparing the pointers as well as
    // the values shows that a second build keeps the same specs in place instead of replacing them
    // with equal copies.
    const auto published = [&]
    {
        std::vector<std::tuple<const CControlSpec*, uint32_t, float>> list;
        for (uint32_t position = 0; position < synth->m_controlCount; ++position)
            list.emplace_back(synth->controlAt(position), synth->controlAt(position)->id,
                              synth->getPlain(position));
        return list;
    };
    const auto before = published();
    synth->buildControls();
    EXPECT_EQ(synth->m_controls.count(), 123u);
    EXPECT_EQ(published(), before);
}

// The literals compared with EXPECT_EQ are exactly representable in binary, so no tolerance is
// needed. The table defaults are narrowed to float first, because getPlain returns float. The loop
// also relies on the rows standing in the same order as the host positions.
TEST_F(CQuorSynthConstructionTest, MembersHoldTheirDefaults)
{
    EXPECT_EQ(synth->m_Chordmodestartnote, 3);
    EXPECT_EQ(synth->m_cents2, 2.5f);
    EXPECT_EQ(synth->m_cents3, 5.25f);
    EXPECT_EQ(synth->m_PresetNumber, 1);
    EXPECT_EQ(synth->m_FilteDis, 1);
    EXPECT_EQ(synth->m_delay_sm, 500.0);
    EXPECT_EQ(synth->m_dVolume_dB, 0.75);
    for (uint32_t position = 0; position < synth->m_controlCount; ++position)
    {
        const QuorControlRow& row = quorControlRows()[position];
        SCOPED_TRACE(row.variableName);
        EXPECT_FLOAT_EQ(synth->getPlain(position), static_cast<float>(row.defaultValue));
    }
}

// Building the synth does not push control values into the filters: slot 0 still holds its own
// 10000 before prepare(). Afterwards both slots hold the 4500 that comes from the controls, so
// anything that reads DSP state has to prepare first.
TEST_F(CQuorSynthConstructionTest, ControlValuesReachTheDspObjectsAtPreparation)
{
    EXPECT_EQ(probe().filterSlot(0)->m_dCutoffControl, 10000.0) << "the filter's own default";
    prepare();
    EXPECT_DOUBLE_EQ(probe().filterSlot(0)->m_dCutoffControl, 4500.0);
    EXPECT_DOUBLE_EQ(probe().filterSlot(1)->m_dCutoffControl, 4500.0);
}

// ---- Silence and the voice's end -----------------------------------------------------------

using CQuorSynthVoiceTest = SynthFixture;

TEST_F(CQuorSynthVoiceTest, SilentBeforeAnyNote)
{
    prepare();
    std::vector<double> right;
    const auto left = render(44100, &right);
    EXPECT_EQ(peak(left), 0.0);
    EXPECT_EQ(peak(right), 0.0);
}

// The 20 ms release lasts 882 frames at 44100 Hz. The silence check starts at frame 22050 of the
// tail, half a second after note-off, and asks for exactly 0 rather than a small level, so a
// decaying remainder would fail it.
TEST_F(CQuorSynthVoiceTest, EndsInExactSilenceAfterRelease)
{
    prepare();
    set(Id::m_delaymode, 1);
    set(Id::m_dReleaseTime_mSec, 20);
    synth->onNoteOn(0, 60, 100);
    const auto held = render(4410);
    // Shows that the note did sound, since the silence check below would also pass for a voice
    // that never started. The first 2205 frames are skipped to leave out the attack.
    EXPECT_GT(rms(held, 2205), 0.01);
    synth->onNoteOff(0, 60, 0, false);
    const auto tail = render(44100);
    EXPECT_FALSE(probe().voiceRunning());
    EXPECT_EQ(peak(tail, 22050), 0.0) << "no residue once the voice stopped";
}

TEST_F(CQuorSynthVoiceTest, DelayEchoesFollowTheVoice)
{
    prepare();
    set(Id::m_delay_sm, 100);
    set(Id::m_delayfeedback, 0);
    set(Id::m_wetlevel, 0.5);
    set(Id::m_dAttackTime_mSec, 0);
    set(Id::m_dReleaseTime_mSec, 1);
    synth->onNoteOn(0, 69, 127);
    render(441); // 10 ms of sound
    // From here frame 0 of the output lies 441 frames after the note began. The echo, due 4410
    // frames after the note's start, is therefore expected at 4410 - 441 = 3969.
    synth->onNoteOff(0, 69, 0, true);
    const auto out = render(22050);
    ASSERT_FALSE(probe().voiceRunning());
    // The echo of the 10 ms burst arrives 100 ms after it started.
    const double echo = rmsOf(out, 4410 - 441, 4410);
    // This window lies after the 1 ms release, about 44 frames, and ends before the echo begins at
    // 3969, so only a leak or a wrongly timed echo could put sound here.
    const double gap = rmsOf(out, 2205, 3528);
    EXPECT_LT(gap, 1e-6);
    EXPECT_GT(echo, 1e-3);
    // With feedback, a third echo would start at 3 * 4410 - 441 = 12789, inside this window.
    EXPECT_LT(rmsOf(out, 8820, 22050), 1e-6) << "no feedback: a single echo";
}

// The voice plays one note at a time. A note-off for a note that has already been replaced must
// neither stop the voice nor change its pitch; only the note-off matching the current note ends
// it.
TEST_F(CQuorSynthVoiceTest, LastNotePriorityAndReleaseOfAnEarlierNote)
{
    prepare();
    cleanPatch();
    solo(0);
    set(Id::m_dReleaseTime_mSec, 5);
    synth->onNoteOn(0, 57, 100); // A
    render(4410);
    synth->onNoteOn(0, 64, 100); // B
    render(4410);
    synth->onNoteOff(0, 57, 0, false); // release A: B keeps sounding
    const auto stillB = render(22050);
    EXPECT_TRUE(probe().voiceRunning());
    EXPECT_NEAR(zeroCrossingHz(stillB, 44100), noteHz(64), 0.5);
    // The early note-off is not ignored altogether: it has put the filter envelope into release
    // although B is still held and the voice keeps running.
    EXPECT_EQ(probe().filterEnvelopeState(), CAdsrEnvelope::kRelease);
    synth->onNoteOff(0, 64, 0, false);
    const auto after = render(22050);
    EXPECT_FALSE(probe().voiceRunning());
    EXPECT_EQ(peak(after, 11025), 0.0);
}

TEST_F(CQuorSynthVoiceTest, AllNotesOffReleasesWhateverSounds)
{
    prepare();
    set(Id::m_delaymode, 1);
    set(Id::m_dReleaseTime_mSec, 5);
    synth->onNoteOn(0, 60, 100);
    render(2000);
    // The flag in the last argument makes the release independent of the note number: note 0 is
    // passed while 60 is sounding, and the voice still has to end.
    synth->onNoteOff(0, 0, 0, true);
    render(22050);
    EXPECT_FALSE(probe().voiceRunning());
}

TEST_F(CQuorSynthVoiceTest, RightChannelMayBeMissing)
{
    prepare();
    synth->onNoteOn(0, 60, 100);
    // The right pointer is null in both passes: first with two channels announced, then with one.
    // The note is held across the passes, so the second block continues the same voice.
    for (uint32_t channels : {2u, 1u})
    {
        SCOPED_TRACE(::testing::Message() << channels << " channels");
        // NaN marks a frame the block did not write.
        std::vector<float> left(256, std::numeric_limits<float>::quiet_NaN());
        float* outputs[2] = {left.data(), nullptr};
        synth->renderBlock(nullptr, outputs, channels, 256);
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v));
        // Finite samples alone could all be zero, so the block must also contain sound.
        EXPECT_GT(peak(std::vector<double>(left.begin(), left.end())), 0.0);
    }
}

// ---- Pitch ----------------------------------------------------------------------------------

class CQuorSynthPitchTest : public SynthFixture
{
protected:
    // Plays the note with the patch applied and each oscillator soloed in turn, and measures
    // the pitch each one sounds.
    void expectOscillatorNotes(int played, const int (&expected)[3],
                               const std::function<void()>& patch)
    {
        // Each oscillator gets a newly built synth. The patch goes on after cleanPatch() so that
        // its settings survive, and solo() comes last so that the patch cannot bring the other
        // oscillators back.
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(::testing::Message() << "oscillator " << k + 1);
            fresh();
            prepare();
            cleanPatch();
            patch();
            solo(k);
            synth->onNoteOn(0, played, 100);
            const auto out = render(44100);
            // The first quarter second is skipped. The tolerance of 0.2 % is about 3.5 cents,
            // while neighbouring semitones lie almost 6 % apart, so a wrong note cannot pass for
            // the right one.
            EXPECT_NEAR(zeroCrossingHz(out, 44100, 11025), noteHz(expected[k]),
                        noteHz(expected[k]) * 2e-3);
        }
    }
};

TEST_F(CQuorSynthPitchTest, NoteSoundsAtItsPitch)
{
    // Runs at two sample rates, because a phase increment computed for a fixed rate would be right
    // at one and wrong at the other. The window scales with the rate, so both measure the last
    // three quarters of a second.
    for (int sampleRate : {44100, 96000})
        for (int note : {45, 57, 69, 81})
        {
            SCOPED_TRACE(::testing::Message() << "note " << note << " at " << sampleRate);
            fresh();
            prepare(sampleRate);
            cleanPatch();
            solo(0);
            synth->onNoteOn(0, note, 100);
            const auto out = render(sampleRate);
            EXPECT_NEAR(zeroCrossingHz(out, sampleRate, sampleRate / 4), noteHz(note),
                        noteHz(note) * 1e-3);
        }
}

// The bend acts on a note that is already sounding. Full travel up takes 57 to 58, from 220 to
// about 233.1 Hz, and full travel down takes it to 56, about 207.7 Hz. The second bend replaces
// the first instead of adding to it.
TEST_F(CQuorSynthPitchTest, PitchBendMovesOneSemitone)
{
    prepare();
    cleanPatch();
    solo(0);
    synth->onNoteOn(0, 57, 100);
    render(4410);
    synth->onPitchBend(0, 8191, 1.0f);
    EXPECT_NEAR(zeroCrossingHz(render(44100), 44100), noteHz(58), 0.2);
    synth->onPitchBend(0, -8192, -1.0f);
    EXPECT_NEAR(zeroCrossingHz(render(44100), 44100), noteHz(56), 0.2);
}

// The semitone controls count from 12 as no shift: the offset is the step minus 12. So 19 gives +7
// and plays 67 from 60, 0 gives -12 and plays 48, and 24 gives +12. Oscillator 1 keeps the played
// note.
TEST_F(CQuorSynthPitchTest, NormalModeSemitoneOffsets)
{
    const struct
    {
        const char* name;
        uint32_t osc2sem, osc3sem;
        int played;
        int expected[3];
    } cases[] = {
        {"fifth above and octave below", 19, 0, 60, {60, 67, 48}},
        {"unison and octave above", 12, 24, 45, {45, 45, 57}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectOscillatorNotes(c.played, c.expected,
                              [&]
                              {
                                  set(Id::m_osc2sem, c.osc2sem);
                                  set(Id::m_osc3sem, c.osc3sem);
                              });
    }
}

// Inside the window the intervals are chosen by the pitch class of the played note, and the
// transposition moves oscillators 2 and 3 only. For E2 at -12, oscillator 1 stays at 40 while the
// others play 40 + 4 - 12 = 32 and 40 + 7 - 12 = 35. Outside the window all three play the same
// note.
TEST_F(CQuorSynthPitchTest, ChordModeWindowTranspositionAndIntervals)
{
    const struct
    {
        const char* name;
        int chordtone;
        int played;
        int expected[3];
    } cases[] = {
        {"E2 in the window", 0, 40, {40, 44, 47}},
        {"below the window", 0, 35, {35, 35, 35}},
        {"above the window", 0, 60, {60, 60, 60}},
        {"transposed an octave down", -12, 40, {40, 32, 35}},
        {"C in the window uses C's intervals", 0, 48, {48, 50, 53}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectOscillatorNotes(c.played, c.expected,
                              [&]
                              {
                                  set(Id::m_chordmode, 1);
                                  set(Id::m_chordtone, c.chordtone);
                                  set(Id::n_Enoteosc2, 4);
                                  set(Id::n_Enoteosc3, 7);
                                  set(Id::n_Cnoteosc2, 2);
                                  set(Id::n_Cnoteosc3, 5);
                              });
    }
}

// An oscillator whose level is 0 is not retuned by note-on. The second note moves oscillator 1 to
// 72, while oscillator 2, index 1 in the probe, still reports the note it had before.
TEST_F(CQuorSynthPitchTest, SilentChordOscillatorsKeepTheirNotes)
{
    prepare();
    cleanPatch();
    set(Id::m_Osc2lev, 0);
    set(Id::m_Osc3lev, 0);
    synth->onNoteOn(0, 60, 100);
    const unsigned before2 = probe().oscillatorNote(1);
    synth->onNoteOn(0, 72, 100);
    EXPECT_EQ(probe().oscillatorNote(0), 72u);
    EXPECT_EQ(probe().oscillatorNote(1), before2);
}

// Stacks the top MIDI note on upward chord settings, then sends note 500, far beyond the MIDI
// limit of 127. No particular pitch is promised for such input, only that no infinity or NaN
// reaches the output.
TEST_F(CQuorSynthPitchTest, OutOfRangeNotesStayFinite)
{
    prepare();
    set(Id::m_chordmode, 1);
    set(Id::m_chordtone, 24);
    set(Id::m_Chordmodestartnote, 6);
    set(Id::n_Cnoteosc2, 12);
    synth->onNoteOn(0, 127, 127);
    auto out = render(4410);
    synth->onNoteOn(0, 500, 127);
    const auto more = render(4410);
    out.insert(out.end(), more.begin(), more.end());
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
}

// ---- Routing and clipping ---------------------------------------------------------------------

using CQuorSynthRoutingTest = SynthFixture;

TEST_F(CQuorSynthRoutingTest, MixStepsSendEachOscillatorToItsFilter)
{
    // Mix step 0 sends an oscillator entirely to filter 1, step 20 entirely to filter 2, and step
    // 10 to both. The series routings are told apart by starving their first filter: F2F1 with
    // everything in filter 1 must be silent, because the chain starts at filter 2.
    const struct
    {
        const char* name;
        uint32_t routing;
        uint32_t mixStep;
        bool audible;
    } cases[] = {
        {"F1, all to filter 2", 0, 20, false},
        {"F1, all to filter 1", 0, 0, true},
        {"F2, all to filter 1", 1, 0, false},
        {"F2, all to filter 2", 1, 20, true},
        {"F2F1 reads filter 2's input", 2, 0, false},
        {"F1F2 reads filter 1's input", 3, 20, false},
        {"P hears both", 4, 10, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fresh();
        prepare();
        cleanPatch();
        set(Id::m_SeriesParralell, c.routing);
        // All three oscillators have to move together. One left on another step would feed the
        // filter that is meant to be starved, and the silent cases expect a level of exactly 0.
        for (int id : {Id::m_OSC1FR, Id::m_OSC2FR, Id::m_OSC3FR})
            set(id, c.mixStep);
        synth->onNoteOn(0, 60, 100);
        const double level = rms(render(22050), 11025);
        if (c.audible)
            EXPECT_GT(level, 0.01);
        else
            EXPECT_EQ(level, 0.0);
    }
}

// Three runs of one patch differ only in the routing. As each starts from a fresh synth, their
// samples line up and can be compared one by one: P must equal half the sum of F1 and F2.
TEST_F(CQuorSynthRoutingTest, ParallelIsTheAverageOfTheTwoSlots)
{
    std::vector<double> outputs[3];
    const uint32_t routings[3] = {0, 1, 4}; // F1, F2, P
    for (int r = 0; r < 3; ++r)
    {
        fresh();
        prepare();
        set(Id::m_delaymode, 1);
        set(Id::m_fFilterM1, 5); // ladder low-pass 4 in both slots
        set(Id::m_Moogtype, 1);
        set(Id::m_dFcControl2, 100);
        set(Id::m_OSC1FR, 10);
        set(Id::m_OSC2FR, 10);
        set(Id::m_OSC3FR, 10);
        set(Id::m_SeriesParralell, routings[r]);
        synth->onNoteOn(0, 48, 100);
        outputs[r] = render(8192);
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < outputs[2].size(); ++i)
        worst = std::max(worst, std::fabs(outputs[2][i] - 0.5 * (outputs[0][i] + outputs[1][i])));
    EXPECT_LT(worst, 1e-6);
    // Three silent outputs would satisfy the averaging check as well, so the parallel run must
    // have a real level.
    EXPECT_GT(rms(outputs[2]), 0.01);
}

// Share of the samples within 30 % of the peak: about 0.5 for a sine, near 1 for a square.
double nearPeakShare(const std::vector<double>& x, std::size_t from)
{
    // For an ideal sine the share is 1 - 2 * asin(0.7) / pi, about 0.51. The vector must be longer
    // than from, or the division is by zero. A silent input has a peak of 0, so each sample counts
    // and the share is 1.
    const double p = peak(x, from);
    std::size_t near = 0;
    for (std::size_t i = from; i < x.size(); ++i)
        near += std::fabs(x[i]) >= 0.7 * p;
    return static_cast<double>(near) / static_cast<double>(x.size() - from);
}

// The share grows as the tops flatten. An ideal sine cut off at half its height is within 30 % of
// its new peak wherever the sine exceeds 0.35, which gives about 0.77. The limits for Dist 0
// enclose the 0.51 of an unclipped sine.
TEST_F(CQuorSynthRoutingTest, DistClipsAnOscillatorTowardsASquare)
{
    const struct
    {
        int dist;
        double shareLow, shareHigh;
    } cases[] = {{0, 0.45, 0.56}, {10, 0.6, 0.9}, {30, 0.9, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Dist " << c.dist);
        fresh();
        prepare();
        cleanPatch();
        solo(0);
        set(Id::m_mThreshold, c.dist);
        synth->onNoteOn(0, 45, 127);
        const double share = nearPeakShare(render(44100), 22050);
        EXPECT_GT(share, c.shareLow);
        EXPECT_LT(share, c.shareHigh);
    }
}

// The preceding test puts the share for Dist 30 above 0.9. Staying below 0.56 with the same Dist
// shows that the modulated value takes the place of the control instead of combining with it.
TEST_F(CQuorSynthRoutingTest, ClipModulationReplacesTheThreshold)
{
    prepare();
    cleanPatch();
    solo(0);
    set(Id::m_mThreshold, 30);
    set(Id::m_distoM, 5); // VEL
    set(Id::m_Dismamount, 1);
    synth->onNoteOn(0, 45, 127); // velocity source 0.999998: practically no clipping
    const auto out = render(44100);
    EXPECT_LT(nearPeakShare(out, 22050), 0.56);
}

TEST_F(CQuorSynthRoutingTest, ClipModulationFromASilentSourceStaysFinite)
{
    prepare();
    cleanPatch();
    set(Id::m_mThreshold, 10);
    set(Id::m_distoM, 1); // LFO1 at amplitude 0 sits at 0.5 ...
    set(Id::m_Dismamount, 0.00001);
    set(Id::m_distoM, 6); // ... the wheel is what reaches (almost) 0
    // At 0 the wheel source is about 1e-4, as the -80 dB in ModWheelScalesTheLevel shows. Times
    // the amount of 0.00001 that makes about 1e-9, an extreme value for the clipper to work with.
    synth->onModWheel(0, 0);
    synth->onNoteOn(0, 45, 127);
    for (double v : render(8820))
        ASSERT_TRUE(std::isfinite(v));
}

// Steps 0 and 1 are compared for exact equality, which works because the runs start from identical
// state and differ only in this control. The two deeper steps need a margin of 0.05 so that
// rounding cannot pass for clipping.
TEST_F(CQuorSynthRoutingTest, PostFilterClipOnlyFromTwoUp)
{
    // The deeper the FilteDis step, the more of the waveform sits flat at the clip level.
    const int steps[] = {0, 1, 30, 40};
    double share[4];
    for (int i = 0; i < 4; ++i)
    {
        fresh();
        prepare();
        cleanPatch();
        set(Id::m_FilteDis, steps[i]);
        synth->onNoteOn(0, 45, 127);
        share[i] = nearPeakShare(render(44100), 22050);
    }
    EXPECT_EQ(share[0], share[1]) << "0 and 1 leave the filter output alone";
    EXPECT_GT(share[2], share[1] + 0.05);
    EXPECT_GT(share[3], share[2] + 0.05);
}

// ---- Filters ----------------------------------------------------------------------------------

// Controls written in order, as a host would.
struct Setting
{
    int id;
    double value;
};

// A held note of one oscillator alone in the clean patch, for measuring its steady sound.
class HeldNoteFixture : public SynthFixture
{
protected:
    // Whole cycles of the note after its attack, so a level or a share of the cycle does not
    // depend on where the window ends. The settings `during` are written after the first block.
    std::vector<double> heldCycles(int osc, const std::vector<Setting>& settings, int note,
                                   uint32_t velocity = 127, const std::vector<Setting>& during = {})
    {
        fresh();
        prepare();
        cleanPatch();
        solo(osc);
        set(Id::m_dSustainLevel, 1); // a steady level from the attack on
        // Applied after the clean patch, the solo and the sustain level, so a caller can override
        // any of them. The order of the list is kept, which matters to tests that switch a model
        // twice.
        for (const Setting& s : settings)
            set(s.id, s.value);
        synth->onNoteOn(0, note, velocity);
        auto out = render(kBlock);
        for (const Setting& s : during)
            set(s.id, s.value);
        // Note 45 has a period of 400.9 frames, so 15 whole cycles fit into the 6144 available and
        // the window ends at 2048 + 6014 = 8062. A period above 6144 frames, below about 7.2 Hz,
        // would leave the window empty; MIDI note 0 at 8.2 Hz still fits once.
        const double period = 44100.0 / noteHz(note);
        const auto cycles = static_cast<std::size_t>((kFrames - kSettleFrames) / period);
        const auto end = kSettleFrames + static_cast<std::size_t>(std::lround(cycles * period));
        const auto rest = render(end - kBlock);
        out.insert(out.end(), rest.begin(), rest.end());
        return std::vector<double>(out.begin() + kSettleFrames, out.end());
    }

    // Must stay below kSettleFrames: the settings in `during` take effect after this block, and
    // the change they cause has to be over before the measured part begins.
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kFrames = 8192;
    static constexpr std::size_t kSettleFrames = 2048;
};

// Measures a filter slot from the outside: a held sine note through the slot against the same
// note through the slot wide open, so the oscillator, the envelopes and the amplifier cancel.
class CQuorSynthFilterTest : public HeldNoteFixture
{
protected:
    // A routing that hears only this slot, and the controls that set it.
    struct Slot
    {
        const char* name;
        uint32_t routing;
        uint32_t mixStep; // every oscillator into this slot
        int cutoff;
    };
    // Each slot pairs the routing that hears one filter with the mix step that sends all
    // oscillators there, the two audible single-filter cases of
    // MixStepsSendEachOscillatorToItsFilter.
    static constexpr Slot kSlot1 = {"slot 1", 0, 0, Id::m_dFcControl};
    static constexpr Slot kSlot2 = {"slot 2", 1, 20, Id::m_dFcControl2};

    double level(const Slot& slot, int note, const std::vector<Setting>& settings)
    {
        // Wide open unless the settings close it.
        std::vector<Setting> all = {{Id::m_SeriesParralell, static_cast<double>(slot.routing)},
                                    {Id::m_OSC1FR, static_cast<double>(slot.mixStep)},
                                    {slot.cutoff, 200}};
        // The caller's settings follow the defaults, so a cutoff among them is written later and
        // wins over the 200.
        all.insert(all.end(), settings.begin(), settings.end());
        return rms(heldCycles(0, all, note));
    }

    // The wide-open level depends only on routing and note, so it is measured once per pair and
    // reused during a scan. It is taken without the caller's settings, so anything they change
    // besides the filter, such as an oscillator level, would be counted as filter gain.
    double gainDb(const Slot& slot, int note, const std::vector<Setting>& settings)
    {
        auto open = m_openLevels.find({slot.routing, note});
        if (open == m_openLevels.end())
            open = m_openLevels.emplace(std::pair{slot.routing, note}, level(slot, note, {})).first;
        return toDb(level(slot, note, settings)) - toDb(open->second);
    }

    // Where a low-pass response falls through levelDb, interpolated between the notes within
    // half an octave of nearHz; NaN when it does not cross there.
    double fallsThroughHz(const Slot& slot, const std::vector<Setting>& settings, double levelDb,
                          double nearHz)
    {
        // Starts six semitones below the note nearest to nearHz. For 2250 Hz that note is 97, so
        // the scan runs from 91 to 103.
        const int from = static_cast<int>(std::lround(69.0 + 12.0 * std::log2(nearHz / 440.0))) - 6;
        double above = gainDb(slot, from, settings);
        // Written as a negated comparison so that a NaN gain ends here too. A response already at
        // or below the level has its crossing outside the range. The NaN returned then fails the
        // caller's EXPECT_NEAR.
        if (!(above > levelDb))
            return std::numeric_limits<double>::quiet_NaN();
        for (int note = from + 1; note <= from + 12; ++note)
        {
            // At this point above is greater than levelDb, so when g is at or below it the divisor
            // above - g is positive. With -5.5 dB at note 96 and -6.5 dB at 97, a level of -6.02
            // is crossed at 96 + 0.52 = 96.52.
            const double g = gainDb(slot, note, settings);
            if (g <= levelDb)
                return noteHz(note - 1 + (above - levelDb) / (above - g));
            above = g;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }

    // A two-pole low-pass at its least resonance (two coincident real poles) is 6 dB down at
    // its cutoff, in the analog model and in its pre-warped digital form alike.
    static constexpr double kTwoPoleCutoffDb = -6.0206;

private:
    // Belongs to the fixture rather than the synth, so it outlives the fresh() call inside
    // heldCycles. GoogleTest builds a new fixture for each test, so nothing is shared between
    // tests.
    std::map<std::pair<uint32_t, int>, double> m_openLevels;
};

TEST_F(CQuorSynthFilterTest, EveryFilterOneModelFiltersTheVoice)
{
    // A 2 kHz sine through each model with its cutoff at the bottom and at the top.
    const struct
    {
        uint32_t model;
        bool highPass;
    } cases[] = {{0, false}, {1, true}, {3, false},  {4, false},  {5, false},
                 {6, true},  {8, true}, {10, false}, {11, false}, {12, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "model " << c.model);
        double level[2];
        for (int top = 0; top < 2; ++top)
        {
            fresh();
            prepare();
            cleanPatch();
            solo(0);
            set(Id::m_fFilterM1, c.model);
            set(Id::m_dFcControl, top ? 200 : 0);
            synth->onNoteOn(0, 95, 127); // 1976 Hz
            level[top] = rms(render(22050), 11025);
        }
        // Raising the cutoff from bottom to top lets the tone through a low-pass and shuts it out
        // of a high-pass, so the sign tells the two kinds apart. 12 dB is a factor of about four
        // in level.
        const double openMinusClosedDb = toDb(level[1]) - toDb(level[0]);
        if (c.highPass)
            EXPECT_LT(openMinusClosedDb, -12.0);
        else
            EXPECT_GT(openMinusClosedDb, 12.0);
    }
}

TEST_F(CQuorSynthFilterTest, ModelSwitchMovesTheRightFilterIntoEachSlot)
{
    // The cutoff at 440 Hz (Fc 9.78 at half range, 90 Hz a step), written before the switch; levels
    // at two octaves below, at and two octaves above it, against the analog responses of each model
    // at its least resonance (one-pole sections).
    constexpr double kFc = 440.0 / 45.0;
    constexpr int kProbes[3] = {45, 69, 93}; // 110, 440 and 1760 Hz
    // One pole loses 0.26 dB two octaves inside its passband, 3.01 dB at the cutoff and 12.30 dB
    // two octaves beyond. Two poles give -0.53, -6.02 and -24.61, and four give twice that. A
    // two-pole band-pass is a low and a high section raised by 6.02 dB to reach 0 at its centre:
    // -0.26 - 12.30 + 6.02 = -6.55 after rounding.
    const struct
    {
        const char* name;
        const Slot& slot;
        std::vector<Setting> settings;
        double expectedDb[3];
    } cases[] = {
        {"SEM_LPF2", kSlot1, {{Id::m_fFilterM1, 0}}, {-0.53, -6.02, -24.61}},
        {"SEM_HPF2", kSlot1, {{Id::m_fFilterM1, 1}}, {-24.61, -6.02, -0.53}},
        {"MG_LPF4", kSlot1, {{Id::m_fFilterM1, 5}}, {-1.05, -12.04, -49.22}},
        {"MG_BPF2", kSlot1, {{Id::m_fFilterM1, 7}}, {-6.55, 0.0, -6.55}},
        {"MG_HPF4 after K35_HPF",
         kSlot1,
         {{Id::m_fFilterM1, 12}, {Id::m_fFilterM1, 8}},
         {-49.22, -12.04, -1.05}},
        {"MG_LPF4, then slot 2 switched and moved",
         kSlot1,
         {{Id::m_fFilterM1, 5}, {Id::m_dFcControl2, 20}, {Id::m_Moogtype, 5}},
         {-1.05, -12.04, -49.22}},
        {"Mg_LPF2", kSlot2, {{Id::m_Moogtype, 0}}, {-0.53, -6.02, -24.61}},
        {"Mg_HPF2", kSlot2, {{Id::m_Moogtype, 2}}, {-24.61, -6.02, -0.53}},
        {"Mg_BPF4", kSlot2, {{Id::m_Moogtype, 5}}, {-13.09, 0.0, -13.09}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.slot.name << " " << c.name);
        // The cutoff and range come before the model switch, so the filter moved into the slot
        // must take over the values already set. One that kept its own cutoff would miss the three
        // expected levels.
        std::vector<Setting> settings = {{c.slot.cutoff, kFc}, {Id::m_filterrange1, 0.5}};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(gainDb(c.slot, kProbes[k], settings), c.expectedDb[k], 0.5)
                << "at " << noteHz(kProbes[k]) << " Hz";
    }
}

// The expected frequency is Fc * range * 90, so 50 at 0.5 and 100 at 0.25 both give 2250 Hz. The
// range control acts on both slots despite the 1 in its name. No model is written here, so the
// test relies on the clean patch leaving both slots in the two-pole low-pass.
TEST_F(CQuorSynthFilterTest, CutoffFollowsFcTimesRange)
{
    // Both slots in their two-pole low-pass: the cutoff is where they are 6 dB down.
    const struct
    {
        const Slot& slot;
        double fc, range, expectedHz;
    } cases[] = {
        {kSlot1, 50, 0.5, 2250.0},     {kSlot1, 100, 0.25, 2250.0}, {kSlot1, 20, 0.5, 900.0},
        {kSlot1, 20, 0.99999, 1800.0}, {kSlot2, 50, 0.5, 2250.0},   {kSlot2, 20, 0.25, 450.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.slot.name << " Fc " << c.fc << " range " << c.range);
        const double hz =
            fallsThroughHz(c.slot, {{c.slot.cutoff, c.fc}, {Id::m_filterrange1, c.range}},
                           kTwoPoleCutoffDb, c.expectedHz);
        EXPECT_NEAR(hz, c.expectedHz, c.expectedHz * 0.01);
    }
}

// The members are written directly and the change is then announced, which puts values past the
// end of the model lists in front of the handler. Slot 1 must keep pointing at the same filter
// object, and the slot 2 filter must keep its type.
TEST_F(CQuorSynthFilterTest, OutOfRangeModelsLeaveTheSlotsAlone)
{
    prepare();
    synth->m_fFilterM1 = 13;
    synth->onControlChanged(Id::m_fFilterM1);
    EXPECT_EQ(probe().filterSlot(0), probe().filterModel(Model::sem));
    synth->m_Moogtype = 6;
    synth->onControlChanged(Id::m_Moogtype);
    EXPECT_EQ(probe().filterModel(Model::moogB)->m_uFilterType, 4u);
}

TEST_F(CQuorSynthFilterTest, FullCutoffModulationMovesTheCutoffByAbout47Semitones)
{
    // From 200 Hz (Fc 4.44 at half range, 90 Hz a step) to about 3 kHz, by velocity 127 at full
    // amount or by the filter envelope at its full sustain and full depth.
    const std::vector<Setting> envelopeHeld = {{Id::m_dAttackTime_mSecf, 1},
                                               {Id::m_dSustainLevelf, 1}};
    const struct
    {
        const char* name;
        const Slot& slot;
        std::vector<Setting> modulation;
    } cases[] = {
        {"velocity", kSlot1, {{Id::m_FILT1modsc, 5}, {Id::m_Filt1mamount, 1}}},
        {"velocity", kSlot2, {{Id::m_FILT2modsc, 5}, {Id::m_Filt2mamount, 1}}},
        {"filter envelope", kSlot1, {{Id::m_FilterEnv1, 1}}},
        {"filter envelope", kSlot2, {{Id::m_FilterEnv2, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.slot.name << " by " << c.name);
        // The filter envelope settings are part of both measurements, so the modulation amount is
        // the only difference between them. From 200 Hz, 46.88 semitones is a factor of 15, hence
        // the search around 3000 Hz.
        std::vector<Setting> settings = envelopeHeld;
        settings.insert(settings.end(), {{c.slot.cutoff, 200.0 / 45.0}, {Id::m_filterrange1, 0.5}});
        const double unmodulated = fallsThroughHz(c.slot, settings, kTwoPoleCutoffDb, 200.0);
        settings.insert(settings.end(), c.modulation.begin(), c.modulation.end());
        const double modulated = fallsThroughHz(c.slot, settings, kTwoPoleCutoffDb, 3000.0);
        EXPECT_NEAR(unmodulated, 200.0, 2.0);
        EXPECT_NEAR(12.0 * std::log2(modulated / unmodulated), 46.88, 0.2);
    }
}

// ---- Modulation ------------------------------------------------------------------------------

using CQuorSynthModulationTest = HeldNoteFixture;

// The source is velocity / 127, capped just below 1, and the amount is in semitones. Velocity 64
// gives 12 * 0.503936 = 6.047. Note 45 is 110 Hz, the base of the ratio below, and the tolerance
// is one cent.
TEST_F(CQuorSynthModulationTest, VelocityPitchModulation)
{
    const struct
    {
        uint32_t velocity;
        double semitones;
    } cases[] = {{127, 11.99998}, {64, 6.047232}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.velocity);
        fresh();
        prepare();
        cleanPatch();
        solo(0);
        set(Id::m_PITmodsc, 5);
        set(Id::m_PITAmount1, 12);
        synth->onNoteOn(0, 45, c.velocity);
        const double hz = zeroCrossingHz(render(44100), 44100, 11025);
        EXPECT_NEAR(12.0 * std::log2(hz / 110.0), c.semitones, 0.01);
    }
}

// A wheel at 0 does not mute the oscillator: the source has a floor of about 1e-4, which is -80 dB
// against the same note without a modulation source.
TEST_F(CQuorSynthModulationTest, ModWheelScalesTheLevel)
{
    double level[2];
    for (int modulated = 0; modulated < 2; ++modulated)
    {
        fresh();
        prepare();
        cleanPatch();
        solo(0);
        if (modulated)
        {
            set(Id::m_OSC1Lmodsc, 6);
            set(Id::m_OS1Lmamount, 1);
            synth->onModWheel(0, 0);
        }
        synth->onNoteOn(0, 57, 100);
        level[modulated] = rms(render(22050), 11025);
    }
    EXPECT_NEAR(toDb(level[1]) - toDb(level[0]), -80.0, 0.5);
}

TEST_F(CQuorSynthModulationTest, LfoRateFollowsTempoAndNoteLength)
{
    // The rate is tempo / 60 times the number of such notes in a quarter: an eighth at 90 gives
    // 1.5 * 2 = 3 Hz, a sixty-fourth at 120 gives 2 * 16 = 32 Hz, and a bar of four quarters at
    // 120 gives 0.5 Hz.
    const struct
    {
        const char* name;
        uint32_t rate;
        double tempo;
        double hz;
    } cases[] = {{"quarter at 120", 6, 120, 2.0},
                 {"bar at 120", 3, 120, 0.5},
                 {"eighth at 90", 8, 90, 3.0},
                 {"sixty-fourth at 120", 14, 120, 32.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fresh();
        prepare(44100, c.tempo);
        cleanPatch();
        solo(0);
        set(Id::m_dLFO1Rate, c.rate);
        set(Id::m_dLFO1Amplitude, 0.9999);
        set(Id::m_OSC1Lmodsc, 1);
        set(Id::m_OS1Lmamount, 1);
        synth->onNoteOn(0, 93, 100); // 1760 Hz carrier, far above the LFO
        // Four seconds are needed for the slowest case, whose LFO cycle lasts two seconds.
        const auto out = render(std::size_t{44100} * 4);
        // Level envelope from 4 ms RMS windows.
        constexpr std::size_t window = 176;
        std::vector<double> envelope;
        for (std::size_t i = 0; i + window <= out.size(); i += window)
            envelope.push_back(rmsOf(out, i, i + window));
        // The envelope has one value per 176 samples, about 250.6 a second. The fastest LFO, at 32
        // Hz, still gets nearly eight values per cycle, while each window spans about seven cycles
        // of the carrier.
        const double windowRate = 44100.0 / window;
        EXPECT_NEAR(zeroCrossingHz(envelope, windowRate, envelope.size() / 8), c.hz, c.hz * 0.02);
    }
}

TEST_F(CQuorSynthModulationTest, FoldFollowsItsSourceOrItsControl)
{
    // SINEFOLD follows its sine up to the threshold and folds the tops above it to about 0: the
    // highest point where it still follows the plain sine, against the sine's peak, is the
    // threshold (the filter rings a little after each fold's edge). Velocity v is the source
    // v / 127.
    const struct
    {
        const char* name;
        int osc;
        std::vector<Setting> settings;
        uint32_t velocity;
        double threshold;
    } cases[] = {
        {"oscillator 1 by its control", 0, {{Id::m_foldback0, 0.3}}, 127, 0.3},
        {"oscillator 2 by its control", 1, {{Id::m_foldback1, 0.8}}, 127, 0.8},
        {"oscillator 1 by velocity 127",
         0,
         {{Id::m_FOLD1MODSC, 5}, {Id::m_FOLD1MODAMOUNT, 0.3}},
         127,
         0.3},
        {"oscillator 1 by velocity 64",
         0,
         {{Id::m_FOLD1MODSC, 5}, {Id::m_FOLD1MODAMOUNT, 0.6}},
         64,
         0.6 * 64 / 127},
        {"oscillator 3 by velocity over its control",
         2,
         {{Id::m_foldback2, 0.8}, {Id::m_FOLD3MODSC, 5}, {Id::m_FOLD3MODAMOUNT, 0.4}},
         127,
         0.4},
    };
    const int waveforms[] = {Id::m_uOscWaveform, Id::m_uOscWaveform2, Id::m_uOscWaveform3};
    constexpr int kNote = 21; // 27.5 Hz: 1604 samples a cycle, so some land close to the fold
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Setting> settings = c.settings;
        settings.push_back({waveforms[c.osc], CQBLimitedOscillator::SINEFOLD});
        // The folded and the plain run differ only in the waveform and start from fresh synths, so
        // sample i lies at the same phase in both and can be compared directly.
        const auto folded = heldCycles(c.osc, settings, kNote, c.velocity);
        const auto plain = heldCycles(c.osc, c.settings, kNote, c.velocity); // SINE
        // Dividing by this peak cancels the voice's gain, so the result compares directly with the
        // threshold. At 1604 samples a cycle, neighbouring samples near 0.3 differ by about 0.004
        // of the peak, well inside the tolerance of 0.01.
        const double sinePeak = peak(plain);
        double followedUpTo = 0.0;
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (std::fabs(folded[i] - plain[i]) < 1e-3 * sinePeak)
                followedUpTo = std::max(followedUpTo, plain[i]);
        EXPECT_NEAR(followedUpTo / sinePeak, c.threshold, 0.01);
    }
}

TEST_F(CQuorSynthModulationTest, PulseWidthFollowsItsAmountAndSource)
{
    // The share of each cycle that SQUARE spends above the middle of its two levels. With an
    // amount the width input is 2 * amount * source - 1, each unit of it 48 points of width.
    // Without a source the input reaches the width at the oscillators' next update, here when
    // the host writes the amount again during the note.
    const struct
    {
        const char* name;
        double width;
        uint32_t source;
        double amount;
        uint32_t velocity;
        double share;
    } cases[] = {
        {"no amount: the control's width", 50, 0, 0, 100, 0.5},
        {"no amount: a narrower control", 30, 0, 0, 100, 0.3},
        {"amount with no source: the narrowest pulse", 50, 0, 1, 100, 0.02},
        {"a small amount with no source: the narrowest too", 50, 0, 0.1, 100, 0.02},
        {"half amount of velocity 127: the control's width", 50, 5, 0.5, 127, 0.5},
        {"full amount of velocity 127: the widest pulse", 50, 5, 1, 127, 0.98},
        {"a quarter amount of velocity 127", 50, 5, 0.25, 127, 0.26},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto x = heldCycles(0,
                                  {{Id::m_uOscWaveform, CQBLimitedOscillator::SQUARE},
                                   {Id::m_PWM1, c.width},
                                   {Id::m_PWMmodsc, static_cast<double>(c.source)},
                                   {Id::m_PWMmamount, c.amount}},
                                  45, c.velocity, {{Id::m_PWMmamount, c.amount}}); // 110 Hz
        // The middle is taken from the measured extremes, so neither the level nor an offset of
        // the wave matters. At 401 samples a cycle one sample is 0.25 % of the share, so the
        // tolerance allows about two per cycle.
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        const double middle = 0.5 * (*low + *high);
        const auto above = std::count_if(x.begin(), x.end(), [&](double v) { return v > middle; });
        EXPECT_NEAR(static_cast<double>(above) / x.size(), c.share, 0.005);
    }
}

// ---- Audio-thread discipline ----------------------------------------------------------------

using CQuorSynthRealTimeTest = SynthFixture;

TEST_F(CQuorSynthRealTimeTest, RenderBlockAllocatesNothing)
{
    prepare();
    set(Id::m_OSC2FMFLOW, 2);
    set(Id::m_OSC3FMFLOW, 1);
    set(Id::m_PITmodsc, 1);
    set(Id::m_PITAmount1, 2);
    set(Id::m_PWMmodsc, 2);
    set(Id::m_PWMmamount, 0.5);
    set(Id::m_SeriesParralell, 4);
    set(Id::m_fFilterM1, 10);
    std::vector<float> l(512), r(512);
    float* outputs[2] = {l.data(), r.data()};
    synth->onNoteOn(0, 60, 100);
    // Created after the buffers, the control writes and the note-on, so that their allocations are
    // not counted. The loop calls renderBlock directly because the render() helper returns a
    // vector and would allocate by itself.
    AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
        synth->renderBlock(nullptr, outputs, 2, 512);
    EXPECT_EQ(counter.count(), 0u);
}

// The comparison is exact, so envelopes, modulation and filters may not be updated once per block
// or restart at a block's edge. The run with single-sample blocks is the reference, and 8192 is a
// multiple of all three sizes, so no run ends on a partial block.
TEST_F(CQuorSynthRealTimeTest, OutputDoesNotDependOnBlockSize)
{
    std::vector<double> reference;
    for (uint32_t blockSize : {1u, 64u, 512u})
    {
        SCOPED_TRACE(blockSize);
        fresh();
        prepare();
        set(Id::m_uOscWaveform, CQBLimitedOscillator::SAW1);
        synth->onNoteOn(0, 60, 100);
        std::vector<double> out = render(8192, nullptr, blockSize);
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ(out, reference);
    }
}

} // namespace
