/*
 * Hands argument lists straight to parseCommandLine and checks either the RenderOptions it returns
 * or the RenderError it throws. One case pins the defaults, one reads a full command line, and a
 * table of bad lists is run through a single loop. The lists start at the first real argument,
 * without the program name. The paths and titles are made-up text that is only compared, so no
 * plug-in or audio is involved.
 */
#include "tools/korvane-render/CommandLine.h"
#include "tools/korvane-render/RenderError.h"

#include <gtest/gtest.h>

using namespace korvane::render;

TEST(CommandLineTest, DefaultsRenderTheDemoToDemoWav)
{
    const RenderOptions o = parseCommandLine({});
    EXPECT_TRUE(o.midiFile.empty());
    EXPECT_EQ(o.output, "demo.wav");
    EXPECT_EQ(o.sampleRate, 48000);
    EXPECT_EQ(o.blockSize, 512);
    EXPECT_DOUBLE_EQ(o.tempoBpm, 120.0);
    EXPECT_EQ(o.format, SampleFormat::Float32);
}

TEST(CommandLineTest, ReadsEveryOptionInBothSpellings)
{
    // "--set=Osc Waveform=SINE" holds two equals signs: the first ends the option name, and the
    // second splits the title from the value.
    const RenderOptions o = parseCommandLine(
        {"song.mid", "--sample-rate", "44100", "--block-size=64", "--tempo", "97.5", "--tail=0",
         "-o", "out.wav", "--format", "pcm24", "--load-state", "a.state", "--save-state=b.state",
         "--set", "Filter Fc=60", "--set=Osc Waveform=SINE", "--plugin", "/x/Korvane.vst3"});
    EXPECT_EQ(o.midiFile, "song.mid");
    EXPECT_EQ(o.sampleRate, 44100);
    EXPECT_EQ(o.blockSize, 64);
    EXPECT_DOUBLE_EQ(o.tempoBpm, 97.5);
    EXPECT_DOUBLE_EQ(o.tailSeconds, 0.0);
    EXPECT_EQ(o.output, "out.wav");
    EXPECT_EQ(o.format, SampleFormat::Pcm24);
    EXPECT_EQ(o.loadState, "a.state");
    EXPECT_EQ(o.saveState, "b.state");
    EXPECT_EQ(o.plugin, "/x/Korvane.vst3");
    // Stops the test on a wrong count, since indexing a shorter vector below would be undefined.
    // The settings must also keep their command-line order.
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0], (std::pair<std::string, std::string>{"Filter Fc", "60"}));
    EXPECT_EQ(o.settings[1], (std::pair<std::string, std::string>{"Osc Waveform", "SINE"}));
}

TEST(CommandLineTest, RefusesBadArgumentsNamingTheProblem)
{
    const struct
    {
        std::vector<std::string> args;
        // A fragment to look for anywhere in the error text, so a case can pin just the part that
        // matters to it.
        const char* message;
    } cases[] = {
        {{"--sample-rate", "fast"},
         "--sample-rate needs a whole number of Hz from 8000 to 384000, not 'fast'"},
        {{"--sample-rate", "4000"}, "from 8000 to 384000"},
        {{"--sample-rate", "44100.5"}, "not '44100.5'"},
        {{"--block-size", "0"}, "--block-size needs a whole number of frames from 1 to 8192"},
        {{"--block-size", "9000"}, "from 1 to 8192"},
        {{"--tempo", "0"}, "--tempo needs a BPM value from 10 to 999"},
        {{"--tempo", "nan"}, "--tempo needs"},
        {{"--tail", "-1"}, "--tail needs a number of seconds from 0 to 600"},
        {{"--tail"}, "--tail needs a value"},
        {{"--format", "mp3"}, "--format is 'float' or 'pcm24', not 'mp3'"},
        {{"--set", "Filter Fc"}, "--set needs \"Title=value\""},
        {{"--set", "=60"}, "--set needs \"Title=value\""},
        {{"--set", "Filter Fc="}, "--set needs \"Title=value\""},
        {{"--help=yes"}, "--help takes no value"},
        {{"--loud"}, "unknown option '--loud'"},
        {{"a.mid", "b.mid"}, "more than one MIDI file"},
    };
    for (const auto& c : cases)
    {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        try
        {
            parseCommandLine(c.args);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
