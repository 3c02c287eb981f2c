/*
 * Checks a set of named text attributes and the readers that turn their text into numbers,
 * booleans, points and rectangles. The first test covers storing, replacing, removing and
 * iterating; the others feed tables of texts to one reader each. Their common rule is that a
 * reader returns true and writes the value, or returns false and leaves the caller's variable as
 * it was. To prove the second half, variables start with a known value that is compared
 * afterwards.
 */
#include "platform/vstgui/UIAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace VSTGUI;

// Builds a new set holding just "v", so no row of a table can be affected by the row before it.
UIAttributes withValue(const char* text)
{
    UIAttributes attributes;
    attributes.setAttribute("v", text);
    return attributes;
}

TEST(UIAttributesTest, SetsReplacesRemovesAndIteratesInNameOrder)
{
    UIAttributes a;
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(a.hasAttribute("size"));
    // An absent name gives a null pointer, which sets it apart from an attribute whose text is
    // empty.
    EXPECT_EQ(a.getAttributeValue("size"), nullptr);

    a.setAttribute("size", "10, 20");
    a.setAttribute("class", "CViewContainer");
    a.setAttribute("origin", "0, 0");
    a.setAttribute("size", "30, 40");
    // Four calls but three entries, since "size" was set twice.
    ASSERT_EQ(a.size(), 3u);
    // Has to be an assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(a.getAttributeValue("size"), nullptr);
    EXPECT_EQ(*a.getAttributeValue("size"), "30, 40") << "setting again replaces";
    EXPECT_TRUE(a.hasAttribute("class"));
    EXPECT_FALSE(a.hasAttribute("Class")) << "names are case-sensitive";

    // The names went in as size, class, origin; coming out alphabetically shows that iteration
    // does not follow insertion.
    std::vector<std::pair<std::string, std::string>> seen(a.begin(), a.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"class", "CViewContainer"}, {"origin", "0, 0"}, {"size", "30, 40"}};
    EXPECT_EQ(seen, expected);

    EXPECT_TRUE(a.removeAttribute("origin"));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(a.removeAttribute("origin"));
    EXPECT_FALSE(a.hasAttribute("origin"));
    EXPECT_EQ(a.size(), 2u);

    a.setAttribute("empty", "");
    EXPECT_TRUE(a.hasAttribute("empty")) << "an empty value is still a value";
}

TEST(UIAttributesTest, ReadsIntegersStrictly)
{
    struct Case
    {
        const char* text;
        bool valid;
        int32_t value;
    };
    // The rows go up to both ends of the 32-bit range and one step beyond, where reading must fail
    // and not wrap round. The lowest value is written as a subtraction because 2147483648 does not
    // fit an int literal. Spaces, a plus sign, and anything left over after the digits are
    // refused, while leading zeros are still decimal: "007" is 7.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"-", false, 0},
        {"five", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No row has this value, so a write on failure cannot go unnoticed.
        int32_t got = 12345;
        EXPECT_EQ(withValue(c.text).getIntegerAttribute("v", got), c.valid);
        EXPECT_EQ(got, c.valid ? c.value : 12345) << "untouched on failure";
    }
}

TEST(UIAttributesTest, ReadsFiniteDecimalNumbersStrictly)
{
    struct Case
    {
        const char* text;
        bool valid;
        double value;
    };
    // A digit is needed on just one side of the point, so ".5" and "5." both count. "1e400" is
    // beyond the largest double and fails instead of becoming infinity; written infinities, NaN
    // and hexadecimal are refused too.
    const Case cases[] = {
        {"0", true, 0.0},    {"1.5", true, 1.5},    {"-0.25", true, -0.25},  {".5", true, 0.5},
        {"5.", true, 5.0},   {"1e3", true, 1000.0}, {"2.5E-1", true, 0.25},  {"", false, 0},
        {" 1", false, 0},    {"1 ", false, 0},      {"+1", false, 0},        {"1,5", false, 0},
        {"1.5.2", false, 0}, {"1.5px", false, 0},   {"0x1p3", false, 0},     {"nan", false, 0},
        {"NaN", false, 0},   {"inf", false, 0},     {"-infinity", false, 0}, {"1e400", false, 0},
        {"e5", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double got = -99.0;
        EXPECT_EQ(withValue(c.text).getDoubleAttribute("v", got), c.valid);
        EXPECT_EQ(got, c.valid ? c.value : -99.0) << "untouched on failure";
    }
}

TEST(UIAttributesTest, ReadsOnlyTrueAndFalseAsBooleans)
{
    struct Case
    {
        const char* text;
        bool valid;
        bool value;
    };
    const Case cases[] = {
        {"true", true, true},    {"false", true, false},  {"True", false, false},
        {"FALSE", false, false}, {"1", false, false},     {"yes", false, false},
        {"", false, false},      {"true ", false, false}, {" false", false, false},
    };
    // With two possible values a single start could hide a mistake: if "1" failed but still stored
    // true, a variable that began as true would look untouched. Running every row from both starts
    // reveals it.
    for (const bool initial : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string("\"") + c.text + "\", initially " +
                         (initial ? "true" : "false"));
            bool got = initial;
            EXPECT_EQ(withValue(c.text).getBooleanAttribute("v", got), c.valid);
            EXPECT_EQ(got, c.valid ? c.value : initial) << "untouched on failure";
        }
}

TEST(UIAttributesTest, ReadsPointsAsTwoNumbersSeparatedByACommaStrictly)
{
    struct Case
    {
        const char* text;
        bool valid;
        CPoint value;
    };
    // Spaces and tabs around either number are allowed here, although the number reader alone
    // refuses " 1". So " -1.5 ,\t2e1 " gives (-1.5, 20). There must be exactly two parts, both
    // finite numbers, with a comma between them.
    const Case cases[] = {
        {"10, 20", true, {10, 20}}, {"10,20", true, {10, 20}}, {" -1.5 ,\t2e1 ", true, {-1.5, 20}},
        {"0, 0", true, {0, 0}},     {"10", false, {}},         {"10 20", false, {}},
        {"10, 20, 30", false, {}},  {"10,", false, {}},        {",20", false, {}},
        {"10,,20", false, {}},      {"", false, {}},           {",", false, {}},
        {"a, b", false, {}},        {"10, 20x", false, {}},    {"nan, 1", false, {}},
        {"1, inf", false, {}},      {"10;20", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Both coordinates differ from every expected point, so a half-read text such as "10, 20x"
        // must not leave 10 in the first one.
        CPoint got(-7, -8);
        EXPECT_EQ(withValue(c.text).getPointAttribute("v", got), c.valid);
        EXPECT_EQ(got, c.valid ? c.value : CPoint(-7, -8)) << "untouched on failure";
    }
}

TEST(UIAttributesTest, ReadsRectanglesAsFourEdgesStrictly)
{
    struct Case
    {
        const char* text;
        bool valid;
        CRect value;
    };
    // The order is left, top, right, bottom. A trailing comma counts as the start of a fifth part
    // and fails, as does an empty part in the middle, and "1e999" fails because it overflows a
    // double.
    const Case cases[] = {
        {"0, 0, 100, 50", true, {0, 0, 100, 50}},
        {"1.5,2.5,3.5,4.5", true, {1.5, 2.5, 3.5, 4.5}},
        {"10, 10, 0, 0", true, {10, 10, 0, 0}}, // taken as written, not normalized
        {"-5, -5, 5, 5", true, {-5, -5, 5, 5}},
        {"0, 0, 100", false, {}},
        {"0, 0, 100, 50, 1", false, {}},
        {"0, 0, 100, 50,", false, {}},
        {"0, 0, , 50", false, {}},
        {"0 0 100 50", false, {}},
        {"0, 0, 100, fifty", false, {}},
        {"0, 0, 1e999, 50", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Four different numbers, so that a write to any single edge before the failure would be
        // seen.
        CRect got(1, 2, 3, 4);
        EXPECT_EQ(withValue(c.text).getRectAttribute("v", got), c.valid);
        EXPECT_EQ(got, c.valid ? c.value : CRect(1, 2, 3, 4)) << "untouched on failure";
    }
}

TEST(UIAttributesTest, TypedReadersFailForAnAbsentAttribute)
{
    // The set holds "v" while the readers ask for "w". Its text "1" is a valid number, so a number
    // reader that ignored the name would wrongly succeed.
    const UIAttributes a = withValue("1");
    int32_t i = 3;
    double d = 3.0;
    bool b = true;
    CPoint p(3, 3);
    CRect r(3, 3, 3, 3);
    EXPECT_FALSE(a.getIntegerAttribute("w", i));
    EXPECT_FALSE(a.getDoubleAttribute("w", d));
    EXPECT_FALSE(a.getBooleanAttribute("w", b));
    EXPECT_FALSE(a.getPointAttribute("w", p));
    EXPECT_FALSE(a.getRectAttribute("w", r));
    // As with unreadable text, the variables must keep the values they began with, so callers can
    // put a default in first.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 3.0);
    EXPECT_TRUE(b);
    EXPECT_EQ(p, CPoint(3, 3));
    EXPECT_EQ(r, CRect(3, 3, 3, 3));
}

} // namespace
