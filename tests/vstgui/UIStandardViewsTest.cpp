/*
 * Builds view trees from short XML templates through UIViewFactory and checks which attributes
 * reach the finished controls. describe wraps the views in a description with fixed resources, and
 * Built registers the standard views, parses that text and creates template "T", in this order.
 * The tests then fetch controls by their index in the template, so the order of the XML elements
 * and the indices must stay in step. One test also draws a tree into an image and checks pixels,
 * and the last one works with the factory directly because it must install a custom view creator
 * before the tree is made.
 */
#include "platform/vstgui/UIStandardViews.h"

#include "platform/vstgui/CAnimKnob.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CKickButton.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CSlider.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/CVuMeter.h"
#include "platform/vstgui/CXYPad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace
{
using namespace VSTGUI;

#ifndef KORVANE_UIDESC_DIR
// This fallback is a relative path, so it depends on the directory the tests are started in. A
// build that defines the macro itself takes precedence.
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

// Views are reference counted, so a ViewPtr gives up its one reference with forget() instead of
// deleting the view, which may still be held elsewhere.
struct Forget
{
    void operator()(CView* view) const { view->forget(); }
};
using ViewPtr = std::unique_ptr<CView, Forget>;

// The names defined here are the ones the tests can refer to: "halves", "absent", "ink", "big" and
// "cutoff", whose tag is 7. Other names, such as "red", have to resolve without the description.
std::string describe(std::string_view views)
{
    return std::string(R"(<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="halves" path="bitmaps/halves.png"/>
    <bitmap name="absent" path="bitmaps/absent.png"/>
  </bitmaps>
  <colors><color name="ink" rgb="#FFFFFF"/></colors>
  <fonts><font name="big" font-name="Arial" size="16" bold="true"/></fonts>
  <control-tags><control-tag name="cutoff" tag="7"/></control-tags>
  <template name="T" size="200, 100">)") +
           std::string(views) + "</template></vstgui-ui-description>";
}

// Builds template "T" with the standard views registered; the factory must outlive the tree.
struct Built
{
    // A constructor can't use the ASSERT macros, which return a value-less result, so failures are
    // recorded with EXPECT and construction goes on. Any factory warning counts as a failure too,
    // which means that templates built this way must produce none.
    explicit Built(std::string_view views)
    {
        registerStandardViews(factory, KORVANE_UIDESC_DIR);
        EXPECT_TRUE(description.parseString(describe(views))) << description.lastError();
        root = ViewPtr(factory.createView(description, "T", KORVANE_UIDESC_DIR));
        EXPECT_NE(root, nullptr);
        for (const std::string& warning : factory.warnings())
            ADD_FAILURE() << "warning: " << warning;
    }
    // Gives null when the root is no container or the view is not a T. The cast accepts derived
    // classes, so a test that needs the exact class has to compare typeid as well.
    template <typename T>
    T* child(int32_t index) const
    {
        auto* container = dynamic_cast<CViewContainer*>(root.get());
        CView* view = container != nullptr ? container->getView(index) : nullptr;
        return dynamic_cast<T*>(view);
    }

    // Members are destroyed in reverse order, so root, declared last, is released while the
    // factory and the description still exist. Moving it up would break that.
    UIViewFactory factory;
    UIDescription description;
    ViewPtr root;
};

// The position of each view here is its index in the expected table and in the child calls, so a
// new view belongs at the end or all later indices shift.
constexpr std::string_view kEveryClass = R"(
  <view class="CKnob" control-tag="cutoff" min-value="20" max-value="20000" default-value="440"/>
  <view class="CAnimKnob" control-tag="3" size="40, 10" bitmap="halves" sub-pixmaps="2"
        height-of-one-image="10"/>
  <view class="CKickButton" control-tag="'kick'" bitmap="absent"/>
  <view class="COnOffButton" min-value="-1" max-value="1"/>
  <view class="CSlider" orientation="vertical" size="20, 80" handle-bitmap="halves"/>
  <view class="COptionMenu" menu-entries="Saw, Square ,Triangle" font="big"/>
  <view class="CParamDisplay" text-alignment="right" back-color="#102030" frame-color="red"/>
  <view class="CTextLabel" title="Cutoff" font="big" font-color="ink" text-alignment="left"/>
  <view class="CTextEdit" title="Init"/>
  <view class="CXYPad" control-tag="9"/>
  <view class="CVuMeter" num-led="12" orientation="horizontal" bitmap="halves"
        off-bitmap="absent"/>
)";

TEST(UIStandardViewsTest, BuildsEveryClassWithItsAttributes)
{
    const Built built(kEveryClass);
    // type_info can't be copied, hence the reference member. Tags come in three forms: "cutoff"
    // resolves to 7 by name, "3" is a plain number, and 'kick' packs to 6B, 69, 63, 6B in
    // hexadecimal. Views without a control-tag report -1.
    const struct
    {
        const std::type_info& type;
        int32_t tag;
    } expected[] = {
        {typeid(CKnob), 7},          {typeid(CAnimKnob), 3},   {typeid(CKickButton), 0x6B69636B},
        {typeid(COnOffButton), -1},  {typeid(CSlider), -1},    {typeid(COptionMenu), -1},
        {typeid(CParamDisplay), -1}, {typeid(CTextLabel), -1}, {typeid(CTextEdit), -1},
        {typeid(CXYPad), 9},         {typeid(CVuMeter), -1},
    };
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(expected)); ++i)
    {
        SCOPED_TRACE(expected[i].type.name());
        auto* control = built.child<CControl>(i);
        ASSERT_NE(control, nullptr);
        // typeid on the dereferenced pointer gives the object's real class, so a base or derived
        // control made in place of the right one is caught.
        EXPECT_EQ(typeid(*control), expected[i].type);
        EXPECT_EQ(control->getTag(), expected[i].tag);
    }

    auto* knob = built.child<CKnob>(0);
    EXPECT_FLOAT_EQ(knob->getMin(), 20.0f);
    EXPECT_FLOAT_EQ(knob->getMax(), 20000.0f);
    EXPECT_FLOAT_EQ(knob->getDefaultValue(), 440.0f);
    // The value starts at the lower end of the range, 20, and not at the default of 440.
    EXPECT_FLOAT_EQ(knob->getValue(), 20.0f);

    auto* animKnob = built.child<CAnimKnob>(1);
    EXPECT_EQ(animKnob->getNumSubPixmaps(), 2);
    EXPECT_EQ(animKnob->getHeightOfOneImage(), 10.0);

    EXPECT_FLOAT_EQ(built.child<COnOffButton>(3)->getMin(), -1.0f);
    EXPECT_EQ(built.child<CSlider>(4)->getOrientation(), kVertical);
    // The handle takes the handle bitmap's size.
    EXPECT_EQ(built.child<CSlider>(4)->getHandleRect().getWidth(), 40.0);

    // Entries are split at commas and the blanks on either side are trimmed, as " Square " shows.
    // The maximum is the last index, so three entries give 2.
    auto* menu = built.child<COptionMenu>(5);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(1), "Square");
    EXPECT_EQ(menu->getEntry(2), "Triangle");
    EXPECT_FLOAT_EQ(menu->getMax(), 2.0f);

    auto* display = built.child<CParamDisplay>(6);
    EXPECT_EQ(display->getHoriAlign(), kRightText);
    // Three ways to name a colour meet here: a notation for the background, the built-in "red" for
    // the frame, and "ink" from the description for the label further down.
    EXPECT_EQ(display->getBackColor(), CColor(0x10, 0x20, 0x30));
    EXPECT_EQ(display->getFrameColor(), CColor(255, 0, 0));

    auto* label = built.child<CTextLabel>(7);
    EXPECT_EQ(label->getText(), "Cutoff");
    EXPECT_EQ(label->getFont(), CFontDesc("Arial", 16, kBoldFace));
    EXPECT_EQ(label->getFontColor(), CColor(255, 255, 255));
    EXPECT_EQ(label->getHoriAlign(), kLeftText);
    EXPECT_EQ(built.child<CTextEdit>(8)->getText(), "Init");

    auto* meter = built.child<CVuMeter>(10);
    EXPECT_EQ(meter->getNbLed(), 12);
    EXPECT_FLOAT_EQ(meter->getDefaultValue(), 0.0f);
}

// Each view carries one bad value; the control keeps what it has without that attribute.
TEST(UIStandardViewsTest, IgnoresValuesItCannotRead)
{
    // Built turns warnings into failures, so this also shows that unreadable values are passed
    // over without one.
    const Built built(R"(
  <view class="CKnob" control-tag="no such tag" min-value="low" max-value="0.5x"/>
  <view class="CKnob" min-value="5" max-value="1" default-value="high"/>
  <view class="CSlider" orientation="diagonal"/>
  <view class="CVuMeter" num-led="-3" orientation="sideways"/>
  <view class="CTextLabel" text-alignment="middle" font="nope" font-color="not a colour"/>
  <view class="CAnimKnob" bitmap="nowhere" sub-pixmaps="many" height-of-one-image="-4"
        size="30, 30"/>
  <view class="COptionMenu" menu-entries=""/>
)");
    // The first knob has limits that are no numbers; "0.5x" fails for its trailing letter. The
    // second has readable ones, but 5 to 1 runs backwards, so the pair is dropped together. Both
    // keep 0 to 1 with a default of 0.5.
    for (int32_t i : {0, 1})
    {
        SCOPED_TRACE(i);
        auto* knob = built.child<CKnob>(i);
        EXPECT_EQ(knob->getTag(), -1);
        EXPECT_EQ(knob->getMin(), 0.0f);
        EXPECT_EQ(knob->getMax(), 1.0f);
        EXPECT_EQ(knob->getDefaultValue(), 0.5f);
    }
    EXPECT_EQ(built.child<CSlider>(2)->getOrientation(), kHorizontal);
    EXPECT_EQ(built.child<CVuMeter>(3)->getNbLed(), 1);
    // A label made directly supplies the expected values, so the test follows the class if its
    // defaults change.
    const CTextLabel defaults(CRect(0, 0, 1, 1));
    auto* label = built.child<CTextLabel>(4);
    EXPECT_EQ(label->getHoriAlign(), defaults.getHoriAlign());
    EXPECT_EQ(label->getFont(), defaults.getFont());
    EXPECT_EQ(label->getFontColor(), defaults.getFontColor());
    auto* animKnob = built.child<CAnimKnob>(5);
    // With the negative height refused, one image is as high as the view, 30 from its size
    // attribute.
    EXPECT_EQ(animKnob->getHeightOfOneImage(), 30.0);
    EXPECT_EQ(animKnob->getNumSubPixmaps(), 0);
    // Empty text means no entries, not a single blank one.
    EXPECT_EQ(built.child<COptionMenu>(6)->getNbEntries(), 0);
}

TEST(UIStandardViewsTest, DrawsLabelTextAndMeterLevel)
{
    const Built built(R"(
  <view class="CTextLabel" origin="0, 60" size="100, 30" title="WWW" font="big"
        font-color="ink" back-color="#000000" frame-color="#000000"/>
  <view class="CVuMeter" origin="150, 0" size="10, 40" num-led="4"/>
  <view class="CAnimKnob" origin="100, 0" size="20, 20" bitmap="absent"/>
)");
    built.child<CVuMeter>(1)->setValue(0.5f);
    CImageSurface picture(200, 100);
    auto* frame = new CFrame(CRect(0, 0, 200, 100));
    // Leaving the frame costs the view a reference, so this extra one keeps the tree alive for the
    // ViewPtr in built, which still has to release its own.
    built.root->remember();
    frame->addView(built.root.get());
    frame->drawAll(picture.context());
    // The tree is taken out before the frame is released, so the frame does not take the borrowed
    // root down with it.
    frame->removeView(built.root.get());
    frame->forget();

    // Background and frame are black and the text is white, so a bright red channel inside the
    // label can come only from a glyph. The threshold of 200 leaves room for softened edges.
    bool inked = false;
    for (int y = 60; y < 90 && !inked; ++y)
        for (int x = 0; x < 100 && !inked; ++x)
            inked = picture.pixel(x, y).red > 200;
    EXPECT_TRUE(inked) << "no white text in the label";
    // Two of four LEDs lit from the bottom: the bottom one shows the on colour, the top one not.
    const CColor bottom = picture.pixel(155, 35);
    // The meter covers x from 150 to 160 and y from 0 to 40. Four LEDs share that height, about
    // ten rows each, so y = 35 lies in the bottom one and y = 5 in the top one.
    const CColor top = picture.pixel(155, 5);
    EXPECT_GT(bottom.green, 200);
    EXPECT_LT(top.green, 100);
}

} // namespace

// A custom view of a node that also names a control class gets that class's tag and range, as
// far as the node gives them, like the views the class makes; a custom view that is no control
// keeps out of it.
TEST(UIStandardViewsTest, CustomViewsTakeTheTagAndRangeOfTheirNodesClass)
{
    // Declared before root, so that the tree is released first when the test ends.
    UIViewFactory factory;
    registerStandardViews(factory, KORVANE_UIDESC_DIR);
    UIDescription description;
    ASSERT_TRUE(description.parseString(describe(R"(
      <view class="CVuMeter" custom-view-name="Meter" control-tag="cutoff" max-value="4"/>
      <view class="CTextLabel" custom-view-name="Plain" control-tag="cutoff"/>
      <view custom-view-name="Meter" control-tag="cutoff"/>
      <view class="CTextLabel" custom-view-name="Label" font-color="ink"/>)")));
    // Set before createView, which calls it while building the tree. Any name other than "Meter"
    // and "Label" yields a plain CView, which is how "Plain" becomes a view that can't take a tag.
    factory.customViewCreator = [](std::string_view name, const UIAttributes&,
                                   const UIDescription&) -> CView*
    {
        if (name == "Meter")
            return new CVuMeter(CRect(), 3);
        if (name == "Label")
            return new CTextLabel(CRect(), "own", nullptr, 5);
        return new CView(CRect());
    };
    const ViewPtr root(factory.createView(description, "T", KORVANE_UIDESC_DIR));
    auto* container = dynamic_cast<CViewContainer*>(root.get());
    ASSERT_NE(container, nullptr);
    auto* classed = dynamic_cast<CVuMeter*>(container->getView(0));
    ASSERT_NE(classed, nullptr);
    EXPECT_EQ(classed->getTag(), 7);
    EXPECT_EQ(classed->getMax(), 4.0f);
    EXPECT_EQ(classed->getNbLed(), 3) << "the custom view itself is kept";
    // This node names a control tag but no class, so nothing applies the tag and the meter keeps
    // -1.
    auto* classless = dynamic_cast<CVuMeter*>(container->getView(2));
    ASSERT_NE(classless, nullptr);
    EXPECT_EQ(classless->getTag(), -1);
    auto* label = dynamic_cast<CTextLabel*>(container->getView(3));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTag(), 5) << "a node without a control tag leaves the view's";
    EXPECT_EQ(label->getText(), "own");
    EXPECT_NE(label->getFontColor(), CColor(255, 255, 255)) << "the view keeps its own look";
    // Only the second node mismatches: it asks for a CTextLabel but gets a plain view. "T/1" in
    // the warning is the template's name and the child's index, counted from 0.
    ASSERT_EQ(factory.warnings().size(), 1u);
    EXPECT_NE(factory.warnings()[0].find("T/1: the custom view is no CTextLabel"),
              std::string::npos)
        << factory.warnings()[0];
}
