/*
 * Checks the synth's control table as a host would see it, and the lookups by id and by
 * enumeration list. The fixture appends the table to a list whose descriptors point into a members
 * object, and the tests compare the descriptors, the bound members and the table rows with each
 * other and with fixed values. The helpers pick the bound pointer that matches a descriptor's data
 * type, so one loop can handle ints, floats, doubles and unsigned values. The lookup tests work on
 * the table directly and need no fixture.
 */
#include "synth/QuorSynthControlTable.h"

#include "frame/CControlSpecList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace
{

// The list a host would see, built over members that start out as garbage so that only the
// append can have put the defaults there.
class QuorSynthControlTableTest : public ::testing::Test
{
protected:
    QuorSynthControlTableTest()
    {
        // The constructor of members has already run its own initialisers, which would hide a
        // default that the append forgot. After this fill, a forgotten 32-bit unsigned member
        // reads 0x5A5A5A5A instead.
        std::memset(static_cast<void*>(&members), 0x5A, sizeof members);
        // The descriptors hold pointers into members, so members must stay at this address for as
        // long as the list is used.
        appendQuorSynthControls(list, members);
    }

    // The result of getAt is dereferenced unchecked, so the position must be below list.count().
    const CControlSpec& at(uint32_t position) const { return *list.getAt(position); }

    CQuorSynthControls members;
    CControlSpecList list;
};

// The value of the descriptor's bound variable, read as the host would see it.
double boundValue(const CControlSpec& d)
{
    // Reads through the pointer that belongs to the data type; the other target pointers are null,
    // as EachDescriptorBindsItsOwnMemberOfTheObject checks.
    switch (d.dataType)
    {
    case dataInt:
        return *d.intTarget;
    case dataFloat:
        return *d.floatTarget;
    case dataDouble:
        return *d.doubleTarget;
    case dataUInt:
        return *d.uintTarget;
    default:
        // No expected default equals this number, so an unexpected data type shows up as a failed
        // comparison.
        return -12345.0;
    }
}

// The targets have different pointer types; returning them as const void* lets the tests compare
// them with each other and keep them in one set.
const void* boundAddress(const CControlSpec& d)
{
    switch (d.dataType)
    {
    case dataInt:
        return d.intTarget;
    case dataFloat:
        return d.floatTarget;
    case dataDouble:
        return d.doubleTarget;
    case dataUInt:
        return d.uintTarget;
    default:
        return nullptr;
    }
}

// Each comparison adds 0 or 1, so a correctly bound descriptor gives exactly 1, an unbound one 0
// and one bound twice 2.
int boundPointerCount(const CControlSpec& d)
{
    return (d.intTarget != nullptr) + (d.floatTarget != nullptr) + (d.doubleTarget != nullptr) +
           (d.uintTarget != nullptr);
}

// Counts the commas and adds one: "F1,F2,F2F1,F1F2,P" has four commas and so five entries.
size_t entryCount(const char* list)
{
    const std::string text(list);
    // Without this test an empty list would count as one entry.
    if (text.empty())
        return 0;
    size_t count = 1;
    for (char c : text)
        count += c == ',' ? 1 : 0;
    return count;
}

// Position and id are separate numbers: they agree up to 39, then position 40 has id 100 and
// position 117 has id 45. The cases spell out both, so a row that moves or is renumbered fails
// here.
TEST_F(QuorSynthControlTableTest, RepresentativeRowsAsPublished)
{
    const struct
    {
        uint32_t position;
        uint32_t id;
        const char* variableName;
        const char* displayName;
        const char* units;
        uint32_t kind;
        uint32_t dataType;
        float minValue;
        float maxValue;
        double defaultValue;
        uint32_t precision;
        const char* enumList;
        bool voltOctave;
        bool smoothed;
        // A variant of member pointers, because the bound members differ in type; std::visit
        // unpacks it in the loop below.
        QuorControlMember member;
    } cases[] = {
        {0, 0, "m_uOscWaveform", "Osc Waveform", "", kindControl, dataUInt, 0, 9, 0, 0,
         "SAW1,TRIFOLD,SINEFOLD,TRI,SQUARE,SINE,NOISE,SAW2,SAW3,PNOISE", false, false,
         &CQuorSynthControls::m_uOscWaveform},
        {3, 3, "m_Osc1lev", "Os1level", "", kindControl, dataDouble, 0.001f, 1, 1, 4, "", false,
         false, &CQuorSynthControls::m_Osc1lev},
        {6, 6, "m_Osc1Oct", "_Octave", "", kindControl, dataInt, -3, 3, 0, 0, "", false, false,
         &CQuorSynthControls::m_Osc1Oct},
        {7, 7, "m_osc2sem", "m_osc2sem", "sem", kindControl, dataUInt, 0, 24, 0, 0,
         "s_12,s_11,s_10,s_9,s_8,s_7,s_6,s_5,s_4,s_3,s_2,s_1,s0,s1,s2,s3,s4,s5,s6,s7,s8,s9,s10,"
         "s11,s12",
         false, false, &CQuorSynthControls::m_osc2sem},
        {18, 18, "m_fFilterM1", "m_fFilterM1", "", kindControl, dataUInt, 0, 12, 0, 0,
         "SEM_LPF2,SEM_HPF2,SEM_BPF2,BITR_DIODE,MG_LPF2,MG_LPF4,MG_HPF2,MG_BPF2,MG_HPF4,MG_BPF4,"
         "DIOADE_LPF4,K35_LPF,K35_HPF",
         false, false, &CQuorSynthControls::m_fFilterM1},
        {20, 20, "m_dFcControl2", "Filter Fc2", "", kindControl, dataDouble, 0, 200, 100, 3, "",
         false, false, &CQuorSynthControls::m_dFcControl2},
        {21, 21, "m_dQControl2", "Filter Q2", "", kindControl, dataDouble, 1, 10, 1, 2, "", true,
         false, &CQuorSynthControls::m_dQControl2},
        {22, 22, "m_Moogtype", "Moogtype", "Units", kindControl, dataUInt, 0, 5, 0, 0,
         "Mg_LPF2,Mg_LPF4,Mg_HPF2,Mg_BPF2,Mg_HPF4,Mg_BPF4", false, false,
         &CQuorSynthControls::m_Moogtype},
        {23, 23, "m_SeriesParralell", "Series Parralell", "", kindControl, dataUInt, 0, 4, 0, 0,
         "F1,F2,F2F1,F1F2,P", false, false, &CQuorSynthControls::m_SeriesParralell},
        {24, 24, "m_dLFO1Rate", "LFO1 Frequency", "", kindControl, dataUInt, 0, 14, 0, 0,
         "_8bar,_4bar,_2bar,_1bar,_1_2,_1_2T,_1_4,_1_4T,_1_8,_1_8T,_1_16,_1_16T,_1_32,_1_32T,_1_64",
         false, false, &CQuorSynthControls::m_dLFO1Rate},
        {25, 25, "m_dFcControl", "Filter Fc", "", kindControl, dataDouble, 0, 200, 100, 3, "",
         false, false, &CQuorSynthControls::m_dFcControl},
        {26, 26, "m_dQControl", "Filter Q", "", kindControl, dataDouble, 1, 10, 1, 2, "", true,
         false, &CQuorSynthControls::m_dQControl},
        {39, 39, "m_cents3", "Cents3", "", kindControl, dataFloat, -50, 50, 5.25, 2, "", false,
         false, &CQuorSynthControls::m_cents3},
        {40, 100, "m_PITAmount1", "m_PITAmount1", "", kindControl, dataDouble, 0, 12, 0, 2, "",
         false, false, &CQuorSynthControls::m_PITAmount1},
        {75, 135, "m_Dismamount", "DismModAmount", "", kindControl, dataDouble, 0.00001f, 1,
         0.00001, 2, "", false, false, &CQuorSynthControls::m_Dismamount},
        {82, 142, "m_chordtone", "chordtone", "Units", kindControl, dataInt, -24, 24, 0, 0, "",
         false, false, &CQuorSynthControls::m_chordtone},
        {97, 157, "m_FM2", "FM2", "", kindControl, dataDouble, 0.1f, 24, 1, 2, "", false, true,
         &CQuorSynthControls::m_FM2},
        {98, 158, "m_FM3", "FM3", "", kindControl, dataDouble, 0.1f, 24, 1, 2, "", false, true,
         &CQuorSynthControls::m_FM3},
        {99, 159, "m_delay_sm", "delay_samples", "", kindControl, dataDouble, 1, 2000, 500, 0, "",
         false, false, &CQuorSynthControls::m_delay_sm},
        {116, 176, "m_FOLD3MODAMOUNT", "FOLD3MODAMOUNT", "", kindControl, dataDouble, 0, 1, 0, 2,
         "", false, false, &CQuorSynthControls::m_FOLD3MODAMOUNT},
        {117, 45, "m_loadPR", "loadPR", "", kindSwitch, dataUInt, 0, 1, 0, 0,
         "SWITCH_OFF,SWITCH_ON", false, false, &CQuorSynthControls::m_loadPR},
        {118, 43, "m_OSC2FMFLOW", "OSC2FMFLOW", "", kindSwitch, dataUInt, 0, 3, 0, 0,
         "FMOFF,FMOSC1,FMOSC2,FMOSC3", false, false, &CQuorSynthControls::m_OSC2FMFLOW},
        {122, 48, "m_PRESETDOWN", "PRESETDOWN", "", kindSwitch, dataUInt, 0, 1, 0, 0,
         "SWITCH_OFF,SWITCH_ON", false, false, &CQuorSynthControls::m_PRESETDOWN},
    };
    for (const auto& c : cases)
    {
        // Adds the variable name to the message of a failure in this round, since all rows share
        // the same checks.
        SCOPED_TRACE(c.variableName);
        const CControlSpec& d = at(c.position);
        EXPECT_EQ(d.id, c.id);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(d.variableName.c_str(), c.variableName);
        EXPECT_STREQ(d.displayName.c_str(), c.displayName);
        EXPECT_STREQ(d.units.c_str(), c.units);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.dataType, c.dataType);
        EXPECT_EQ(d.minValue, c.minValue);
        EXPECT_EQ(d.maxValue, c.maxValue);
        EXPECT_EQ(d.precision, c.precision);
        EXPECT_STREQ(d.enumList.c_str(), c.enumList);
        EXPECT_EQ(d.voltOctaveTaper, c.voltOctave);
        EXPECT_FALSE(d.logTaper);
        EXPECT_EQ(d.smoothingEnabled, c.smoothed);

        // The descriptor is bound to the named member, which holds the default.
        std::visit([&](auto member) { EXPECT_EQ(boundAddress(d), &(members.*member)); }, c.member);
        EXPECT_DOUBLE_EQ(boundValue(d), c.defaultValue);
        // The first preset slot must hold the default too, not just the bound variable.
        EXPECT_DOUBLE_EQ(d.presetValues[0], c.defaultValue);
        EXPECT_EQ(at(c.position).exchangeIndex, static_cast<int>(c.position));
    }
}

TEST_F(QuorSynthControlTableTest, AppendWritesEveryDefaultIntoTheMembers)
{
    // These numbers pin the defaults themselves. The loop further down compares the table with the
    // initialisers, and would still pass if both changed in the same way.
    EXPECT_EQ(members.m_Chordmodestartnote, 3);
    EXPECT_EQ(members.m_cents2, 2.5f);
    EXPECT_EQ(members.m_cents3, 5.25f);
    EXPECT_EQ(members.m_PresetNumber, 1);
    EXPECT_EQ(members.m_FilteDis, 1);
    EXPECT_EQ(members.m_delay_sm, 500.0);
    // The exact comparison also shows that the default stays a double all the way: 0.707 has no
    // exact float form, so a detour through float would give a different number.
    EXPECT_EQ(members.m_dSustainLevel, 0.707);
    EXPECT_EQ(members.m_PWM1, 50.0f);
    EXPECT_EQ(members.m_uOscWaveform, 0u);

    // The members' own initialisers agree with the table, so a synth is at its defaults even
    // before the list is built, and the descriptive default fields agree with the variable.
    const CQuorSynthControls fresh;
    // The append writes to members and leaves fresh alone, so fresh shows what the initialisers
    // give without the table.
    for (const QuorControlRow& row : quorControlRows())
    {
        SCOPED_TRACE(row.variableName);
        std::visit([&](auto member) { EXPECT_EQ(fresh.*member, members.*member); }, row.member);

        const CControlSpec& d = at(row.position);
        const double value = boundValue(d);
        EXPECT_EQ(d.presetValues[0], value);
        // Each data type has a default field of its own in the descriptor, so the field to compare
        // depends on the type.
        switch (d.dataType)
        {
        case dataInt:
            EXPECT_EQ(d.intDefault, static_cast<float>(value));
            break;
        case dataFloat:
            EXPECT_EQ(d.floatDefault, static_cast<float>(value));
            break;
        case dataDouble:
            // The value is narrowed first because the field holds float precision: for 0.707 it
            // equals the float nearest to 0.707, not the double.
            EXPECT_EQ(d.doubleDefault, static_cast<float>(value));
            break;
        case dataUInt:
            // Unsigned controls start at index 0, the first name in their enumeration list, so
            // both the field and the variable must be zero.
            EXPECT_EQ(d.uintDefault, 0u);
            EXPECT_EQ(value, 0.0);
            break;
        default:
            // ADD_FAILURE does not end the test, so the remaining rows are still checked.
            ADD_FAILURE() << "unbound type " << d.dataType;
        }
    }
}

TEST_F(QuorSynthControlTableTest, EachDescriptorBindsItsOwnMemberOfTheObject)
{
    // Char pointers make the range count in bytes, so it covers members from its first byte up to,
    // but not including, end. An address outside it belongs to some other object.
    const auto* begin = reinterpret_cast<const char*>(&members);
    const auto* end = begin + sizeof members;
    std::set<const void*> seen;
    for (uint32_t position = 0; position < list.count(); ++position)
    {
        SCOPED_TRACE(at(position).variableName.c_str());
        const CControlSpec& d = at(position);
        EXPECT_EQ(boundPointerCount(d), 1);
        const auto* address = static_cast<const char*>(boundAddress(d));
        // A null address has no place in the range checks, so the test stops here.
        ASSERT_NE(address, nullptr);
        EXPECT_GE(address, begin);
        EXPECT_LT(address, end);
        // The second part of insert's result is false when the address is already in the set, so a
        // member bound twice fails at the later control.
        EXPECT_TRUE(seen.insert(address).second) << "member shared with another control";
    }
}

TEST_F(QuorSynthControlTableTest, PositionsAndIdsFormTheHostContract)
{
    // The id ranges below add up to this count: 40 for 0 to 39, 6 for 43 to 48 and 77 for 100 to
    // 176. A wrong count ends the test before the loop indexes the rows by position.
    ASSERT_EQ(list.count(), 123u);
    std::set<uint32_t> expectedIds;
    for (uint32_t id = 0; id <= 39; ++id)
        expectedIds.insert(id);
    for (uint32_t id = 43; id <= 48; ++id)
        expectedIds.insert(id);
    for (uint32_t id = 100; id <= 176; ++id)
        expectedIds.insert(id);

    // Collected from the list, then compared as a whole with the expected set, which reveals both
    // missing and extra ids. A set drops repeats silently, so duplicates are caught at the insert.
    std::set<uint32_t> ids;
    for (uint32_t position = 0; position < list.count(); ++position)
    {
        SCOPED_TRACE(at(position).variableName.c_str());
        const CControlSpec& d = at(position);
        EXPECT_EQ(quorControlRows()[position].position, position);
        EXPECT_EQ(d.exchangeIndex, static_cast<int>(position));
        // Positions 0 to 116 are controls and the last six, 117 to 122, are switches.
        EXPECT_EQ(d.kind, position < 117 ? kindControl : kindSwitch);
        EXPECT_TRUE(ids.insert(d.id).second) << "duplicate id " << d.id;

        // Settings every control shares.
        EXPECT_FALSE(d.midiLearn);
        EXPECT_EQ(d.midiStatus, 176u);
        EXPECT_EQ(d.midiController, 3u);
        EXPECT_EQ(d.midiChannel, 0u);
        EXPECT_EQ(d.smoothingTimeMs, 100.0f);
        EXPECT_FALSE(d.logTaper);
    }
    EXPECT_EQ(ids, expectedIds);
}

TEST_F(QuorSynthControlTableTest, RangesDefaultsAndEnumerationsAreUsable)
{
    for (uint32_t position = 0; position < list.count(); ++position)
    {
        SCOPED_TRACE(at(position).variableName.c_str());
        const CControlSpec& d = at(position);
        // Equal limits fail as well, since such a control could not move.
        EXPECT_LT(d.minValue, d.maxValue);
        // Compared in double. The default of m_Dismamount is the double 0.00001 and its minimum
        // the float 0.00001f, which is about 0.00000999999975, so the default lies just above its
        // minimum.
        EXPECT_GE(boundValue(d), d.minValue);
        EXPECT_LE(boundValue(d), d.maxValue);
        if (d.dataType == dataUInt)
        {
            // Every index the host can set has a name, and no name is unreachable.
            EXPECT_EQ(d.minValue, 0.0f);
            // The maximum is the last index, so the list needs one name more: m_uOscWaveform runs
            // from 0 to 9 and has ten names.
            EXPECT_EQ(entryCount(d.enumList.c_str()), static_cast<size_t>(d.maxValue) + 1);
        }
        else
        {
            EXPECT_TRUE(d.enumList.empty());
        }
        if (d.dataType == dataInt || d.dataType == dataUInt)
        {
            // The rule runs one way: whole-number types have precision 0, but a double may have it
            // too, as m_delay_sm does.
            EXPECT_EQ(d.precision, 0u);
        }
    }
}

TEST(QuorSynthControlLookupTest, FindsEveryRowByIdAndNothingElse)
{
    for (const QuorControlRow& row : quorControlRows())
    {
        SCOPED_TRACE(row.variableName);
        const QuorControlRow* found = findQuorControlById(static_cast<int>(row.id));
        ASSERT_NE(found, nullptr);
        // Compares addresses, so the lookup has to return the row inside the table and not a copy
        // of it.
        EXPECT_EQ(found, &row);
    }
    // Here id and position differ, 45 against 117, so a lookup that took the id for a position
    // would fail.
    EXPECT_EQ(findQuorControlById(QuorControlId::m_loadPR)->position, 117u);
    EXPECT_STREQ(findQuorControlById(QuorControlId::m_cents2)->variableName, "m_cents2");

    // 40 and 42 are the ends of the gap between ids 39 and 43, 49 and 99 the ends of the gap
    // between 48 and 100, and 177 follows the last id. The negative numbers and the int limits
    // must find nothing either.
    for (int id : {INT_MIN, -1, 40, 42, 49, 99, 177, 32773, INT_MAX})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(findQuorControlById(id), nullptr);
    }
}

// EXPECT_STREQ tells a null pointer from an empty string, so an unknown list has to give real
// empty text. The known list at the end rules out a function that returns empty text for
// everything.
TEST(QuorSynthControlLookupTest, UnknownEnumerationListIsEmpty)
{
    EXPECT_STREQ(quorEnumListText(QuorEnumList::none), "");
    EXPECT_STREQ(quorEnumListText(static_cast<QuorEnumList>(200)), "");
    EXPECT_STREQ(quorEnumListText(QuorEnumList::noteModes), "normalmode,chordmode");
}

} // namespace
