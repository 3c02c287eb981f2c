#pragma once

#include "frame/CControlSpec.h"
#include "synth/CQuorSynthControls.h"

#include <cstdint>
#include <span>
#include <variant>

class CControlSpecList;

// Enumeration lists of the uint controls. The entry index is the control's value, so the
// texts are persisted: never reorder their entries.
enum class QuorEnumList : uint8_t
{
    none,
    waveforms,
    semitones,
    sources,
    lfoShapes,
    filter1Models,
    filter2Modes,
    routings,
    noteLengths,
    noteModes,
    intervals,
    banks,
    mixSteps,
    delayModes,
    switchStates,
    fmSources,
};

// Comma-separated entries of a list; empty for none.
const char* quorEnumListText(QuorEnumList list);

// The bound member of a control; its alternative matches the row's data type.
using QuorControlMember =
    std::variant<int32_t CQuorSynthControls::*, float CQuorSynthControls::*,
                 double CQuorSynthControls::*, uint32_t CQuorSynthControls::*>;

// One control as the synth publishes it.
struct QuorControlRow
{
    uint32_t position; // host parameter id and place in the state stream
    uint32_t id;       // what onControlChanged receives
    const char* variableName;
    const char* displayName;
    const char* units;
    ControlDataType type;
    float minValue;
    float maxValue;
    double defaultValue;
    uint32_t digits; // decimals the host shows; float and double only
    QuorEnumList enumList;
    bool voltOctaveTaper;
    bool smoothed;
    QuorControlMember member;
};

// Rows from position 117 on are published as switches.
constexpr uint32_t kQuorFirstSwitchPosition = 117;

// All 123 controls in list-position order. Persisted: never reorder, renumber or remove a row.
std::span<const QuorControlRow> quorControlRows();

// Sets every bound member to its default and appends one descriptor per row, in table order.
// The caller still owes the frame the rest of buildControls (counts, index and exchange tables).
void appendQuorSynthControls(CControlSpecList& list, CQuorSynthControls& members);

// The row with this control id, or nullptr for an unknown id.
const QuorControlRow* findQuorControlById(int id);

// A control's bound member read as a double, whatever its type.
double readQuorControl(const CQuorSynthControls& members, const QuorControlRow& row);

// Writes a double into a control's bound member, converted to the member's type (an int
// truncates toward zero). The caller keeps the value within the member's range.
void writeQuorControl(CQuorSynthControls& members, const QuorControlRow& row, double value);
