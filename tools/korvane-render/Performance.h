#pragma once

#include "tools/korvane-render/MidiFile.h"

#include <string>
#include <vector>

namespace korvane::render
{

// Where the music is at a moment: what the transport tells the plug-in.
struct MusicalPosition
{
    double bpm = 120.0;
    double quarters = 0.0;         // since the start
    double barStartQuarters = 0.0; // start of the current bar
    int numerator = 4;
    int denominator = 4;
};

// Tempo and time signature over time: converts file ticks to seconds and seconds to a musical
// position.
class CTempoMap
{
public:
    // A constant tempo in 4/4.
    explicit CTempoMap(double bpm);
    // The file's tempo and time signature events; initialBpm holds until its first tempo event
    // (the file format's default is 120).
    static CTempoMap fromMidiFile(const MidiFile& midi, double initialBpm);

    double secondsAtTick(std::uint64_t tick) const;
    MusicalPosition positionAt(double seconds) const;

private:
    struct TempoSegment
    {
        std::uint64_t tick;
        double seconds;
        double quarters;
        double bpm;
    };
    struct Meter
    {
        double quarters;
        int numerator;
        int denominator;
    };

    CTempoMap() = default;
    void addTempo(std::uint64_t tick, double bpm);

    std::vector<TempoSegment> m_tempo; // by tick; the first starts at tick 0
    std::vector<Meter> m_meters;       // by position; the first starts at 0
    double m_ticksPerQuarter = 960.0;
    double m_ticksPerSecond = 0.0; // set for SMPTE time: ticks do not follow the tempo
};

// What the renderer plays, in seconds.
struct PerformanceEvent
{
    enum class Kind
    {
        NoteOn,
        NoteOff,
        PolyPressure,
        Controller,
    };
    // Controller numbers beyond the 128 MIDI controllers, as the host's MIDI mapping names them.
    static constexpr int kChannelPressure = 128;
    static constexpr int kPitchBend = 129;

    double seconds = 0.0;
    Kind kind = Kind::NoteOn;
    int channel = 0;
    int number = 0;     // pitch, or controller number
    double value = 0.0; // velocity, pressure or controller value, 0..1
};

// A parameter set by its title to a value in the parameter's own units, as --set does.
struct ParameterSetting
{
    double seconds = 0.0;
    std::string title;
    std::string value;
};

struct Performance
{
    CTempoMap tempo{120.0};
    std::vector<PerformanceEvent> events;   // in time order
    std::vector<ParameterSetting> settings; // in time order
    double endSeconds = 0.0;                // the last note-off
};

// Notes, controllers and the tempo map of a file. Notes still sounding when the file ends are
// released there. A file without notes is an error.
Performance performanceFromMidiFile(const MidiFile& midi, double initialBpm);

// The built-in phrase: four bars of a bass line with a filter sweep, at the given tempo.
Performance demoPhrase(double bpm);

} // namespace korvane::render
