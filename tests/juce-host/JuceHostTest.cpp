// An independent host: loads the built Korvane.vst3 bundle through JUCE's VST 3 hosting, the
// way JUCE-based hosts do, and checks what such a host sees. None of the plug-in's code is linked:
// the plug-in is reached only through the bundle on disk.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "XlibErrors.h"
#include "support/Measure.h"
#include "x11/X11TestHost.h"
#include "x11/XvfbServer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kSynthControlCount = 123;

// Parameter indices of the synth controls the tests touch (their place in the host's list).
constexpr int kOscWaveform = 0;
constexpr int kOscWaveform2 = 1;
constexpr int kOscWaveform3 = 2;
constexpr int kOsc2Semitones = 7;
constexpr int kOsc3Semitones = 8;
constexpr int kAttack = 10;
constexpr int kFilterFc = 25;
constexpr int kCents2 = 38;
constexpr int kCents3 = 39;
constexpr int kVolume = 42;
constexpr int kJoystickX = kSynthControlCount;

// Ten waveforms, SINE is entry 5; semitone entry 12 of 25 is no offset; cents span -50..50.
constexpr float kSine = 5.0f / 9.0f;
constexpr float kNoSemitoneOffset = 0.5f;
constexpr float kNoCentOffset = 0.5f;

const char* const kFrameParameterNames[] = {
    "VectorJoystick X",
    "VectorJoystick Y",
    "R",
    "W",
    "D",
    "Bypass",
    "PitchBend",
    "MIDI Vol",
    "MIDI Pan",
    "MIDI Mod Wheel",
    "MIDI Expression",
    "MIDI Channel Pressure",
    "MIDI Sustain Pedal",
    "All Notes Off",
    "Factory Presets",
};
constexpr int kFrameParameterCount = static_cast<int>(std::size(kFrameParameterNames));

using Plugin = std::unique_ptr<juce::AudioPluginInstance>;

juce::String parameterName(juce::AudioPluginInstance& plugin, int index)
{
    return plugin.getParameters()[index]->getName(1024);
}

void setParameter(juce::AudioPluginInstance& plugin, int index, float value)
{
    plugin.getParameters()[index]->setValue(value);
}

float parameterValue(juce::AudioPluginInstance& plugin, int index)
{
    return plugin.getParameters()[index]->getValue();
}

std::vector<float> allParameterValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

juce::MemoryBlock savedState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return state;
}

// Every oscillator plays a sine at the played note, so a held note is a pure tone.
void selectPureSinePatch(juce::AudioPluginInstance& plugin)
{
    for (int index : {kOscWaveform, kOscWaveform2, kOscWaveform3})
        setParameter(plugin, index, kSine);
    for (int index : {kOsc2Semitones, kOsc3Semitones})
        setParameter(plugin, index, kNoSemitoneOffset);
    for (int index : {kCents2, kCents3})
        setParameter(plugin, index, kNoCentOffset);
}

// Renders whole blocks and returns the left channel. A note-on starts at the first sample when
// noteNumber is not negative; parameter changes made before the call reach the plug-in with
// the first block, as a host delivers them.
std::vector<double> render(juce::AudioPluginInstance& plugin, int blocks, int noteNumber = -1)
{
    juce::AudioBuffer<float> buffer(
        std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
        kBlockSize);
    juce::MidiBuffer midi;
    std::vector<double> left;
    left.reserve(static_cast<std::size_t>(blocks) * kBlockSize);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        if (b == 0 && noteNumber >= 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, noteNumber, static_cast<juce::uint8>(100)),
                          0);
        plugin.processBlock(buffer, midi);
        for (int i = 0; i < kBlockSize; ++i)
            left.push_back(buffer.getSample(0, i));
    }
    return left;
}

bool allFinite(const std::vector<double>& x)
{
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

class JuceHostTest : public ::testing::Test
{
protected:
    // JUCE's hosting wants a message manager on this thread.
    static void SetUpTestSuite() { s_juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { s_juce.reset(); }

    juce::OwnedArray<juce::PluginDescription> scanBundle()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        m_format.findAllTypesForFile(found, KORVANE_BUNDLE_PATH);
        return found;
    }

    // Scans the bundle, creates the one instrument and prepares it, as a host does before
    // playing. Fails the test with JUCE's message when any step fails.
    Plugin load()
    {
        auto found = scanBundle();
        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in class in " << KORVANE_BUNDLE_PATH << ", found "
                          << found.size();
            return nullptr;
        }
        juce::String error;
        auto plugin =
            m_format.createInstanceFromDescription(*found[0], kSampleRate, kBlockSize, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << "JUCE could not create the instance: " << error;
            return nullptr;
        }
        plugin->prepareToPlay(kSampleRate, kBlockSize);
        return plugin;
    }

    juce::VST3PluginFormat m_format;

protected:
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> s_juce;
};

TEST_F(JuceHostTest, ScanFindsOneStereoInstrumentNamedKorvaneByTalverin)
{
    auto found = scanBundle();
    ASSERT_EQ(found.size(), 1) << "bundle: " << KORVANE_BUNDLE_PATH;
    const auto& description = *found[0];
    EXPECT_EQ(description.name, "Korvane");
    EXPECT_EQ(description.manufacturerName, "TALVERIN");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_TRUE(description.isInstrument) << "category: " << description.category;
    EXPECT_EQ(description.numInputChannels, 0);
    EXPECT_EQ(description.numOutputChannels, 2);
}

TEST_F(JuceHostTest, PublishesTheSynthControlsThenTheFrameParameters)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getParameters().size(), kSynthControlCount + kFrameParameterCount);

    const struct
    {
        int index;
        const char* name;
    } controls[] = {{kOscWaveform, "Osc Waveform"}, {kFilterFc, "Filter Fc"}, {117, "loadPR"}};
    for (const auto& control : controls)
        EXPECT_EQ(parameterName(*plugin, control.index), control.name)
            << "parameter " << control.index;
    for (int k = 0; k < kFrameParameterCount; ++k)
        EXPECT_EQ(parameterName(*plugin, kSynthControlCount + k), kFrameParameterNames[k])
            << "parameter " << kSynthControlCount + k;

    // A list control shows its entries and steps through them.
    auto* waveform = plugin->getParameters()[kOscWaveform];
    EXPECT_EQ(waveform->getNumSteps(), 10);
    EXPECT_EQ(waveform->getText(kSine, 64), "SINE");

    // The host recognises the bypass parameter and the one factory program.
    ASSERT_NE(plugin->getBypassParameter(), nullptr);
    EXPECT_EQ(plugin->getBypassParameter()->getName(64), "Bypass");
    ASSERT_EQ(plugin->getNumPrograms(), 1);
    EXPECT_EQ(plugin->getProgramName(0), "Factory Preset");
}

TEST_F(JuceHostTest, HeldA4SoundsAt440Hz)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    selectPureSinePatch(*plugin);

    const auto before = render(*plugin, 4);
    EXPECT_LT(korvane::test::peak(before), 1e-6) << "sound before any note";

    const auto note = render(*plugin, 100, 69);
    ASSERT_TRUE(allFinite(note));
    // Skip the attack; measure the held tone.
    const std::size_t from = static_cast<std::size_t>(0.3 * kSampleRate);
    EXPECT_GT(korvane::test::rms(note, from), 0.01);
    EXPECT_NEAR(korvane::test::zeroCrossingHz(note, kSampleRate, from), 440.0, 4.4);
}

TEST_F(JuceHostTest, StateRestoresOnTheSameAndOnASecondInstance)
{
    auto first = load();
    ASSERT_NE(first, nullptr);
    selectPureSinePatch(*first);
    setParameter(*first, kFilterFc, 0.25f);
    setParameter(*first, kVolume, 0.5f);
    setParameter(*first, kAttack, 0.01f);
    setParameter(*first, kJoystickX, 0.2f);
    render(*first, 1);
    const auto values = allParameterValues(*first);
    const auto state = savedState(*first);
    ASSERT_GT(state.getSize(), 0u);

    // Same instance: move a control away, restore, and the host sees the saved state again.
    setParameter(*first, kFilterFc, 0.9f);
    render(*first, 1);
    first->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FLOAT_EQ(parameterValue(*first, kFilterFc), 0.25f);
    EXPECT_EQ(savedState(*first), state)
        << "state bytes differ after restoring on the same instance";

    // A second instance starts from its defaults and takes the whole state.
    auto second = load();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(parameterValue(*second, kFilterFc), 0.25f) << "the default hides the restore";
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const auto restored = allParameterValues(*second);
    ASSERT_EQ(restored.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(restored[i], values[i], 1e-6f)
            << "parameter " << i << " \"" << parameterName(*second, static_cast<int>(i)) << "\"";
    EXPECT_EQ(savedState(*second), state) << "state bytes differ on the second instance";

    // The restored patch reaches the sound: the second instance plays the pure tone too.
    const auto note = render(*second, 100, 69);
    const std::size_t from = static_cast<std::size_t>(0.3 * kSampleRate);
    EXPECT_NEAR(korvane::test::zeroCrossingHz(note, kSampleRate, from), 440.0, 4.4);
}

// The editor as a JUCE-based host shows it: JUCE's plug-in window embeds our view on a virtual X
// server and drives it from JUCE's own message loop, which carries the run loop JUCE offers the
// view.
class JuceEditorTest : public JuceHostTest
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<korvane::test::XvfbServer>();
        if (!s_server->start(s_skipReason))
            return;
        // JUCE opens its display from DISPLAY the first time it needs a window.
        setenv("DISPLAY", s_server->display().c_str(), 1);
        korvane::test::tolerateXlibErrors();
        JuceHostTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        JuceHostTest::TearDownTestSuite();
        s_server.reset();
    }

    void SetUp() override
    {
        if (!s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        std::string error;
        ASSERT_TRUE(m_x.connect(s_server->display(), error)) << error;
    }

    // Turns JUCE's message loop: X events, the view's run-loop handlers and timers, repaints.
    static void pump(int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    // Opens the editor as a desktop window of its own, as a host's plug-in window does.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor(juce::AudioPluginInstance& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return nullptr;
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pump(kSettleMs);
        return editor;
    }

    // The view's own window: the child of the window JUCE embeds it in, under the editor's.
    xcb_window_t viewWindow(juce::Component& editor)
    {
        auto* peer = editor.getPeer();
        if (peer == nullptr)
            return 0;
        const auto top =
            static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
        for (xcb_window_t embedding : m_x.children(top))
            for (xcb_window_t view : m_x.children(embedding))
                return view;
        return 0;
    }

    // Long enough for the view's first paint and a few of its 50 ms ticks.
    static constexpr int kSettleMs = 400;
    static constexpr int kEditorWidth = 1200;
    static constexpr int kEditorHeight = 804;

    static inline std::unique_ptr<korvane::test::XvfbServer> s_server;
    static inline std::string s_skipReason;
    korvane::test::X11TestHost m_x;
};

TEST_F(JuceEditorTest, EditorAppearsAtItsSizeAndSurvivesCloseAndReopen)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());
    const std::pair<int, int> editorSize{kEditorWidth, kEditorHeight};

    for (const char* round : {"first open", "reopen"})
    {
        SCOPED_TRACE(round);
        auto editor = openEditor(*plugin);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), kEditorWidth);
        EXPECT_EQ(editor->getHeight(), kEditorHeight);

        const xcb_window_t view = viewWindow(*editor);
        ASSERT_NE(view, 0u) << "no window of the view under JUCE's";
        EXPECT_EQ(m_x.windowSize(view), editorSize);
        const auto picture = m_x.capture(view);
        ASSERT_EQ(picture.width, kEditorWidth) << "the view's window is not on screen";
        // The panel, its knobs and texts: far more than an empty window's one colour.
        EXPECT_GE(picture.distinctColours(0, 0, kEditorWidth, kEditorHeight), 64);

        editor.reset();
        pump(kSettleMs);
        EXPECT_EQ(m_x.windowSize(view), std::make_pair(0, 0)) << "the view's window outlived it";
        EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    }

    // The plug-in still plays after its editor came and went.
    selectPureSinePatch(*plugin);
    const auto note = render(*plugin, 100, 69);
    ASSERT_TRUE(allFinite(note));
    const std::size_t from = static_cast<std::size_t>(0.3 * kSampleRate);
    EXPECT_NEAR(korvane::test::zeroCrossingHz(note, kSampleRate, from), 440.0, 4.4);
}

} // namespace
