/*
 * Checks the list of control descriptors: append stores a copy at the end, getAt reaches it by
 * position, and removeById unlinks the first entry with that id. Duplicate ids are allowed, and a
 * position past the end yields a null pointer. The last test pins the values a fresh CControlSpec
 * starts with.
 */
#include "frame/CControlSpecList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

CControlSpec spec(uint32_t id)
{
    CControlSpec d;
    d.id = id;
    return d;
}

// Walks the list by position and dereferences without a null check, so it relies on getAt giving
// an entry for each index below count.
std::vector<uint32_t> ids(const CControlSpecList& list)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < list.count(); ++i)
        out.push_back(list.getAt(i)->id);
    return out;
}

TEST(CControlSpecListTest, KeepsOrderAndRemovesById)
{
    CControlSpecList list;
    EXPECT_EQ(list.getAt(0), nullptr);
    list.removeById(1); // empty list: nothing to do
    for (uint32_t id : {5u, 6u, 7u, 6u})
        list.append(spec(id));
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{5, 6, 7, 6}));
    EXPECT_EQ(list.getAt(4), nullptr);

    list.removeById(6); // only the first match
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{5, 7, 6}));
    list.removeById(6); // the tail
    // Appending right after the tail was removed shows that the new entry follows 7, the entry
    // that has become the last one.
    list.append(spec(9));
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{5, 7, 9}));
    list.removeById(5); // the head
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{7, 9}));
    list.removeAll();
    EXPECT_EQ(list.count(), 0u);
    list.append(spec(1));
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{1}));
}

TEST(CControlSpecListTest, AppendOwnsACopyOfTheTexts)
{
    CControlSpecList list;
    {
        // The inner scope destroys d before the texts are read, so the reads below depend on what
        // the list itself holds.
        CControlSpec d;
        d.displayName = "Filter Fc";
        d.units = "Hz";
        d.enumList = "LPF1,HPF1";
        list.append(d);
    } // the original is gone
    EXPECT_STREQ(list.getAt(0)->displayName.c_str(), "Filter Fc");
    EXPECT_STREQ(list.getAt(0)->units.c_str(), "Hz");
    EXPECT_STREQ(list.getAt(0)->enumList.c_str(), "LPF1,HPF1");
}

TEST(CControlSpecListTest, TextsAreCutAt1023Characters)
{
    const struct
    {
        // The lengths sit on both sides of the limit: 1023 is kept whole, 1024 loses one
        // character, and 5000 is far beyond it.
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {1022, 1022}, {1023, 1023}, {1024, 1023}, {5000, 1023}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        CControlSpec d;
        d.displayName = text.c_str();
        d.extraText = text.c_str();
        CControlSpecList list;
        list.append(d);
        EXPECT_EQ(list.getAt(0)->displayName.size(), c.kept);
        EXPECT_EQ(list.getAt(0)->extraText.size(), c.kept);
        // Comparing through c_str also shows that the shortened text still ends in a terminator
        // and is an unaltered prefix.
        EXPECT_EQ(std::string(list.getAt(0)->displayName.c_str()), text.substr(0, c.kept));
    }
}

TEST(CControlSpecTest, DefaultsOfANewDescriptor)
{
    const CControlSpec d;
    EXPECT_EQ(d.kind, 100u);
    EXPECT_EQ(d.dataType, 4u);
    EXPECT_EQ(d.detectorMode, 2u);
    EXPECT_EQ(d.smoothingTimeMs, 100.0f);
    EXPECT_FALSE(d.smoothingEnabled);
    EXPECT_EQ(d.meterAttackMs, 10.0f);
    EXPECT_EQ(d.meterReleaseMs, 500.0f);
    EXPECT_EQ(d.midiStatus, 0xB0u);
    EXPECT_EQ(d.midiController, 3u);
    EXPECT_EQ(d.exchangeIndex, -1);
    EXPECT_TRUE(d.displayName.empty());
}

} // namespace
