/*
 * Checks how UIDescription turns XML into lookups for colours, bitmaps, fonts, control tags and
 * view templates, and how it refuses bad input. kSample is the common valid document: the fixture
 * parses it anew for each lookup test, and several standalone tests load it first so that a later
 * failing parse has something to wipe. Other tests build small documents with document() or
 * nestedViews(), or put them on disk through TemporaryFile, and compare lastError() with the
 * expected text. One contract runs through them: a parse replaces whatever was held before, and a
 * failed one leaves the description empty with an error that says where or why.
 */
#include "platform/vstgui/UIDescription.h"

#include "vstgui/FifoProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace VSTGUI;

::testing::AssertionResult hasSubstr(const std::string& text, std::string_view part)
{
    // Returning an AssertionResult instead of a bool makes a failure print both strings. An empty
    // part is found at position 0, so it matches any text.
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text << "\" lacks \"" << part << '"';
}

::testing::AssertionResult startsWith(const std::string& text, std::string_view prefix)
{
    // substr cuts the count to what is there, so a text shorter than the prefix compares unequal
    // instead of throwing, and an empty text is no special case.
    if (std::string_view(text).substr(0, prefix.size()) == prefix)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << '"' << text << "\" does not start with \"" << prefix << '"';
}

// Every element and attribute kind, with things the reader must skip.
constexpr const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="background" path="background.png"/>
    <bitmap name="knob" path="knob@2x.png" scale-factor="2" nine-part-offsets="1, 2, 3, 4"/>
    <bitmap name="a &amp; b" path="a&lt;b&gt;&quot;c&quot;&#x41;.png"><data encoding="base64">AAAA</data></bitmap>
    <image name="not-a-bitmap" path="x.png"/>
  </bitmaps>
  <colors>
    <color name="accent" rgba="#FF800080"/>
    <color name="panel" rgb="#102030" shade="dark"/>
    <color name="red" rgb="#010203"/>
    <color name="both" rgba="#00000000" rgb="#FFFFFF"/>
    <gradient name="not-a-color" rgb="#FFFFFF"/>
  </colors>
  <fonts>
    <font name="label" font-name="DejaVu Sans" size="11.5" bold="true" italic="false"/>
    <font name="title" font-name="Liberation Serif" size="18" italic="true" strike="true"/>
    <font name="plain" font-name="Cantarell"/>
  </fonts>
  <control-tags>
    <control-tag name="Cutoff" tag="12"/>
    <control-tag name="Preset" tag="'prst'"/>
    <control-tag name="Zero" tag="0"/>
  </control-tags>
  <custom>
    <attributes name="UIEditController"><colors><color name="hidden" rgb="#FFFFFF"/></colors></attributes>
  </custom>
  <gradients><gradient name="g"/></gradients>
  <color name="outside-colors" rgb="#FFFFFF"/>
  <template name="Editor" class="CViewContainer" size="600, 400" minSize="300, 200" maxSize="1200, 800" background-color="panel">
    <view class="CTextLabel" origin="10, 10" size="100, 20" title="Cutoff &amp; R&#233;s" font="label"/>
    <view class="CViewContainer" origin="0, 40" size="600, 360">
      <view class="CKnob" origin="5, 5" size="40, 40" control-tag="Cutoff"/>
      <something-else><view class="Hidden"/></something-else>
      <template name="Nested"/>
      <view class="CKickButton" origin="50, 5" size="20, 20" control-tag="Preset">text is ignored</view>
    </view>
  </template>
  <template name="About" size="200, 100"/>
</vstgui-ui-description>
)";

// body starts on line 2.
std::string document(const std::string& body)
{
    return "<vstgui-ui-description>\n" + body + "\n</vstgui-ui-description>\n";
}

// A file in the test's temporary folder, removed at the end of the test.
class TemporaryFile
{
public:
    // The path depends on the name alone, so two objects alive at once need different names, or
    // the second overwrites the first one's file and the first destructor removes it for both.
    TemporaryFile(const std::string& name, const std::string& contents)
        : m_path(std::filesystem::path(::testing::TempDir()) / ("korvane-uidesc-" + name))
    {
        // Binary mode keeps the bytes as given, which matters to the tests that count them. The
        // stream closes when the constructor ends, so the file is complete before a parse opens
        // it.
        std::ofstream out(m_path, std::ios::binary);
        out << contents;
    }
    ~TemporaryFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// The tests built on this only read. GoogleTest makes a new fixture object for each, so each has a
// description of its own.
class UIDescriptionSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies can
        // rely on a loaded sample.
        ASSERT_TRUE(description.parseString(kSample)) << description.lastError();
    }
    UIDescription description;
};

TEST_F(UIDescriptionSampleTest, ReadsEveryResourceKindAndSkipsUnknownElements)
{
    EXPECT_EQ(description.lastError(), "");
    EXPECT_FALSE(description.empty());

    struct BitmapCase
    {
        const char* name;
        const char* path; // null: absent
    };
    // Entities are decoded in names as well as paths: the key is looked up as "a & b", and &#x41;
    // in its path becomes the letter A. An image element inside bitmaps is skipped, and names are
    // case-sensitive, so "Background" finds nothing.
    const BitmapCase bitmaps[] = {
        {"background", "background.png"}, {"knob", "knob@2x.png"}, {"a & b", "a<b>\"c\"A.png"},
        {"not-a-bitmap", nullptr},        {"Background", nullptr},
    };
    for (const BitmapCase& c : bitmaps)
    {
        SCOPED_TRACE(c.name);
        const std::string* path = description.lookupBitmapPath(c.name);
        EXPECT_EQ(path != nullptr, c.path != nullptr);
        // Presence is compared first and the text only when both sides have one, so a wrong result
        // is reported and not dereferenced as null.
        if (path && c.path)
        {
            EXPECT_EQ(*path, c.path);
        }
    }

    struct FontCase
    {
        const char* name;
        bool present;
        UIFontEntry font;
    };
    // The fields are family, size, bold and italic. "plain" gives only its family and gets size 12
    // with both flags off. The strike attribute of "title" is no error and leaves no trace in the
    // entry.
    const FontCase fonts[] = {
        {"label", true, {"DejaVu Sans", 11.5, true, false}},
        {"title", true, {"Liberation Serif", 18.0, false, true}},
        {"plain", true, {"Cantarell", 12.0, false, false}}, // the defaults
        {"Label", false, {}},
    };
    for (const FontCase& c : fonts)
    {
        SCOPED_TRACE(c.name);
        const UIFontEntry* font = description.lookupFont(c.name);
        EXPECT_EQ(font != nullptr, c.present);
        if (font && c.present)
        {
            EXPECT_EQ(*font, c.font);
        }
    }

    // The names come back sorted, not in file order: Editor stands before About in the sample.
    EXPECT_EQ(description.templateNames(), (std::vector<std::string>{"About", "Editor"}))
        << "a template inside a template is no template";
}

TEST_F(UIDescriptionSampleTest, LooksUpColoursByNameThenByNotation)
{
    struct Case
    {
        const char* name;
        bool found;
        CColor colour;
    };
    // Eight digits read as red, green, blue, alpha, so #FF800080 gives 255, 128, 0, 128; six
    // digits mean an alpha of 255. The name is tried first, then the notation or a built-in name,
    // and five digits match none of these.
    const Case cases[] = {
        {"accent", true, {255, 128, 0, 128}},
        {"panel", true, {16, 32, 48, 255}},
        {"red", true, {1, 2, 3, 255}}, // the file's name wins over the built-in one
        {"both", true, {0, 0, 0, 0}},  // rgba wins over rgb
        {"#0A0B0C", true, {10, 11, 12, 255}},
        {"#0a0b0c80", true, {10, 11, 12, 128}},
        {"blue", true, kBlueCColor},
        {"not-a-color", false, {}},    // a gradient, not a colour
        {"hidden", false, {}},         // inside custom
        {"outside-colors", false, {}}, // a color element only counts inside colors
        {"Accent", false, {}},
        {"#0A0B0", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A marker value that none of the cases expects, so that a lookup which fails but still
        // writes to its output is noticed.
        CColor got{9, 9, 9, 9};
        EXPECT_EQ(description.lookupColor(c.name, got), c.found);
        EXPECT_EQ(got, c.found ? c.colour : CColor(9, 9, 9, 9)) << "untouched when not found";
    }
}

TEST_F(UIDescriptionSampleTest, LooksUpControlTagsByNameIntegerTextOrFourCharacterCode)
{
    struct Case
    {
        const char* name;
        int32_t tag;
    };
    // A code in quotes packs its four characters with the first in the highest byte: 'prst' is 70
    // 72 73 74 in hex. Four spaces are valid but a tab is not. Numbers must be plain digits, so
    // "-3" and "12 " fail. -1 means not found, which keeps it distinct from the valid tag 0.
    const Case cases[] = {
        {"Cutoff", 12},
        {"Preset", 0x70727374},
        {"Zero", 0},
        {"42", 42},
        {"0", 0},
        {"2147483647", 2147483647},
        {"'abcd'", 0x61626364},
        {"'    '", 0x20202020},
        {"nosuch", -1},
        {"cutoff", -1},
        {"-3", -1},
        {"12 ", -1},
        {"'abc'", -1},
        {"'abcde'", -1},
        {"abcd", -1},
        {"'ab\tc'", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(description.lookupControlTag(c.name), c.tag);
    }
}

TEST_F(UIDescriptionSampleTest, KeepsTemplatesAsTreesOfViewsInDocumentOrder)
{
    EXPECT_EQ(description.getTemplate("Missing"), nullptr);
    EXPECT_EQ(description.getTemplate("editor"), nullptr);
    // Only templates directly under the root can be fetched; the one nested inside Editor's
    // container is dropped while reading.
    EXPECT_EQ(description.getTemplate("Nested"), nullptr);

    const UINode* editor = description.getTemplate("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->element, "template");
    ASSERT_NE(editor->attributes.getAttributeValue("name"), nullptr);
    EXPECT_EQ(*editor->attributes.getAttributeValue("name"), "Editor");
    // The name is kept with the other attributes and not consumed as the key: name, class, size,
    // minSize, maxSize and background-color make six.
    EXPECT_EQ(editor->attributes.size(), 6u);
    CPoint size, minSize, maxSize;
    EXPECT_TRUE(editor->attributes.getPointAttribute("size", size));
    EXPECT_TRUE(editor->attributes.getPointAttribute("minSize", minSize));
    EXPECT_TRUE(editor->attributes.getPointAttribute("maxSize", maxSize));
    EXPECT_EQ(size, CPoint(600, 400));
    EXPECT_EQ(minSize, CPoint(300, 200));
    EXPECT_EQ(maxSize, CPoint(1200, 800));
    CColor background;
    // The node keeps the raw text "panel". Turning it into a colour is a separate lookup by the
    // caller, which here leads to #102030, or 16, 32, 48.
    EXPECT_TRUE(description.lookupColor(*editor->attributes.getAttributeValue("background-color"),
                                        background));
    EXPECT_EQ(background, CColor(16, 32, 48));

    ASSERT_EQ(editor->children.size(), 2u);
    const UINode& label = editor->children[0];
    EXPECT_EQ(label.element, "view");
    EXPECT_TRUE(label.children.empty());
    ASSERT_NE(label.attributes.getAttributeValue("title"), nullptr);
    // The reference &#233; is the character U+00E9, which takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(*label.attributes.getAttributeValue("title"), "Cutoff & R\xC3\xA9s")
        << "entities and character references decoded, UTF-8 kept";

    const UINode& container = editor->children[1];
    // The container has four child elements in the sample. The unknown element goes together with
    // the view inside it, the nested template goes too, and the knob and the button close up to
    // indexes 0 and 1.
    ASSERT_EQ(container.children.size(), 2u) << "unknown elements and their views are skipped";
    const UINode& knob = container.children[0];
    const UINode& button = container.children[1];
    EXPECT_EQ(*knob.attributes.getAttributeValue("class"), "CKnob");
    EXPECT_EQ(*button.attributes.getAttributeValue("class"), "CKickButton");
    // As with the colour, the attribute holds a tag's name, which the lookup turns into its
    // number: "Cutoff" gives 12.
    EXPECT_EQ(description.lookupControlTag(*knob.attributes.getAttributeValue("control-tag")), 12);
    EXPECT_EQ(description.lookupControlTag(*button.attributes.getAttributeValue("control-tag")),
              0x70727374);
    CRect knobRect;
    CPoint origin, knobSize;
    ASSERT_TRUE(knob.attributes.getPointAttribute("origin", origin));
    ASSERT_TRUE(knob.attributes.getPointAttribute("size", knobSize));
    // Origin and size become edges: 5 plus 40 puts right and bottom at 45.
    EXPECT_EQ(CRect(origin, knobSize), CRect(5, 5, 45, 45));

    const UINode* about = description.getTemplate("About");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->children.empty());
}

TEST(UIDescriptionTest, ReadsEachControlTagForm)
{
    struct Case
    {
        const char* tag;
        bool valid;
        int32_t value;
    };
    // In a file a bad tag fails the whole parse, while a lookup of the same text just returns -1.
    // Refusing "-1" here also means a stored tag can never look like a missing one. 32768 shows
    // that tags go beyond the signed 16-bit range.
    const Case cases[] = {
        {"0", true, 0},
        {"2048", true, 2048},
        {"32768", true, 32768},
        {"'prst'", true, 0x70727374},
        {"'AB12'", true, 0x41423132},
        {"&apos;prst&apos;", true, 0x70727374}, // the quotes written as entities
        {"-1", false, 0},
        {"1.0", false, 0},
        {"'prs'", false, 0},
        {"prst", false, 0},
        {"''", false, 0},
        {"'pr\xC3\xA9'", false, 0}, // four bytes, but not ASCII
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        UIDescription description;
        const std::string xml =
            document(std::string("<control-tags>\n<control-tag name=\"t\" tag=\"") + c.tag +
                     "\"/>\n</control-tags>");
        // The parse has to succeed exactly when the case is valid. The check is fatal because what
        // follows depends on which way it went.
        ASSERT_EQ(description.parseString(xml), c.valid) << description.lastError();
        if (c.valid)
            EXPECT_EQ(description.lookupControlTag("t"), c.value);
        else
            EXPECT_TRUE(hasSubstr(description.lastError(), "line 3, column 1: control-tag \"t\""));
    }
}

TEST(UIDescriptionTest, RejectsBadEntriesNamingTheirLine)
{
    struct Case
    {
        const char* section; // null: the entry stands directly in the root
        const char* entry;
        const char* message;
    };
    // An empty name or path counts as missing, with the same message. "nan" has a row of its own
    // because number parsers commonly accept the word, and a NaN compares false with everything,
    // so a plain test for zero or less would let it through. Flags take the words true and false,
    // not yes or 1.
    const Case cases[] = {
        {"colors", "<color rgb=\"#FFFFFF\"/>", "color without a name"},
        {"colors", "<color name=\"\" rgb=\"#FFFFFF\"/>", "color without a name"},
        {"colors", "<color name=\"c\"/>", "color \"c\" without rgba or rgb"},
        {"colors", "<color name=\"c\" rgba=\"#12\"/>", "color \"c\": rgba \"#12\" is not a colour"},
        {"colors", "<color name=\"c\" rgb=\"white-ish\"/>",
         "color \"c\": rgb \"white-ish\" is not a colour"},
        {"bitmaps", "<bitmap path=\"a.png\"/>", "bitmap without a name"},
        {"bitmaps", "<bitmap name=\"b\"/>", "bitmap \"b\" without a path"},
        {"bitmaps", "<bitmap name=\"b\" path=\"\"/>", "bitmap \"b\" without a path"},
        {"fonts", "<font name=\"f\" size=\"12\"/>", "font \"f\" without a font-name"},
        {"fonts", "<font name=\"f\" font-name=\"Sans\" size=\"big\"/>",
         "font \"f\": size \"big\" is not a positive number"},
        {"fonts", "<font name=\"f\" font-name=\"Sans\" size=\"0\"/>",
         "font \"f\": size \"0\" is not a positive number"},
        {"fonts", "<font name=\"f\" font-name=\"Sans\" size=\"nan\"/>",
         "font \"f\": size \"nan\" is not a positive number"},
        {"fonts", "<font name=\"f\" font-name=\"Sans\" bold=\"yes\"/>",
         "font \"f\": bold \"yes\" is neither true nor false"},
        {"fonts", "<font name=\"f\" font-name=\"Sans\" italic=\"1\"/>",
         "font \"f\": italic \"1\" is neither true nor false"},
        {"control-tags", "<control-tag tag=\"1\"/>", "control-tag without a name"},
        {"control-tags", "<control-tag name=\"t\"/>", "control-tag \"t\" without a tag"},
        {nullptr, "<template size=\"10, 10\"/>", "template without a name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const std::string body =
            c.section ? std::string("<") + c.section + ">\n" + c.entry + "\n</" + c.section + ">"
                      : std::string("<!-- line 2 -->\n") + c.entry;
        UIDescription description;
        EXPECT_FALSE(description.parseString(document(body)));
        EXPECT_EQ(description.lastError(), std::string("line 3, column 1: ") + c.message);
        // Each case has a single bad entry, and that is enough to refuse the document as a whole.
        EXPECT_TRUE(description.empty());
    }
}

TEST(UIDescriptionTest, ReportsMalformedXmlWithLineAndColumn)
{
    struct Case
    {
        const char* xml;
        const char* where;
    };
    const Case cases[] = {
        {"", "line 1, column 1: "},
        {"   \n  ", "line 2, column 3: "},
        {"not xml at all", "line 1, column 1: "},
        {"<vstgui-ui-description>\n<colors>\n</fonts>\n</vstgui-ui-description>",
         "line 3, column 3: "},
        {"<vstgui-ui-description>\n<template name=\"a\">\n", "line 3, column 1: "},
        {"<vstgui-ui-description>\n<view a=\"1\" a=\"2\"/>\n</vstgui-ui-description>",
         "line 2, column 13: "},
        {"<vstgui-ui-description>\n<view title=\"&nbsp;\"/>\n</vstgui-ui-description>",
         "line 2, column 1: "},
        {"<vstgui-ui-description/>\n<vstgui-ui-description/>", "line 2, column 1: "},
        {"<vstgui-ui-description>\n\n  <colors name=\"x>\n</vstgui-ui-description>",
         "line 4, column 1: "}, // where the unclosed value turns invalid
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        UIDescription description;
        EXPECT_FALSE(description.parseString(c.xml));
        EXPECT_TRUE(startsWith(description.lastError(), c.where));
        const std::string& error = description.lastError();
        // The first ": " ends the position, so the text must go on at least one character beyond
        // it.
        EXPECT_GT(error.size(), error.find(": ") + 2) << "Expat's reason follows the position";
        EXPECT_TRUE(description.empty());
    }
}

TEST(UIDescriptionTest, ReportsEmbeddedNullBytesAsMalformed)
{
    // The explicit length is needed because a string built from the bare literal would stop at the
    // null byte. It adds up as 23 characters of opening tag, the null and 24 of closing tag, 48 in
    // all, which puts the null at column 24.
    const std::string xml("<vstgui-ui-description>\0</vstgui-ui-description>", 48);
    UIDescription description;
    EXPECT_FALSE(description.parseString(xml));
    EXPECT_TRUE(startsWith(description.lastError(), "line 1, column 24: "));
}

TEST(UIDescriptionTest, RefusesAnotherRootElement)
{
    struct Case
    {
        const char* xml;
        const char* root;
    };
    // All four are well-formed, so only the root's name can refuse them. It is compared whole and
    // as written: one extra letter fails, and so does a namespace prefix, even a declared one.
    const Case cases[] = {
        {"<html><body/></html>", "html"},
        {"<?xml version=\"1.0\"?>\n<vstgui-ui-descriptions/>", "vstgui-ui-descriptions"},
        {"<template name=\"Editor\"/>", "template"},
        {"<ui:vstgui-ui-description xmlns:ui=\"urn:x\"/>", "ui:vstgui-ui-description"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        UIDescription description;
        EXPECT_FALSE(description.parseString(c.xml));
        // This error carries no line and column, unlike those for malformed XML or bad entries.
        EXPECT_EQ(description.lastError(), std::string("not a UI description: root element \"") +
                                               c.root + "\", expected \"vstgui-ui-description\"");
    }
}

TEST(UIDescriptionTest, AcceptsAnEmptyDescriptionWithOrWithoutVersion)
{
    for (const char* xml :
         {"<vstgui-ui-description/>", "<vstgui-ui-description version=\"1\"/>",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- nothing yet -->\n"
          "<vstgui-ui-description version=\"99\" extra=\"x\"></vstgui-ui-description>"})
    {
        SCOPED_TRACE(xml);
        UIDescription description;
        EXPECT_TRUE(description.parseString(xml)) << description.lastError();
        // empty() is also true after a successful parse of a document without content, so only the
        // result of the parse tells success from failure. The version's value is not checked
        // either: 99 passes.
        EXPECT_TRUE(description.empty());
        EXPECT_TRUE(description.templateNames().empty());
    }
}

TEST(UIDescriptionTest, ReadsAFileAndNamesItInItsErrors)
{
    const TemporaryFile good("good.uidesc", kSample);
    UIDescription description;
    ASSERT_TRUE(description.parseFile(good.path())) << description.lastError();
    EXPECT_NE(description.getTemplate("Editor"), nullptr);
    EXPECT_EQ(description.lookupControlTag("Preset"), 0x70727374);

    const TemporaryFile bad("bad.uidesc",
                            "<vstgui-ui-description>\n<colors>\n</vstgui-ui-description>");
    EXPECT_FALSE(description.parseFile(bad.path()));
    EXPECT_TRUE(startsWith(description.lastError(), bad.path() + ": line 3, column 3: "));
    EXPECT_TRUE(description.empty());

    const TemporaryFile wrongRoot("root.uidesc", "<svg/>");
    EXPECT_FALSE(description.parseFile(wrongRoot.path()));
    EXPECT_EQ(
        description.lastError(),
        wrongRoot.path() +
            ": not a UI description: root element \"svg\", expected \"vstgui-ui-description\"");
}

TEST(UIDescriptionTest, ReportsAMissingOrUnreadableFile)
{
    const std::string missing =
        (std::filesystem::path(::testing::TempDir()) / "korvane-uidesc-no-such-file.uidesc")
            .string();
    UIDescription description;
    // Loaded first so that the check for emptiness below has something to lose. The file cannot
    // even be opened here, so the clearing must not depend on parsing having begun.
    ASSERT_TRUE(description.parseString(kSample));
    EXPECT_FALSE(description.parseFile(missing));
    EXPECT_EQ(description.lastError(),
              "cannot open file \"" + missing + "\": No such file or directory");
    EXPECT_TRUE(description.empty()) << "a failed parse leaves nothing of the earlier one";

    // A directory exists, so the complaint is about reading and not about opening. Only the start
    // is compared, as the rest of the message is not fixed here.
    EXPECT_FALSE(description.parseFile(::testing::TempDir()));
    EXPECT_TRUE(startsWith(description.lastError(), "cannot read file \""));

    EXPECT_FALSE(description.parseFile(""));
    EXPECT_TRUE(startsWith(description.lastError(), "cannot open file \"\""));
}

TEST(UIDescriptionTest, RefusesAnythingButARegularFileWithoutBlocking)
{
    // A FIFO in the description's place hangs an open or a read for good: the host's UI
    // thread with it.
    const korvane::test::TemporaryFifo fifo("korvane-uidesc-fifo.uidesc");
    const std::string link =
        (std::filesystem::path(::testing::TempDir()) / "korvane-uidesc-link.uidesc").string();
    // create_symlink throws if the name is already taken, as after a run that was cut short.
    // remove deletes the link itself and does not follow it.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(fifo.path(), link);
    struct Case
    {
        const char* name;
        std::string path;
    };
    // The link shows that the check looks at what the path leads to, not at the link. /dev/zero
    // opens and reads without waiting but never ends, so a reader that only guarded against
    // blocking opens would still be caught.
    const Case cases[] = {
        {"FIFO", fifo.path()},
        {"link to a FIFO", link},
        {"device", "/dev/zero"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIDescription description;
        ASSERT_TRUE(description.parseString(kSample));
        // Starts as true so that only a parse that came back with a refusal can satisfy the check
        // below.
        bool parsed = true;
        EXPECT_TRUE(fifo.returnsPromptly([&] { parsed = description.parseFile(c.path); }))
            << "blocked";
        EXPECT_FALSE(parsed);
        // The message names the path as it was passed in, so for the link it shows the link and
        // not its target.
        EXPECT_EQ(description.lastError(),
                  "cannot read file \"" + c.path + "\": not a regular file");
        EXPECT_TRUE(description.empty());
    }
    // Unlike the FIFO, the link has no object that removes it, so it is deleted by hand.
    std::filesystem::remove(link);
}

TEST(UIDescriptionTest, AFailedParseLeavesNothingBehind)
{
    UIDescription description;
    ASSERT_TRUE(description.parseString(kSample));
    // Everything up to the error is well-formed and read, then the last line breaks.
    std::string broken = kSample;
    // rfind picks the closing root tag at the very end, and everything from there on is replaced.
    // All of the sample's entries have therefore been read by the time the mismatch appears, which
    // makes this the hardest case for leaving nothing behind.
    broken.replace(broken.rfind("</vstgui-ui-description>"), std::string::npos, "</oops>");
    EXPECT_FALSE(description.parseString(broken));
    EXPECT_TRUE(hasSubstr(description.lastError(), "mismatched tag"));

    CColor colour{1, 1, 1, 1};
    EXPECT_TRUE(description.empty());
    EXPECT_TRUE(description.templateNames().empty());
    EXPECT_EQ(description.getTemplate("Editor"), nullptr);
    // Each kind of lookup is tried, since a store that was not cleared would show only in its own
    // lookup.
    EXPECT_FALSE(description.lookupColor("accent", colour));
    EXPECT_EQ(description.lookupControlTag("Cutoff"), -1);
    EXPECT_EQ(description.lookupBitmapPath("knob"), nullptr);
    EXPECT_EQ(description.lookupFont("label"), nullptr);
    // Notations still work without any description.
    EXPECT_TRUE(description.lookupColor("#FFFFFF", colour));
    EXPECT_EQ(description.lookupControlTag("7"), 7);

    ASSERT_TRUE(description.parseString(kSample));
    EXPECT_EQ(description.lastError(), "") << "success clears the error";
    description.clear();
    EXPECT_TRUE(description.empty());
}

TEST(UIDescriptionTest, ASecondParseReplacesTheFirstInsteadOfMerging)
{
    UIDescription description;
    ASSERT_TRUE(description.parseString(kSample));
    // The second document defines a single colour and no templates, so anything else still found
    // would come from the first.
    ASSERT_TRUE(description.parseString(
        document("<colors><color name=\"only\" rgb=\"#000000\"/></colors>")));
    CColor colour;
    EXPECT_TRUE(description.lookupColor("only", colour));
    EXPECT_FALSE(description.lookupColor("accent", colour));
    EXPECT_TRUE(description.templateNames().empty());
}

TEST(UIDescriptionTest, TheLastDefinitionOfANameWins)
{
    // Repeats cover entries within one section, entries in two sections of the same kind, and
    // whole templates. The tag passes through a number, a character code and a number again, so
    // the form of a definition must not affect which one wins.
    const std::string xml = document(R"(<colors>
  <color name="c" rgb="#010101"/>
  <color name="c" rgb="#020202"/>
</colors>
<bitmaps><bitmap name="b" path="one.png"/></bitmaps>
<bitmaps><bitmap name="b" path="two.png"/></bitmaps>
<fonts>
  <font name="f" font-name="One" size="10"/>
  <font name="f" font-name="Two"/>
</fonts>
<control-tags>
  <control-tag name="t" tag="1"/>
  <control-tag name="t" tag="'two.'"/>
  <control-tag name="t" tag="2"/>
</control-tags>
<template name="T" size="1, 1"><view class="first"/></template>
<template name="T" size="2, 2"/>)");
    UIDescription description;
    ASSERT_TRUE(description.parseString(xml)) << description.lastError();
    CColor colour;
    ASSERT_TRUE(description.lookupColor("c", colour));
    EXPECT_EQ(colour, CColor(2, 2, 2));
    ASSERT_NE(description.lookupBitmapPath("b"), nullptr);
    EXPECT_EQ(*description.lookupBitmapPath("b"), "two.png");
    ASSERT_NE(description.lookupFont("f"), nullptr);
    // The second font gives no size, so it must read 12, the default, and not the 10 of the
    // definition it replaces.
    EXPECT_EQ(*description.lookupFont("f"), (UIFontEntry{"Two", 12.0, false, false}))
        << "the whole entry is replaced, not merged";
    EXPECT_EQ(description.lookupControlTag("t"), 2);
    const UINode* node = description.getTemplate("T");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(*node->attributes.getAttributeValue("size"), "2, 2");
    // The first T had a child view. An empty list shows that the later template replaced its tree
    // as well as its attributes.
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(description.templateNames(), std::vector<std::string>{"T"});
}

// root, template, then views: levels 1, 2, 3...
std::string nestedViews(int views)
{
    std::string xml = "<vstgui-ui-description><template name=\"Deep\">";
    for (int k = 0; k < views; ++k)
        xml += "<view depth=\"" + std::to_string(k) + "\">";
    for (int k = 0; k < views; ++k)
        xml += "</view>";
    return xml + "</template></vstgui-ui-description>";
}

TEST(UIDescriptionTest, AcceptsNestingUpToTheDepthLimit)
{
    // Two levels go to the root and the template. With a limit of 256 that leaves 254 views, the
    // innermost at level 256 with depth 253.
    const int views = UIDescription::kMaxNestingDepth - 2;
    UIDescription description;
    ASSERT_TRUE(description.parseString(nestedViews(views))) << description.lastError();
    const UINode* node = description.getTemplate("Deep");
    int depth = 0;
    // Follows the only child down one level at a time, so the count ends as the number of views
    // kept and node as the innermost one. Stopping early would mean that deep views were silently
    // dropped.
    while (node && !node->children.empty())
    {
        ASSERT_EQ(node->children.size(), 1u);
        node = &node->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, views);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(*node->attributes.getAttributeValue("depth"), std::to_string(views - 1));
}

TEST(UIDescriptionTest, RefusesNestingBeyondTheDepthLimit)
{
    UIDescription description;
    // One view more than the test above: 255 views put the innermost at level 257, the first that
    // is too deep.
    EXPECT_FALSE(description.parseString(nestedViews(UIDescription::kMaxNestingDepth - 1)));
    EXPECT_TRUE(hasSubstr(description.lastError(), "elements nested deeper than 256 levels"));
    EXPECT_TRUE(startsWith(description.lastError(), "line 1, column "));
    EXPECT_TRUE(description.empty());

    // Skipped subtrees count as well, and a very deep input stops at the limit.
    std::string deep = "<vstgui-ui-description><custom>";
    // None of these is ever closed. The error must still be about depth and not about a missing
    // closing tag, which shows that parsing stopped at the limit: custom is level 2, so the 255th
    // of them is already too deep.
    for (int k = 0; k < 100000; ++k)
        deep += "<a>";
    EXPECT_FALSE(description.parseString(deep));
    EXPECT_TRUE(hasSubstr(description.lastError(), "nested deeper"));
}

TEST(UIDescriptionTest, ReadsLargeInputAndRefusesInputOverTheLimit)
{
    std::string xml = "<vstgui-ui-description><colors>\n";
    // Odd numbers are white and even ones black, so the last entry, c19999, must be white. Finding
    // it shows that the list was read to its end.
    for (int k = 0; k < 20000; ++k)
        xml += "<color name=\"c" + std::to_string(k) + "\" rgb=\"#" +
               (k % 2 ? std::string("FFFFFF") : std::string("000000")) + "\"/>\n";
    // One MiB in a single attribute value, compared in full below, so it must arrive neither cut
    // nor split.
    const std::string longTitle(1 << 20, 'x');
    xml += "</colors><template name=\"T\"><view title=\"" + longTitle +
           "\"/></template></vstgui-ui-description>";
    UIDescription description;
    ASSERT_TRUE(description.parseString(xml)) << description.lastError();
    CColor colour;
    ASSERT_TRUE(description.lookupColor("c19999", colour));
    EXPECT_EQ(colour, kWhiteCColor);
    // at throws if the view is missing, where plain indexing into an empty list would be
    // undefined.
    EXPECT_EQ(*description.getTemplate("T")->children.at(0).attributes.getAttributeValue("title"),
              longTitle);

    // Within a root element, so only the size can be wrong.
    std::string huge = "<vstgui-ui-description>";
    // resize fills up with spaces to one byte over the limit. The root is still open, so a parser
    // that got to run would complain about that; getting the size message instead shows that the
    // length is checked first.
    huge.resize(UIDescription::kMaxInputBytes + 1, ' ');
    EXPECT_FALSE(description.parseString(huge));
    EXPECT_EQ(description.lastError(), "input larger than 16 MiB");
    EXPECT_TRUE(description.empty());

    const TemporaryFile hugeFile("huge.uidesc", huge);
    EXPECT_FALSE(description.parseFile(hugeFile.path()));
    // The same excess in a file is worded differently from the string's error and names the file.
    EXPECT_EQ(description.lastError(), "file \"" + hugeFile.path() + "\" is larger than 16 MiB");

    // Cuts the padding back and then closes the root with 24 characters, which ends 6 bytes under
    // the limit. The document is well-formed again, so it shows that input just below the limit is
    // accepted.
    huge.resize(UIDescription::kMaxInputBytes - 30);
    huge += "</vstgui-ui-description>";
    const TemporaryFile justFits("fits.uidesc", huge);
    EXPECT_TRUE(description.parseFile(justFits.path())) << description.lastError();
}

TEST(UIDescriptionTest, RefusesDocumentTypeDeclarations)
{
    // A billion laughs: entity expansion never starts, as no DTD is accepted.
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE vstgui-ui-description [
  <!ENTITY a "aaaaaaaaaa">
  <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
]>
<vstgui-ui-description><template name="T" title="&c;"/></vstgui-ui-description>)";
    UIDescription description;
    EXPECT_FALSE(description.parseString(xml));
    EXPECT_TRUE(startsWith(description.lastError(), "line 2, column "));
    EXPECT_TRUE(hasSubstr(description.lastError(), ": document type declarations are not allowed"));
}

TEST(UIDescriptionTest, ConvertsDeclaredEncodingsToUtf8)
{
    // In ISO-8859-1 the accented letter is the single byte E9, which is not valid UTF-8 in this
    // place, so ignoring the declaration would fail the parse. The escape ends before "s", as that
    // is no hex digit.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                            "<vstgui-ui-description><template name=\"R\xE9sonance\"/>"
                            "</vstgui-ui-description>";
    UIDescription description;
    ASSERT_TRUE(description.parseString(xml)) << description.lastError();
    // Names are held in UTF-8 whatever the file's encoding, so the one byte becomes C3 A9 and
    // callers look templates up with UTF-8 text.
    EXPECT_EQ(description.templateNames(), std::vector<std::string>{"R\xC3\xA9sonance"});
}

} // namespace
