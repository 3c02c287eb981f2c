// Walks "Marlix.uidesc" as the editor reads it, against the real processor's parameters and the
// images korvane-art draws: what would leave a control unreachable, a picture missing or the
// synth's preset-name field covered shows up here rather than on a user's screen.

#include "frame/CControlSpec.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/UIDescription.h"
#include "vst3/ProcessorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef KORVANE_ART_DIR
#error "KORVANE_ART_DIR must name the folder korvane-art draws into"
#endif

namespace
{
using namespace VSTGUI;
using korvane::test::ProcessorHost;

constexpr const char* kTemplate = "Editor";
// Where the synth puts its preset-name field itself, in frame coordinates.
constexpr CRect kPresetNameRect(750, 184, 920, 210);
constexpr const char* kPresetNameView = "TextEdit2";
constexpr const char* kVectorController = "VectorJoystick";
constexpr std::array<std::string_view, 3> kBitmapAttributes = {"bitmap", "off-bitmap",
                                                               "handle-bitmap"};

// One view of the template with its rectangle in frame coordinates.
struct PlacedView
{
    const UINode* node;
    const UINode* parent;
    CRect rect;
};

std::string attributeOf(const UINode& node, std::string_view name)
{
    const std::string* value = node.attributes.getAttributeValue(name);
    return value ? *value : std::string();
}

CRect rectOf(const UINode& node, const CPoint& parentOrigin)
{
    CPoint origin, size;
    node.attributes.getPointAttribute("origin", origin);
    node.attributes.getPointAttribute("size", size);
    return CRect(parentOrigin.x + origin.x, parentOrigin.y + origin.y,
                 parentOrigin.x + origin.x + size.x, parentOrigin.y + origin.y + size.y);
}

void collectViews(const UINode& node, const CPoint& origin, std::vector<PlacedView>& out)
{
    for (const UINode& child : node.children)
    {
        const CRect rect = rectOf(child, origin);
        out.push_back({&child, &node, rect});
        collectViews(child, rect.getTopLeft(), out);
    }
}

// Width and height from a PNG's header; 0, 0 when the file is missing or no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 24> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size()) || header[1] != 'P' ||
        header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    auto bigEndian = [&](size_t at)
    {
        return static_cast<uint32_t>(header[at]) << 24 |
               static_cast<uint32_t>(header[at + 1]) << 16 |
               static_cast<uint32_t>(header[at + 2]) << 8 | header[at + 3];
    };
    return {bigEndian(16), bigEndian(20)};
}

std::string twiceScalePath(const std::string& path)
{
    const size_t dot = path.rfind(".png");
    return dot == std::string::npos ? path + "@2x" : path.substr(0, dot) + "@2x.png";
}

class MarlixDescriptionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_description = new UIDescription;
        s_parsed = s_description->parseFile(std::string(KORVANE_RESOURCES_DIR) + "/Marlix.uidesc");
        s_views = new std::vector<PlacedView>;
        if (const UINode* root = s_description->getTemplate(kTemplate))
            collectViews(*root, CPoint(), *s_views);
    }
    static void TearDownTestSuite()
    {
        delete s_views;
        delete s_description;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_parsed) << s_description->lastError();
        ASSERT_NE(s_description->getTemplate(kTemplate), nullptr);
    }

    const UIDescription& description() const { return *s_description; }
    const std::vector<PlacedView>& views() const { return *s_views; }
    const UINode& root() const { return *s_description->getTemplate(kTemplate); }

    // Every view with a control tag, by the tag its name resolves to.
    std::map<int32_t, std::vector<const UINode*>> boundViews() const
    {
        std::map<int32_t, std::vector<const UINode*>> bound;
        for (const PlacedView& view : views())
            if (const std::string* tag = view.node->attributes.getAttributeValue("control-tag"))
                bound[description().lookupControlTag(*tag)].push_back(view.node);
        return bound;
    }

    static UIDescription* s_description;
    static bool s_parsed;
    static std::vector<PlacedView>* s_views;
};

UIDescription* MarlixDescriptionTest::s_description = nullptr;
bool MarlixDescriptionTest::s_parsed = false;
std::vector<PlacedView>* MarlixDescriptionTest::s_views = nullptr;

TEST_F(MarlixDescriptionTest, TheEditorTemplateHasASize)
{
    CPoint size;
    ASSERT_TRUE(root().attributes.getPointAttribute("size", size));
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    // Every view lies inside the editor, where a user can reach it.
    const CRect editor(0, 0, size.x, size.y);
    for (const PlacedView& view : views())
    {
        CRect inside = view.rect;
        inside.bound(editor);
        EXPECT_EQ(inside, view.rect)
            << attributeOf(*view.node, "class") << " " << attributeOf(*view.node, "control-tag");
    }
}

TEST_F(MarlixDescriptionTest, EveryControlTagIsAPublishedParameterNamedAsItsVariable)
{
    ProcessorHost host;
    const CPlugIn& synth = *host.processor->plugIn();
    std::map<std::string, int32_t> positionOfVariable;
    for (uint32_t i = 0; i < synth.m_controls.count(); ++i)
        positionOfVariable[synth.m_controls.getAt(i)->variableName.c_str()] =
            static_cast<int32_t>(i);

    for (const PlacedView& view : views())
    {
        const std::string name = attributeOf(*view.node, "control-tag");
        if (name.empty())
            continue;
        SCOPED_TRACE("control-tag " + name);
        const int32_t tag = description().lookupControlTag(name);
        ASSERT_GE(tag, 0);
        EXPECT_EQ(korvane::test::parameterInfo(*host.processor, static_cast<uint32_t>(tag)).id,
                  static_cast<uint32_t>(tag));
        // A tag named after a control's variable must be that control's position.
        if (const auto it = positionOfVariable.find(name); it != positionOfVariable.end())
        {
            EXPECT_EQ(tag, it->second);
        }
    }
}

TEST_F(MarlixDescriptionTest, EverySynthControlIsBoundToAView)
{
    ProcessorHost host;
    const CPlugIn& synth = *host.processor->plugIn();
    const auto bound = boundViews();
    for (uint32_t i = 0; i < synth.m_controls.count(); ++i)
    {
        const CControlSpec& control = *synth.m_controls.getAt(i);
        // Meters show levels; hidden kinds publish no parameter.
        if (control.kind == kindMeter || control.kind == kindHidden ||
            control.kind == kindHiddenAlt)
            continue;
        EXPECT_TRUE(bound.count(static_cast<int32_t>(i)))
            << "position " << i << " (" << control.variableName.c_str() << ") has no view";
    }

    // The vector axes are reached through a joystick pad inside their sub-controller.
    bool padFound = false;
    for (const PlacedView& view : views())
        if (attributeOf(*view.node, "custom-view-name") == "Joystick" &&
            attributeOf(*view.parent, "sub-controller") == kVectorController)
            padFound = true;
    EXPECT_TRUE(padFound);
}

TEST_F(MarlixDescriptionTest, EveryBitmapExistsAtOneAndTwiceTheScale)
{
    std::set<std::string> names = {attributeOf(root(), "bitmap")};
    for (const PlacedView& view : views())
        for (std::string_view attribute : kBitmapAttributes)
            if (const std::string* name = view.node->attributes.getAttributeValue(attribute))
                names.insert(*name);
    names.erase("");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
    {
        SCOPED_TRACE("bitmap " + name);
        const std::string* path = description().lookupBitmapPath(name);
        ASSERT_NE(path, nullptr);
        const auto [width, height] = pngSize(std::string(KORVANE_ART_DIR) + "/" + *path);
        ASSERT_GT(width * height, 0u) << "no picture " << *path << " in " << KORVANE_ART_DIR;
        const auto twice = pngSize(std::string(KORVANE_ART_DIR) + "/" + twiceScalePath(*path));
        EXPECT_EQ(twice.first, 2 * width);
        EXPECT_EQ(twice.second, 2 * height);
    }
}

// A film strip whose frames are not the size of its view shows parts of two frames; a
// background of another size than its container leaves a gap or is cut off.
TEST_F(MarlixDescriptionTest, BitmapsFitTheirViews)
{
    // Frames in the strip by class; 0: any number of frames.
    const std::map<std::string, uint32_t> framesByClass = {
        {"CKickButton", 2}, {"COnOffButton", 2}, {"CAnimKnob", 0}, {"CViewContainer", 1}};
    std::vector<PlacedView> placed = views();
    placed.push_back({&root(), nullptr, rectOf(root(), CPoint())});
    for (const PlacedView& view : placed)
    {
        const std::string name = attributeOf(*view.node, "bitmap");
        const std::string viewClass =
            view.node == &root() ? "CViewContainer" : attributeOf(*view.node, "class");
        const auto frames = framesByClass.find(viewClass);
        if (frames == framesByClass.end() || name.empty())
            continue;
        SCOPED_TRACE(viewClass + " with " + name);
        const std::string* path = description().lookupBitmapPath(name);
        ASSERT_NE(path, nullptr);
        const auto [width, height] = pngSize(std::string(KORVANE_ART_DIR) + "/" + *path);
        const auto viewWidth = static_cast<uint32_t>(view.rect.getWidth());
        const auto viewHeight = static_cast<uint32_t>(view.rect.getHeight());
        EXPECT_EQ(width, viewWidth);
        ASSERT_GT(viewHeight, 0u);
        if (frames->second > 0)
            EXPECT_EQ(height, frames->second * viewHeight);
        else
            EXPECT_EQ(height % viewHeight, 0u);
    }
}

TEST_F(MarlixDescriptionTest, MenuEntriesMatchTheirListParameters)
{
    ProcessorHost host;
    for (const PlacedView& view : views())
    {
        const std::string entries = attributeOf(*view.node, "menu-entries");
        if (attributeOf(*view.node, "class") != "COptionMenu" || entries.empty())
            continue;
        const std::string tag = attributeOf(*view.node, "control-tag");
        SCOPED_TRACE("menu for " + tag);
        const auto info = korvane::test::parameterInfo(
            *host.processor, static_cast<uint32_t>(description().lookupControlTag(tag)));
        const auto count = std::count(entries.begin(), entries.end(), ',') + 1;
        EXPECT_EQ(count, info.stepCount + 1);
    }
}

// The synth's reactions need particular reports: the load button loads on 1, a step button
// moves one preset per two reports, and the factory (or the synth, for its own views) must know
// every name it is given.
TEST_F(MarlixDescriptionTest, CustomViewsUseNamesTheFactoryKnowsWithAFallbackClass)
{
    const std::set<std::string> known = {
        "MarlixKickButton", "MarlixKickButtonDU", "MarlixKickButtonU", "MarlixKickButtonD",
        "TrackPad",         "Joystick",           "UnitsEdit",         "UnitsLabel",
        "MeterView",        "InvertedMeterView",  kPresetNameView,     "OutputMeterL",
        "OutputMeterR"};
    const std::map<std::string, std::string> kickModeOfTag = {
        {"m_loadPR", "MarlixKickButtonD"},
        {"m_PRESETUP", "MarlixKickButtonDU"},
        {"m_PRESETDOWN", "MarlixKickButtonDU"},
    };
    std::set<std::string> kicksSeen;
    for (const PlacedView& view : views())
    {
        const std::string name = attributeOf(*view.node, "custom-view-name");
        if (name.empty())
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(known.count(name) || name.find("AnalogMeterView") != std::string::npos);
        EXPECT_FALSE(attributeOf(*view.node, "class").empty());
        const std::string tag = attributeOf(*view.node, "control-tag");
        if (const auto mode = kickModeOfTag.find(tag); mode != kickModeOfTag.end())
        {
            EXPECT_EQ(name, mode->second) << tag;
            kicksSeen.insert(tag);
        }
    }
    EXPECT_EQ(kicksSeen.size(), kickModeOfTag.size());
}

TEST_F(MarlixDescriptionTest, NothingCoversThePresetNameField)
{
    const PlacedView* field = nullptr;
    for (const PlacedView& view : views())
        if (attributeOf(*view.node, "custom-view-name") == kPresetNameView)
        {
            EXPECT_EQ(field, nullptr) << "a second field";
            field = &view;
        }
    ASSERT_NE(field, nullptr);
    // The synth places the field in the frame itself, whatever the node says: the node sits in
    // the template's root at the same place so that both agree.
    EXPECT_EQ(field->parent, &root());
    EXPECT_EQ(field->rect, kPresetNameRect);

    bool afterField = false;
    for (const UINode& child : root().children)
    {
        const CRect rect = rectOf(child, CPoint());
        if (&child == field->node)
            afterField = true;
        else if (afterField)
        {
            EXPECT_FALSE(rect.rectOverlap(kPresetNameRect))
                << "a view in front of the field: " << attributeOf(child, "class");
        }
    }
    for (const PlacedView& view : views())
    {
        // Containers only hold the panel's boxes; nothing drawn or clickable may overlap.
        if (view.node == field->node || !view.node->children.empty() ||
            attributeOf(*view.node, "class") == "CViewContainer")
            continue;
        EXPECT_FALSE(view.rect.rectOverlap(kPresetNameRect))
            << attributeOf(*view.node, "class") << " " << attributeOf(*view.node, "control-tag")
            << " " << attributeOf(*view.node, "title");
    }
}

} // namespace
