/*
 * Pins down the byte layout of the saved state and what a restore does to the controls, the
 * host-side parameters and a bank load in progress. A small two- or three-control plug-in makes
 * the stream easy to check byte by byte, and the full synth covers the bank selector and its
 * worker. setState() hands over control values that the plug-in takes at its next block, so
 * process() comes between a restore and the checks on restored variables. With true as second
 * argument the same bytes go in as component state and set host-side parameters. Bank tests call
 * flush() between two blocks, so that the second block finds the worker's record.
 */
#include "ProcessorHost.h"

#include "support/CQuorSynthProbe.h"

#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::boundControl;
using korvane::test::ProcessorHost;
using Bytes = std::vector<unsigned char>;

// An int, a double and an unsigned control: the smallest stream holding each stored type.
class TwoControls final : public CPlugIn
{
public:
    // One class yields both the 34-byte and the 30-byte stream. The bound variables and
    // m_withChoice are initialised before this body runs, so buildControls() can already read the
    // flag and bind their addresses.
    explicit TwoControls(bool withChoice = true) : m_withChoice(withChoice)
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        buildControls();
    }
    bool buildControls() override
    {
        // A repeated call must not append the controls twice: the stream would grow, and a
        // control's place in the list is its parameter ID. The tests address these controls as 0,
        // 1 and 2, not by the IDs 1, 2 and 3 given below.
        if (m_controls.count() > 0)
            return true;
        m_controls.append(boundControl(1, "Whole", &whole, 0, 10));
        m_controls.append(boundControl(2, "Fraction", &fraction, 0, 1));
        if (!m_withChoice)
        {
            finishControls();
            return true;
        }
        CControlSpec c = boundControl(3, "Choice", &choice, 0, 9);
        // Ten names for the values 0 to 9, so value 9 sits at normalised 1.0.
        c.enumList = "a,b,c,d,e,f,g,h,i,j";
        m_controls.append(c);
        finishControls();
        return true;
    }
    int whole = 3;
    double fraction = 0.1;
    uint32_t choice = 7;

private:
    bool m_withChoice;
};

CPlugIn* makeTwoControls()
{
    return new TwoControls;
}
CPlugIn* makeIntAndDouble()
{
    return new TwoControls(false);
}

// The cast is unchecked, so the host must have been made with one of the two functions above.
TwoControls& plugIn(ProcessorHost& host)
{
    return *static_cast<TwoControls*>(host.processor->plugIn());
}

// The stream of TwoControls with its initial values: 8 + 4 + 8 + 4 + 2 + 4 + 4 bytes.
const Bytes kInitialStream = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // joystick values follow
    0x03, 0x00, 0x00, 0x00,                         // int 3
    0x00, 0x00, 0x00, 0xA0, 0x99, 0x99, 0xB9, 0x3F, // 0.1 rounded to float, widened
    0x07, 0x00, 0x00, 0x00,                         // unsigned 7
    0x00, 0x00,                                     // bypass off
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // joystick at (0, 0)
};

TEST(ProcessorStateTest, WritesTheExactBytes)
{
    ProcessorHost host(&makeTwoControls);
    EXPECT_EQ(host.state(), kInitialStream);
}

TEST(ProcessorStateTest, IntAndDoubleMakeThirtyBytes)
{
    ProcessorHost host(&makeIntAndDouble);
    Bytes expected = kInitialStream;
    // Offsets 20 to 23 hold the unsigned value, after the flag (0 to 7), the int (8 to 11) and the
    // double (12 to 19). Removing them leaves 34 - 4 = 30 bytes.
    expected.erase(expected.begin() + 20, expected.begin() + 24); // no unsigned control
    EXPECT_EQ(host.state(), expected);
    EXPECT_EQ(expected.size(), 30u);
}

TEST(ProcessorStateTest, ReadsTheStreamBack)
{
    ProcessorHost host(&makeTwoControls);
    TwoControls& p = plugIn(host);
    // Each value is moved away from the one in the stream, so a restore that skips a field shows
    // up below.
    p.whole = 9;
    p.fraction = 0.9;
    p.choice = 1;
    p.setJoystickX(true, 0.5f);
    ASSERT_EQ(host.setState(kInitialStream), kResultOk);
    EXPECT_EQ(p.whole, 9) << "the audio thread takes the values at its next block";
    host.process(16);
    EXPECT_EQ(p.whole, 3);
    // The stream holds 0.1 at float precision, so the value read back is 0.1f widened and differs
    // from the double 0.1 the plug-in started with.
    EXPECT_EQ(p.fraction, static_cast<double>(0.1f));
    EXPECT_EQ(p.choice, 7u);
    EXPECT_FALSE(host.processor->bypassed());
    float x = 1, y = 1;
    p.getJoystick(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// A stream that ends early is reported as kResultFalse, yet fields read completely before the end
// still take effect. A field that is cut in half is dropped: 16 bytes hold the flag, the int and 4
// of the double's 8 bytes, so whole becomes 3 while fraction stays 0.9.
TEST(ProcessorStateTest, ShortStreamsKeepWhatWasRead)
{
    const struct
    {
        const char* name;
        size_t length;
        int whole;
        double fraction;
    } cases[] = {
        {"empty", 0, 9, 0.9},
        {"flag only", 8, 9, 0.9},
        {"half of the double", 16, 3, 0.9},
        {"after the controls", 24, 3, static_cast<double>(0.1f)},
        {"half of the joystick", 30, 3, static_cast<double>(0.1f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host(&makeTwoControls);
        plugIn(host).whole = 9;
        plugIn(host).fraction = 0.9;
        const Bytes stream(kInitialStream.data(), kInitialStream.data() + c.length);
        EXPECT_EQ(host.setState(stream), kResultFalse);
        // The component-state path has to refuse the same short stream.
        EXPECT_EQ(host.setState(stream, true), kResultFalse);
        host.process(16);
        EXPECT_EQ(plugIn(host).whole, c.whole);
        EXPECT_EQ(plugIn(host).fraction, c.fraction);
    }
}

TEST(ProcessorStateTest, ZeroFlagStreamEndsAfterBypass)
{
    ProcessorHost host(&makeTwoControls);
    // With a zero flag no joystick values follow, so the 26 bytes up to and including the two
    // bypass bytes are a complete stream and the result is kResultOk, not the failure a short
    // stream gives.
    Bytes stream(kInitialStream.begin(), kInitialStream.begin() + 26);
    stream[0] = 0;
    stream[24] = 1; // bypass on
    EXPECT_EQ(host.setState(stream), kResultOk);
    // Bypass is already set here without a processed block, unlike the control values, which wait
    // for one.
    EXPECT_TRUE(host.processor->bypassed());
    EXPECT_EQ(host.setState(stream, true), kResultOk);
    EXPECT_EQ(host.processor->getParamNormalized(2056), 1.0);
}

TEST(ProcessorStateTest, ValuesThatAreNoNumbersAreNotStored)
{
    ProcessorHost host(&makeTwoControls);
    Bytes stream = kInitialStream;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offset 12 is the double control and offset 26 the joystick's X. Values that are not finite
    // do not make the restore fail; both calls below still return kResultOk.
    std::memcpy(&stream[12], &nan, sizeof nan);
    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(&stream[26], &inf, sizeof inf);
    plugIn(host).fraction = 0.25;
    ASSERT_EQ(host.setState(stream), kResultOk);
    EXPECT_EQ(plugIn(host).fraction, 0.25);
    float x = 0, y = 0;
    plugIn(host).getJoystick(x, y);
    EXPECT_TRUE(std::isfinite(x));
    ASSERT_EQ(host.setState(stream, true), kResultOk);
    EXPECT_TRUE(std::isfinite(host.processor->getParamNormalized(1)));
}

TEST(ProcessorStateTest, ComponentStateSetsTheHostParameters)
{
    ProcessorHost host(&makeTwoControls);
    Bytes stream = kInitialStream;
    stream[8] = 5;  // int 5 of 0..10
    stream[20] = 9; // the last choice
    // X runs from -1 to 1 and its centre is normalised 0.5, so -1 has to arrive as 0.0 at
    // parameter 32773.
    float x = -1.0f;
    std::memcpy(&stream[26], &x, sizeof x);
    ASSERT_EQ(host.setState(stream, true), kResultOk);
    // Parameter 0 is the int control: 5 of 0..10 gives 0.5. Parameter 2 is the choice: 9 of 0..9
    // gives 1.0.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(0), 0.5);
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(2), 1.0);
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(32773), 0.0);
    EXPECT_EQ(plugIn(host).whole, 3) << "the plug-in's variables are setState's";
}

// The default ProcessorHost carries the real synth; the cast is unchecked and wrong for a host
// made with another function.
CQuorSynth& restoredSynth(ProcessorHost& host)
{
    return *static_cast<CQuorSynth*>(host.processor->plugIn());
}

TEST(ProcessorStateTest, SynthStateRoundTrips)
{
    ProcessorHost first;
    auto* synth = static_cast<CQuorSynth*>(first.processor->plugIn());
    const struct
    {
        int id;
        float value;
    } edits[] = {{QuorControlId::m_uOscWaveform2, 7},   {QuorControlId::m_dFcControl, 61.25f},
                 {QuorControlId::m_Osc1Oct, -2},        {QuorControlId::m_cents3, -12.5f},
                 {QuorControlId::m_SeriesParralell, 4}, {QuorControlId::n_Gnoteosc3, 11},
                 {QuorControlId::m_dVolume_dB, 0.5f}};
    // Edits are listed by control ID but setPlain() takes the position in the table, hence the
    // lookup.
    for (const auto& e : edits)
        synth->setPlain(findQuorControlById(e.id)->position, e.value);
    synth->setJoystickX(true, 0.25f);
    const Bytes saved = first.state();
    // 8 + every control by its type + 2 + 8.
    size_t expected = 8 + 2 + 8;
    // Doubles take 8 bytes and the other types 4, so the expected size follows the table when a
    // control is added or changes type.
    for (const QuorControlRow& row : quorControlRows())
        expected += row.type == dataDouble ? 8 : 4;
    EXPECT_EQ(saved.size(), expected);

    ProcessorHost second;
    ASSERT_EQ(second.setState(saved), kResultOk);
    ASSERT_EQ(second.setState(saved, true), kResultOk);
    // The state must already match before a block has run: a host may save right after loading,
    // while the restored values still wait for the audio thread. The second comparison checks that
    // taking them changes nothing.
    EXPECT_EQ(second.state(), saved);
    second.process(16);
    EXPECT_EQ(second.state(), saved);
    auto* restored = static_cast<CQuorSynth*>(second.processor->plugIn());
    EXPECT_EQ(restored->m_uOscWaveform2, 7u);
    EXPECT_EQ(restored->m_Osc1Oct, -2);
    EXPECT_EQ(restored->n_Gnoteosc3, 11u);
    EXPECT_EQ(restored->m_PresetNumber, 1) << "restoring does not step the preset";
}

TEST(ProcessorStateTest, RestoringTheBankSelectorLoadsNoRecordOverTheState)
{
    ProcessorHost first;
    auto* synth = static_cast<CQuorSynth*>(first.processor->plugIn());
    const auto position = [](int id) { return findQuorControlById(id)->position; };
    synth->setPlain(position(QuorControlId::m_PresetNumber), 5.0f);
    synth->setPlain(position(QuorControlId::m_bank), 2.0f); // the user picks a bank: a load
    // Volume and waveform are set after the bank is picked, so the saved state holds values of its
    // own that a record loaded later would overwrite.
    synth->setPlain(position(QuorControlId::m_dVolume_dB), 0.5f);
    synth->setPlain(position(QuorControlId::m_uOscWaveform), 7.0f);
    const Bytes saved = first.state();

    ProcessorHost second;
    ASSERT_EQ(second.setState(saved), kResultOk);
    second.process(16);
    // Without the flush a load started by the restore could still be running, and the comparison
    // would pass before its record arrived.
    CQuorSynthProbe(restoredSynth(second)).bankWorker().flush();
    second.process(16);
    EXPECT_EQ(second.state(), saved) << "a record loaded during the restore would show here";
    auto* restored = static_cast<CQuorSynth*>(second.processor->plugIn());
    EXPECT_EQ(restored->m_dVolume_dB, 0.5);
    EXPECT_EQ(restored->m_bank, 2u);
    // The marker for a running restore must be cleared again by the time the blocks are done.
    EXPECT_FALSE(restored->m_restoringControls);
}

TEST(ProcessorStateTest, ABankLoadAskedForBeforeARestoreDoesNotLandOverIt)
{
    const auto position = [](int id) { return findQuorControlById(id)->position; };
    ProcessorHost first;
    auto* synth = static_cast<CQuorSynth*>(first.processor->plugIn());
    synth->setPlain(position(QuorControlId::m_uOscWaveform), 7.0f);
    synth->setPlain(position(QuorControlId::m_dVolume_dB), 0.5f);
    const Bytes saved = first.state();

    // Automation picks a bank: the worker reads a record for the audio thread to take. The
    // host restores a project before the next block.
    ProcessorHost second;
    second.changes.add(position(QuorControlId::m_bank), {{0, 1.0}});
    second.process(16);
    CQuorSynthProbe(restoredSynth(second)).bankWorker().flush();
    // Proves the race is really set up: a record is waiting when the restore comes in.
    ASSERT_TRUE(CQuorSynthProbe(restoredSynth(second)).bankWorker().hasLoaded());
    ASSERT_EQ(second.setState(saved), kResultOk);
    second.process(16);
    second.process(16);
    const CQuorSynth& restored = restoredSynth(second);
    EXPECT_EQ(restored.m_uOscWaveform, 7u);
    EXPECT_EQ(restored.m_dVolume_dB, 0.5);
    EXPECT_EQ(restored.hostPlain(position(QuorControlId::m_uOscWaveform)), 7.0f)
        << "what the host reads back";
    // The waiting record must be gone too, or a later block could still pick it up.
    EXPECT_FALSE(CQuorSynthProbe(restoredSynth(second)).bankWorker().hasLoaded());
}

TEST(ProcessorStateTest, APresetTheAudioThreadLoadsIsReportedToTheHost)
{
    // Automation picks a bank: the record the audio thread loads rewrites the controls, and the
    // host must hear of every one in that block, or it keeps showing (and saving) its old view.
    const auto position = [](int id) { return findQuorControlById(id)->position; };
    ProcessorHost host;
    CQuorSynth& synth = restoredSynth(host);
    host.processor->setParamNormalized(position(QuorControlId::m_dFcControl), 0.9);
    host.changes.add(position(QuorControlId::m_bank), {{0, 1.0}});
    host.process(16);
    CQuorSynthProbe(synth).bankWorker().flush();
    // Drops what the first block reported, so the map below holds just the block that takes the
    // record.
    host.outputChanges.clear();
    host.process(16);
    std::map<ParamID, double> reported = korvane::test::lastValues(host.outputChanges);
    for (int id : {QuorControlId::m_dFcControl, QuorControlId::m_uOscWaveform})
    {
        SCOPED_TRACE(id);
        const ParamID p = position(id);
        ASSERT_EQ(reported.count(p), 1u);
        // The reported value must agree with the synth's own view of the control; the tolerance
        // covers single-precision conversion.
        EXPECT_NEAR(reported[p], host.processor->plainParamToNormalized(p, synth.hostPlain(p)),
                    1e-6);
    }
    EXPECT_NE(reported[position(QuorControlId::m_dFcControl)], 0.9) << "the record's cutoff";
}

TEST(ProcessorStateTest, AControllerEditThatTheHostEchoesKeepsItsSideEffect)
{
    // The editor sets a parameter on the controller, then the host sends the same value
    // through a block. The controller's value reaches the synth quietly first; the echo must
    // still be the move that picks a bank (and loads its record), not an unchanged write.
    const auto position = [](int id) { return findQuorControlById(id)->position; };
    ProcessorHost host;
    CQuorSynth& synth = restoredSynth(host);
    host.processor->setParamNormalized(position(QuorControlId::m_dFcControl), 0.9);
    host.process(16);
    const float before = synth.hostPlain(position(QuorControlId::m_dFcControl));

    // Order matters: the controller's value goes in first and the block then carries the same 1.0,
    // which is the echo under test.
    host.processor->setParamNormalized(position(QuorControlId::m_bank), 1.0);
    host.changes.add(position(QuorControlId::m_bank), {{0, 1.0}});
    host.process(16);
    CQuorSynthProbe(synth).bankWorker().flush();
    host.process(16);
    EXPECT_NE(synth.hostPlain(position(QuorControlId::m_dFcControl)), before)
        << "the bank's record was loaded";

    // A restored value the host then sends again is no move.
    host.process(16);
    const float loaded = synth.hostPlain(position(QuorControlId::m_dFcControl));
    // Moves the cutoff away from the record's value. If the repeated selector value triggered
    // another load, the cutoff would return to it and the last check would fail.
    host.processor->setParamNormalized(position(QuorControlId::m_dFcControl), 0.9);
    host.process(16);
    const auto saved = host.state();
    host.setState(saved, false);
    host.changes.add(position(QuorControlId::m_bank), {{0, 1.0}});
    host.process(16);
    CQuorSynthProbe(synth).bankWorker().flush();
    host.process(16);
    EXPECT_NE(synth.hostPlain(position(QuorControlId::m_dFcControl)), loaded)
        << "the host's cutoff stands: no load from a restored selector";
}

} // namespace
