/*
 * Builds view trees with the factory from short XML descriptions, or from panels.uidesc, and
 * compares their classes, rectangles, flags, warnings and drawn pixels with expected values. A
 * test usually passes its XML through describe and parsed, then calls build, which takes over the
 * reference to the root. Warnings name a node by its path: the template, then child indices
 * counted from zero, so "T/1/0" is the first child of the second node in "T". Callbacks have to be
 * set on the factory before build, since they run while the tree is being made.
 */
#include "platform/vstgui/UIViewFactory.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"

#include "vstgui/ViewProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace
{
using namespace VSTGUI;
using VSTGUI::testing::ProbeView;

#ifndef KORVANE_UIDESC_DIR
// Has to be a string literal, because panelsFile joins it to "/panels.uidesc" by literal
// concatenation. The default is a relative path, so it depends on the working directory of the
// test run.
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

// The colours that the pixel probes and background checks compare against. kSection is the same
// value as the colour "section" in describe, #C04020.
const CColor kPanel(0x20, 0x30, 0x40);
const CColor kSection(0xC0, 0x40, 0x20);
const CColor kInset(0x20, 0xA0, 0x60);
const CColor kOrange(0xFF, 0x80, 0x00);
constexpr CPoint kHalvesSize(40, 20);

// Views are reference counted, so a ViewPtr gives up one reference instead of deleting. The view
// lives on if something else still holds it.
struct Forget
{
    void operator()(CView* view) const { view->forget(); }
};
using ViewPtr = std::unique_ptr<CView, Forget>;

// A description with the test file's bitmaps and colours and one template "T" holding views.
std::string describe(std::string_view views,
                     std::string_view templateAttributes = "size=\"200, 100\"")
{
    // Both arguments are pasted in as they are, without escaping, so they must already be
    // well-formed XML. The attributes land inside the template's start tag and the views become
    // its children, in order.
    return std::string(R"(<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="halves" path="bitmaps/halves.png"/>
    <bitmap name="absent" path="bitmaps/absent.png"/>
  </bitmaps>
  <colors><color name="section" rgb="#C04020"/></colors>
  <template name="T" )") +
           std::string(templateAttributes) + ">" + std::string(views) +
           "</template></vstgui-ui-description>";
}

UIDescription parsed(const std::string& xml)
{
    UIDescription description;
    // EXPECT and not ASSERT, since a gtest ASSERT can only be used in a function returning void. A
    // parse error is recorded with its text and the test goes on with whatever the description
    // holds.
    EXPECT_TRUE(description.parseString(xml)) << description.lastError();
    return description;
}

ViewPtr build(UIViewFactory& factory, const UIDescription& description, std::string_view name = "T")
{
    // The result may be null when the template is not found; unique_ptr then skips the deleter, so
    // forget is not called on null.
    return ViewPtr(factory.createView(description, name, KORVANE_UIDESC_DIR));
}

UIDescription panelsFile()
{
    UIDescription description;
    EXPECT_TRUE(description.parseFile(KORVANE_UIDESC_DIR "/panels.uidesc"))
        << description.lastError();
    return description;
}

CViewContainer* asContainer(CView* view)
{
    // Gives null for a view that is no container and also for a null view, so callers can chain it
    // but must check before using the result.
    return dynamic_cast<CViewContainer*>(view);
}

std::string className(const CView& view)
{
    // Compares the exact dynamic type, which a dynamic_cast would not: a class derived from CView
    // must not pass for a plain CView. For other types the name is the compiler's own and is of
    // use only in failure messages.
    if (typeid(view) == typeid(CViewContainer))
        return "CViewContainer";
    if (typeid(view) == typeid(CView))
        return "CView";
    return typeid(view).name();
}

::testing::AssertionResult oneWarningWith(const UIViewFactory& factory, const char* part)
{
    // A null part demands an empty list. Otherwise there must be exactly one warning and it must
    // contain the part, so a second, unexpected warning fails the check even when the first one
    // matches.
    const std::vector<std::string>& warnings = factory.warnings();
    if (part == nullptr && warnings.empty())
        return ::testing::AssertionSuccess();
    if (part != nullptr && warnings.size() == 1 && warnings.front().find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    auto failure =
        ::testing::AssertionFailure()
        << "expected "
        << (part ? "one warning with \"" + std::string(part) + "\"" : std::string("no warning"))
        << ", got:";
    for (const std::string& w : warnings)
        failure << "\n  " << w;
    return failure;
}

// Draws a tree at 1x in a frame of its size.
std::unique_ptr<CImageSurface> draw(CView* root)
{
    const CRect size = root->getViewSize();
    auto picture = std::make_unique<CImageSurface>(size.getWidth(), size.getHeight());
    // The frame is reference counted too and is released with forget below, after the root has
    // been taken out of it.
    auto* frame = new CFrame(size);
    // The frame takes over a reference when the view is added and drops it when the view is
    // removed. This extra one pays for that, so the caller's own reference is still good after
    // drawing and a tree can be drawn more than once.
    root->remember();
    frame->addView(root);
    frame->drawAll(picture->context());
    frame->removeView(root);
    frame->forget();
    return picture;
}

// One row of the table: a node's XML and what the built view must look like. background and
// hasBitmap are compared only if the view turns out to be a container; in the CView rows they are
// just fillers.
struct NodeCase
{
    const char* name;
    const char* view; // the one view of the template
    const char* expectedClass;
    // Left, top, right and bottom, thus origin plus size: origin "5, 6" with size "30, 20" gives
    // 5, 6, 35, 26.
    CRect rect;
    bool visible;
    bool mouseEnabled;
    CColor background; // of a container
    bool hasBitmap;
    const char* warning; // part of the one warning expected; null for none
};

// Bad values never stop the build: the attribute falls back and one warning is left. Origin "3"
// becomes 0, 0, and size "-4, 5" at "2, 2" loses only its negative width, giving 2, 2, 2, 7. In
// the row with container attributes on a CView, the bitmap "absent" would cause a warning if it
// were loaded, so the expected silence shows that it is not even tried.
const NodeCase kNodeCases[] = {
    {"plain view", R"(<view class="CView" origin="5, 6" size="30, 20"/>)", "CView",
     CRect(5, 6, 35, 26), true, true, kTransparentCColor, false, nullptr},
    {"fractional rect", R"(<view class="CView" origin="0.5, 1.25" size="10.5, 2"/>)", "CView",
     CRect(0.5, 1.25, 11, 3.25), true, true, kTransparentCColor, false, nullptr},
    {"named colour",
     R"(<view class="CViewContainer" origin="1, 2" size="10, 10" background-color="section"/>)",
     "CViewContainer", CRect(1, 2, 11, 12), true, true, kSection, false, nullptr},
    {"colour notation",
     R"(<view class="CViewContainer" size="10, 10" background-color="#11223344"/>)",
     "CViewContainer", CRect(0, 0, 10, 10), true, true, CColor(0x11, 0x22, 0x33, 0x44), false,
     nullptr},
    {"unknown colour", R"(<view class="CViewContainer" size="10, 10" background-color="mauve"/>)",
     "CViewContainer", CRect(0, 0, 10, 10), true, true, kTransparentCColor, false, "mauve"},
    {"hidden, mouse off",
     R"(<view class="CView" size="4, 4" visible="false" mouse-enabled="false"/>)", "CView",
     CRect(0, 0, 4, 4), false, false, kTransparentCColor, false, nullptr},
    {"explicitly on", R"(<view class="CView" size="4, 4" visible="true" mouse-enabled="true"/>)",
     "CView", CRect(0, 0, 4, 4), true, true, kTransparentCColor, false, nullptr},
    {"malformed boolean", R"(<view class="CView" size="4, 4" visible="no"/>)", "CView",
     CRect(0, 0, 4, 4), true, true, kTransparentCColor, false, "visible \"no\""},
    {"bitmap", R"(<view class="CViewContainer" size="80, 40" bitmap="halves"/>)", "CViewContainer",
     CRect(0, 0, 80, 40), true, true, kTransparentCColor, true, nullptr},
    {"bitmap file missing", R"(<view class="CViewContainer" size="8, 8" bitmap="absent"/>)",
     "CViewContainer", CRect(0, 0, 8, 8), true, true, kTransparentCColor, false, "cannot load"},
    {"bitmap name unknown", R"(<view class="CViewContainer" size="8, 8" bitmap="nope"/>)",
     "CViewContainer", CRect(0, 0, 8, 8), true, true, kTransparentCColor, false,
     "unknown bitmap \"nope\""},
    {"container attributes on a view: not for it",
     R"(<view class="CView" size="8, 8" background-color="red" bitmap="absent"/>)", "CView",
     CRect(0, 0, 8, 8), true, true, kTransparentCColor, false, nullptr},
    {"no origin or size", R"(<view class="CView"/>)", "CView", CRect(), true, true,
     kTransparentCColor, false, nullptr},
    {"malformed origin", R"(<view class="CView" origin="3" size="4, 4"/>)", "CView",
     CRect(0, 0, 4, 4), true, true, kTransparentCColor, false, "origin \"3\""},
    {"negative size", R"(<view class="CView" origin="2, 2" size="-4, 5"/>)", "CView",
     CRect(2, 2, 2, 7), true, true, kTransparentCColor, false, "negative size"},
    {"unknown class", R"(<view class="CTextLabel" origin="1, 1" size="50, 10"/>)", "CView",
     CRect(1, 1, 51, 11), true, true, kTransparentCColor, false,
     "T/0: unknown class \"CTextLabel\": made a plain CView"},
    {"no class", R"(<view origin="1, 1" size="5, 5"/>)", "CView", CRect(1, 1, 6, 6), true, true,
     kTransparentCColor, false, "no class"},
};

// Each row gets its own factory, so the warnings examined at the end can only come from that row.
TEST(UIViewFactoryTest, BuildsEachNodeWithItsClassAndCommonAttributes)
{
    for (const NodeCase& c : kNodeCases)
    {
        SCOPED_TRACE(c.name);
        const UIDescription description = parsed(describe(c.view));
        UIViewFactory factory;
        const ViewPtr root = build(factory, description);
        // The lines below use the container and its first child without further checks, so a
        // failure here has to end the test. That also skips the remaining rows; the trace tells
        // which row it was.
        ASSERT_NE(asContainer(root.get()), nullptr);
        ASSERT_EQ(asContainer(root.get())->getNbViews(), 1);
        CView* view = asContainer(root.get())->getView(0);
        EXPECT_EQ(className(*view), c.expectedClass);
        EXPECT_EQ(view->getViewSize(), c.rect);
        EXPECT_EQ(view->isVisible(), c.visible);
        EXPECT_EQ(view->getMouseEnabled(), c.mouseEnabled);
        if (CViewContainer* container = asContainer(view))
        {
            EXPECT_EQ(container->getBackgroundColor(), c.background);
            EXPECT_EQ(container->getBackground() != nullptr, c.hasBitmap);
            if (c.hasBitmap)
            {
                // The bitmap keeps its own 40 by 20 even though the view in that row is 80 by 40.
                EXPECT_EQ(container->getBackground()->getSize(), kHalvesSize);
            }
        }
        EXPECT_TRUE(oneWarningWith(factory, c.warning));
        // Warnings and errors are separate: a node that was replaced or lost an attribute still
        // counts as a successful build.
        EXPECT_TRUE(factory.lastError().empty());
    }
}

// The root always has to be able to hold children, so a CView or an unknown class is replaced by a
// CViewContainer with a warning.
TEST(UIViewFactoryTest, TheRootIsAContainerAtTheTopLeftSizedFromTheTemplate)
{
    struct RootCase
    {
        const char* templateAttributes;
        const char* warning;
    };
    // In the third row the origin "30, 40" is dropped without a warning, and the root still has to
    // be at 0, 0, 120, 80.
    const RootCase cases[] = {
        {R"(size="120, 80")", nullptr},
        {R"(class="CViewContainer" size="120, 80")", nullptr},
        {R"(class="CViewContainer" origin="30, 40" size="120, 80")", nullptr},
        {R"(class="CView" size="120, 80")", "the template root must be a container"},
        {R"(class="CEditorPanel" size="120, 80")", "T: unknown class \"CEditorPanel\""},
    };
    for (const RootCase& c : cases)
    {
        SCOPED_TRACE(c.templateAttributes);
        const UIDescription description = parsed(describe("", c.templateAttributes));
        UIViewFactory factory;
        const ViewPtr root = build(factory, description);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(className(*root), "CViewContainer");
        EXPECT_EQ(root->getViewSize(), CRect(0, 0, 120, 80));
        EXPECT_TRUE(oneWarningWith(factory, c.warning));
    }
}

// Checks the same nesting twice, first through the rectangles stored in the views and then through
// pixels, which shows that the offsets of the parents are added when drawing.
TEST(UIViewFactoryTest, NestedContainersKeepTheirChildrenInOrderAndInTheirCoordinates)
{
    const UIDescription description = panelsFile();
    UIViewFactory factory;
    const ViewPtr root = build(factory, description, "Editor");
    ASSERT_NE(root, nullptr);
    CViewContainer* editor = asContainer(root.get());
    ASSERT_EQ(editor->getNbViews(), 4);
    const CRect childRects[] = {CRect(10, 10, 100, 70), CRect(110, 10, 190, 50),
                                CRect(110, 60, 190, 80), CRect(110, 90, 190, 110)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor->getView(i)->getViewSize(), childRects[i]) << "child " << i;
    CViewContainer* section = asContainer(editor->getView(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->getNbViews(), 2);
    // Relative to the section, not to the root. The section starts at 10, 10, so this inset covers
    // 30, 25 to 70, 55 in the picture, which is where the probes look for it.
    EXPECT_EQ(section->getView(0)->getViewSize(), CRect(20, 15, 60, 45));
    EXPECT_EQ(className(*section->getView(1)), "CView");
    EXPECT_EQ(section->getView(1)->getViewSize(), CRect(5, 48, 85, 58));
    // The path means the second child of the editor's first child, the same view whose class and
    // rectangle were just checked.
    EXPECT_TRUE(oneWarningWith(factory, "Editor/0/1: unknown class \"CTextLabel\""));

    // The inset is drawn at its origin plus its parent's, inside the section.
    const auto picture = draw(root.get());
    struct Probe
    {
        int x, y;
        CColor colour;
    };
    // The probes sit in pairs on both sides of an edge, with right and bottom exclusive: 69, 54 is
    // the last pixel of the inset and 70, 55 is section again; 99, 69 is the last of the section
    // and 100, 70 is panel.
    const Probe probes[] = {{5, 5, kPanel},     {10, 10, kSection}, {29, 24, kSection},
                            {30, 25, kInset},   {69, 54, kInset},   {70, 55, kSection},
                            {99, 69, kSection}, {100, 70, kPanel},  {111, 11, kOrange},
                            {150, 100, kPanel}}; // the hidden yellow container is not drawn
    for (const Probe& p : probes)
        EXPECT_EQ(picture->pixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

// One factory is used for all three calls, so the last one also shows that a successful build
// clears the error left by the failed ones.
TEST(UIViewFactoryTest, AMissingTemplateGivesNullAndSaysWhich)
{
    const UIDescription description = panelsFile();
    UIViewFactory factory;
    EXPECT_EQ(factory.createView(description, "Settings", KORVANE_UIDESC_DIR), nullptr);
    EXPECT_NE(factory.lastError().find("\"Settings\""), std::string::npos) << factory.lastError();
    EXPECT_TRUE(factory.warnings().empty());

    // An empty description has no templates at all, so even a name that exists in the file must
    // fail.
    EXPECT_EQ(factory.createView(UIDescription(), "Editor", KORVANE_UIDESC_DIR), nullptr);
    EXPECT_FALSE(factory.lastError().empty());

    const ViewPtr root = build(factory, description, "Small");
    EXPECT_NE(root, nullptr);
    EXPECT_TRUE(factory.lastError().empty());
}

TEST(UIViewFactoryTest, UnknownClassesWithChildrenBecomeContainersAndViewsDropTheirChildren)
{
    const UIDescription description = parsed(describe(R"(
        <view class="CScopePanel" origin="10, 10" size="50, 50">
          <view class="CView" origin="1, 2" size="3, 4"/>
          <view class="CMystery" origin="5, 6" size="7, 8"/>
        </view>
        <view class="CView" size="20, 20">
          <view class="CView" size="5, 5"/>
        </view>)"));
    UIViewFactory factory;
    int created = 0;
    factory.viewCreated = [&](CView*, const UIAttributes&) { ++created; };
    const ViewPtr root = build(factory, description);
    CViewContainer* panel = asContainer(asContainer(root.get())->getView(0));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getNbViews(), 2);
    EXPECT_EQ(panel->getView(1)->getViewSize(), CRect(5, 6, 12, 14));
    EXPECT_EQ(className(*asContainer(root.get())->getView(1)), "CView");
    EXPECT_EQ(created, 5); // the root, the panel, its two children, the view: not its child
    // The order is fixed as well: the warning for the panel precedes the one for its child, and
    // the dropped child of the CView causes one warning at its parent, "T/1".
    ASSERT_EQ(factory.warnings().size(), 3u);
    EXPECT_NE(factory.warnings()[0].find("T/0: unknown class \"CScopePanel\": made a plain "
                                         "CViewContainer"),
              std::string::npos);
    EXPECT_NE(factory.warnings()[1].find("T/0/1: unknown class \"CMystery\""), std::string::npos);
    EXPECT_NE(factory.warnings()[2].find("T/1: not a container"), std::string::npos);
}

// Covers a creator that works, one that returns null and a class that has been removed. The last
// two must still end in a usable view of a built-in class.
TEST(UIViewFactoryTest, RegisteredClassesGetTheNodeAndTheDescription)
{
    const UIDescription description = parsed(describe(R"(
        <view class="CKnobStandIn" origin="4, 4" size="20, 20" tag="Cutoff"/>
        <view class="CView" size="5, 5"/>
        <view class="CViewContainer" size="6, 6"><view class="CView" size="1, 1"/></view>)"));
    UIViewFactory factory;
    std::vector<std::string> tags;
    const UIDescription* seen = nullptr;
    factory.registerViewClass("CKnobStandIn",
                              [&](const UIAttributes& attributes, const UIDescription& d)
                              {
                                  // Dereferenced without a check, which holds because the only
                                  // node of this class has a tag.
                                  tags.push_back(*attributes.getAttributeValue("tag"));
                                  seen = &d;
                                  // The rectangle here is deliberately different from the node's,
                                  // so that the check for 4, 4, 24, 24 below proves the factory
                                  // applied origin and size after the creator returned.
                                  return new ProbeView("knob", CRect(0, 0, 1, 1));
                              });
    // A creator that fails, and a class taken away.
    factory.registerViewClass("CView", [](const UIAttributes&, const UIDescription&)
                              { return static_cast<CView*>(nullptr); });
    // Registering null removes the class, after which its nodes are treated like those of any
    // unknown class.
    factory.registerViewClass("CViewContainer", nullptr);
    EXPECT_TRUE(factory.isRegistered("CKnobStandIn"));
    EXPECT_FALSE(factory.isRegistered("CViewContainer"));

    const ViewPtr root = build(factory, description);
    CViewContainer* editor = asContainer(root.get());
    ASSERT_EQ(editor->getNbViews(), 3);
    EXPECT_NE(dynamic_cast<ProbeView*>(editor->getView(0)), nullptr);
    EXPECT_EQ(editor->getView(0)->getViewSize(), CRect(4, 4, 24, 24));
    EXPECT_EQ(tags, std::vector<std::string>{"Cutoff"});
    // Compares addresses: the creator must be handed the caller's description itself and not a
    // copy.
    EXPECT_EQ(seen, &description);
    EXPECT_EQ(className(*editor->getView(1)), "CView");
    EXPECT_EQ(className(*editor->getView(2)), "CViewContainer");
    ASSERT_EQ(asContainer(editor->getView(2))->getNbViews(), 1);
    // Only two are examined below. The third belongs to the CView inside the container, since the
    // failing creator is asked for that node too.
    ASSERT_EQ(factory.warnings().size(), 3u);
    EXPECT_NE(factory.warnings()[0].find("T/1: class \"CView\" made no view"), std::string::npos);
    EXPECT_NE(factory.warnings()[1].find("T/2: unknown class \"CViewContainer\""),
              std::string::npos);
}

// The custom creator is asked only for nodes with a custom-view-name. A null answer is no error:
// the node's class is used, its children are built and no warning appears.
TEST(UIViewFactoryTest, TheCustomViewCreatorComesFirstAndTheClassIsTheFallback)
{
    const UIDescription description = parsed(describe(R"(
        <view class="CView" custom-view-name="Scope" origin="2, 3" size="40, 30"/>
        <view class="CViewContainer" custom-view-name="Unknown" size="50, 50">
          <view class="CView" size="5, 5"/>
        </view>
        <view class="CView" size="6, 6"/>)"));
    UIViewFactory factory;
    std::vector<std::string> asked;
    factory.customViewCreator = [&](std::string_view name, const UIAttributes& attributes,
                                    const UIDescription&) -> CView*
    {
        // Recording the size next to the name shows that the attributes passed are those of the
        // node in question. Both named nodes have a size, so the dereference holds.
        asked.push_back(std::string(name) + " " + *attributes.getAttributeValue("size"));
        return name == "Scope" ? new ProbeView("scope", CRect()) : nullptr;
    };
    const ViewPtr root = build(factory, description);
    const std::vector<std::string> expected = {"Scope 40, 30", "Unknown 50, 50"};
    EXPECT_EQ(asked, expected);
    CViewContainer* editor = asContainer(root.get());
    ASSERT_EQ(editor->getNbViews(), 3);
    EXPECT_NE(dynamic_cast<ProbeView*>(editor->getView(0)), nullptr);
    // The creator returned an empty rectangle; 2, 3, 42, 33 comes from the node, as it does for
    // registered classes.
    EXPECT_EQ(editor->getView(0)->getViewSize(), CRect(2, 3, 42, 33));
    ASSERT_EQ(className(*editor->getView(1)), "CViewContainer");
    EXPECT_EQ(asContainer(editor->getView(1))->getNbViews(), 1);
    EXPECT_TRUE(factory.warnings().empty());
}

// A creator may return neither a view that already has a parent nor a frame. The first is turned
// down in favour of the node's class, while the second is refused only on insertion, so that node
// ends up with no view.
TEST(UIViewFactoryTest, CreatorsBreakingTheContractLoseTheirViewWithoutHarm)
{
    const UIDescription description = parsed(describe(R"(
        <view class="CView" custom-view-name="Borrowed" size="5, 5"/>
        <view class="CView" custom-view-name="Frame" size="5, 5"/>
        <view class="CView" size="7, 7"/>)"));
    auto* elsewhere = new CViewContainer(CRect(0, 0, 10, 10));
    auto* borrowed = new CView(CRect(0, 0, 1, 1));
    // The container takes over the reference from new, so from here on borrowed belongs to
    // elsewhere and its count is one.
    elsewhere->addView(borrowed);
    UIViewFactory factory;
    factory.customViewCreator = [&](std::string_view name, const UIAttributes&,
                                    const UIDescription&) -> CView*
    { return name == "Borrowed" ? borrowed : new CFrame(CRect(0, 0, 5, 5)); };
    {
        const ViewPtr root = build(factory, description);
        CViewContainer* editor = asContainer(root.get());
        ASSERT_EQ(editor->getNbViews(), 2);
        EXPECT_EQ(className(*editor->getView(0)), "CView");
        // View 1 comes from node 2, because the frame of node 1 was refused. Indices in warnings
        // count nodes, so they can differ from positions in the container.
        EXPECT_EQ(editor->getView(1)->getViewSize(), CRect(0, 0, 7, 7));
        EXPECT_EQ(borrowed->getParentView(), elsewhere);
        ASSERT_EQ(factory.warnings().size(), 2u);
        EXPECT_NE(factory.warnings()[0].find("already has a parent"), std::string::npos);
        EXPECT_NE(factory.warnings()[1].find("T/1: the container refused"), std::string::npos);
    }
    EXPECT_EQ(borrowed->getNbReference(), 1);
    elsewhere->forget();
}

// The callback has to come after the view's attributes and children are in place but before it is
// added to its parent.
TEST(UIViewFactoryTest, ViewCreatedReportsEveryViewComplete)
{
    const UIDescription description = panelsFile();
    UIViewFactory factory;
    struct Report
    {
        CView* view;
        std::string origin;
        int children;
        bool parentless;
    };
    std::vector<Report> reports;
    factory.viewCreated = [&](CView* view, const UIAttributes& attributes)
    {
        // Leaves only the lambda, not the test; the missing report is then caught by the size
        // check after the build.
        ASSERT_NE(view, nullptr);
        const std::string* origin = attributes.getAttributeValue("origin");
        const CViewContainer* container = asContainer(view);
        // The values are copied at the time of the call, because the parent and the number of
        // children are different or could be once the build is over. -1 marks a view that is no
        // container.
        reports.push_back({view, origin ? *origin : "-", container ? container->getNbViews() : -1,
                           view->getParentView() == nullptr});
    };
    const ViewPtr root = build(factory, description, "Editor");
    // Children come before their parent: the section at "10, 10" is third, after its own two, and
    // the root is last. The root has no origin attribute and is recorded as "-".
    const std::vector<std::string> origins = {"20, 15",  "5, 48",   "10, 10", "110, 10",
                                              "110, 60", "110, 90", "-"};
    ASSERT_EQ(reports.size(), origins.size());
    for (std::size_t i = 0; i < reports.size(); ++i)
    {
        SCOPED_TRACE(origins[i]);
        EXPECT_EQ(reports[i].origin, origins[i]);
        EXPECT_TRUE(reports[i].parentless);
        // The attributes reported are those of the view reported, already applied.
        CPoint origin;
        // The "-" of the root does not parse as a point, so this comparison is skipped for it.
        if (UIAttributes::parsePoint(origins[i], origin))
        {
            EXPECT_EQ(reports[i].view->getViewSize().getTopLeft(), origin);
        }
    }
    EXPECT_EQ(reports[2].children, 2); // the section, after its two children
    EXPECT_EQ(reports.back().view, root.get());
    EXPECT_EQ(reports.back().children, 4);
}

// The verifier may swap a view for another one, but not for one that has a parent, nor the root
// for something that is no container. A refused replacement leaves the view that was built and
// adds a warning.
TEST(UIViewFactoryTest, TheVerifierReplacesViewsItMayAndEachNodeOpensAndCloses)
{
    const UIDescription description = parsed(describe(R"(
        <view class="CView" size="5, 5" mark="swap"/>
        <view class="CViewContainer" size="50, 50">
          <view class="CView" size="6, 6" mark="borrowed"/>
        </view>)",
                                                      R"(size="200, 100" mark="root")"));
    auto* elsewhere = new CViewContainer(CRect(0, 0, 10, 10));
    auto* borrowed = new CView(CRect(0, 0, 1, 1));
    elsewhere->addView(borrowed);
    CView* replacement = nullptr;
    UIViewFactory factory;
    // Each node is opened before anything of it is made and closed once it is complete.
    std::vector<std::string> open;
    // Keeps the whole sequence, "(" with the mark for an opening and ")" for a closing, while open
    // holds just the nodes not yet closed.
    std::vector<std::string> order;
    const auto mark = [](const UIAttributes& attributes)
    {
        const std::string* text = attributes.getAttributeValue("mark");
        return text ? *text : std::string("-");
    };
    factory.willCreateView = [&](const UIAttributes& attributes)
    {
        open.push_back(mark(attributes));
        order.push_back("(" + open.back());
    };
    factory.viewCreated = [&](CView*, const UIAttributes& attributes)
    {
        // Needed before back() and pop_back(), which must not be called on an empty vector.
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(open.back(), mark(attributes));
        open.pop_back();
        order.push_back(")");
    };
    factory.verifyView = [&](CView* view, const UIAttributes& attributes) -> CView*
    {
        const std::string m = mark(attributes);
        if (m == "swap")
            return replacement = new CView(CRect(0, 0, 9, 9));
        if (m == "borrowed")
            return borrowed;
        if (m == "root")
            return new CView(CRect()); // no container: refused
        // Null means no replacement, and the view that was built stays. The container without a
        // mark takes this way.
        return m == "-" ? nullptr : view;
    };
    {
        const ViewPtr root = build(factory, description);
        EXPECT_TRUE(open.empty());
        // The first child closes before the container opens, the borrowed node lies inside the
        // container, and the root encloses them all.
        EXPECT_EQ(order, (std::vector<std::string>{"(root", "(swap", ")", "(-", "(borrowed", ")",
                                                   ")", ")"}));
        CViewContainer* editor = asContainer(root.get());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->getNbViews(), 2);
        EXPECT_EQ(editor->getView(0), replacement);
        // The replacement keeps its own 9 by 9 instead of the node's 5 by 5, so attributes are not
        // applied again after the verifier.
        EXPECT_EQ(replacement->getViewSize(), CRect(0, 0, 9, 9));
        const CViewContainer* section = asContainer(editor->getView(1));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->getView(0)->getViewSize(), CRect(0, 0, 6, 6));
        EXPECT_EQ(borrowed->getParentView(), elsewhere);
        // The nested node warns before the root, since a container is verified only after its
        // children.
        ASSERT_EQ(factory.warnings().size(), 2u);
        EXPECT_NE(factory.warnings()[0].find("T/1/0: the verifier's replacement already has a "
                                             "parent"),
                  std::string::npos);
        EXPECT_NE(factory.warnings()[1].find("T: the verifier's replacement for the root"),
                  std::string::npos);
    }
    EXPECT_EQ(borrowed->getNbReference(), 1);
    elsewhere->forget();
}

// The cache and both trees are declared outside the inner scope so that they survive the factory,
// which is destroyed at its end.
TEST(UIViewFactoryTest, BitmapsOutliveTheFactoryThroughTheSharedCache)
{
    const UIDescription description = panelsFile();
    std::shared_ptr<UIBitmapCache> cache;
    ViewPtr first;
    ViewPtr second;
    {
        UIViewFactory factory;
        cache = factory.bitmapCache();
        first = build(factory, description, "Editor");
        second = build(factory, description, "Editor");
    }
    CBitmap* bitmapOfFirst = asContainer(asContainer(first.get())->getView(1))->getBackground();
    CBitmap* bitmapOfSecond = asContainer(asContainer(second.get())->getView(1))->getBackground();
    ASSERT_NE(bitmapOfFirst, nullptr);
    EXPECT_EQ(bitmapOfFirst, bitmapOfSecond); // loaded once
    // Both builds went through one factory and so one cache, which must hold a single entry for
    // the bitmap they share.
    EXPECT_EQ(cache->size(), 1u);
    // The factory is gone; the views still draw the bitmap it loaded.
    EXPECT_EQ(draw(first.get())->pixel(111, 11), kOrange);
    // Lets go of the views while the test still holds the cache.
    first.reset();
    second.reset();
}

} // namespace
