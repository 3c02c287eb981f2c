/*
 * Registers the standard control classes with a view factory, so that template nodes naming them
 * become controls. A creator builds the control from the node's attributes, and most go through
 * registerControl, which then applies the shared tag and range and can do the same for a control
 * made elsewhere. COptionMenu is registered by itself because its entries decide its range.
 * Bitmaps are found through the description and loaded by the factory's cache, which the creators
 * share. Attributes that are missing or not understood mostly leave the control's own settings in
 * place.
 */
#include "platform/vstgui/UIStandardViews.h"

#include "platform/vstgui/CAnimKnob.h"
#include "platform/vstgui/CKickButton.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/vstgui/CSlider.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/CVuMeter.h"
#include "platform/vstgui/CXYPad.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace VSTGUI
{
namespace
{

// What every creator needs besides the node: where bitmaps live and the cache that keeps them.
struct Resources
{
    // Each creator that takes bitmaps holds a copy, so the cache lives at least as long as those
    // creators.
    std::shared_ptr<UIBitmapCache> cache;
    std::string folder;

    // An empty bitmap when the name or the file is unknown.
    CBitmap bitmap(const UIAttributes& attributes, std::string_view attribute,
                   const UIDescription& description) const
    {
        // Three steps lead to the pixels: the attribute gives a bitmap name, the description turns
        // the name into a path, and the cache loads the file at that path.
        const std::string* name = attributes.getAttributeValue(attribute);
        if (name == nullptr)
            return {};
        const std::string* path = description.lookupBitmapPath(*name);
        if (path == nullptr)
            return {};
        // The folder "/res" and the path "knob.png" give "/res/knob.png". By the rules of
        // std::filesystem an absolute path in the description replaces the folder.
        const CBitmap* loaded = cache->get((std::filesystem::path(folder) / *path).string());
        // The cache answers null for a file it could not load; callers get an empty bitmap and
        // need no null check.
        return loaded != nullptr ? *loaded : CBitmap();
    }
};

// The rect the factory will give the view, known up front because some controls size their
// frames from it.
CRect viewRect(const UIAttributes& attributes)
{
    CPoint origin;
    CPoint size;
    attributes.getPointAttribute("origin", origin);
    attributes.getPointAttribute("size", size);
    // A negative width or height becomes zero: a size of -5, 30 gives a rect of size 0, 30.
    return CRect(origin, CPoint(std::max<CCoord>(size.x, 0), std::max<CCoord>(size.y, 0)));
}

// Gives -1 both for a node without the attribute and for a text that is neither a known name nor a
// tag.
int32_t controlTag(const UIAttributes& attributes, const UIDescription& description)
{
    const std::string* name = attributes.getAttributeValue("control-tag");
    return name != nullptr ? description.lookupControlTag(*name) : -1;
}

// "vertical" or "horizontal"; anything else leaves fallback.
CControlOrientation orientation(const UIAttributes& attributes, CControlOrientation fallback)
{
    const std::string* text = attributes.getAttributeValue("orientation");
    if (text == nullptr)
        return fallback;
    if (*text == "vertical")
        return kVertical;
    if (*text == "horizontal")
        return kHorizontal;
    return fallback;
}

// Zero (the control's own choice) when absent or not positive.
CCoord frameHeight(const UIAttributes& attributes)
{
    double height = 0.0;
    attributes.getDoubleAttribute("height-of-one-image", height);
    return std::max(height, 0.0);
}

void applyRange(CControl& control, const UIAttributes& attributes)
{
    // Starts from the control's own ends, so a node that gives only one is checked against the
    // other. On a control from 0 to 1, a lone min-value of 5 fails min <= max and the range stays.
    double min = control.getMin();
    double max = control.getMax();
    // Two separate statements: joined by || in one condition, a min-value found first would keep
    // max-value from being read.
    const bool hasMin = attributes.getDoubleAttribute("min-value", min);
    const bool hasMax = attributes.getDoubleAttribute("max-value", max);
    // An inverted pair is malformed; half of it would drag the other end along.
    if ((hasMin || hasMax) && min <= max)
    {
        // Max first: with min <= max neither call moves the other end past its target.
        control.setMax(static_cast<float>(max));
        control.setMin(static_cast<float>(min));
    }
    // Comes after the range, since the default is clamped to the new ends: with a range of 0 to
    // 10, a default-value of 12 becomes 10.
    double defaultValue = 0.0;
    if (attributes.getDoubleAttribute("default-value", defaultValue))
        control.setDefaultValue(
            static_cast<float>(std::clamp(defaultValue, static_cast<double>(control.getMin()),
                                          static_cast<double>(control.getMax()))));
    // The current value was set under the old range and may now lie outside, so it is brought back
    // between the ends.
    control.bounceValue();
}

// Calls set only for a colour that resolves, by a name in the description or by a notation CColor
// reads; otherwise the control keeps the colour it has.
template <typename Setter>
void applyColour(const UIAttributes& attributes, std::string_view attribute,
                 const UIDescription& description, Setter set)
{
    const std::string* name = attributes.getAttributeValue(attribute);
    CColor colour;
    if (name != nullptr && description.lookupColor(*name, colour))
        set(colour);
}

// Leaves out alone and returns false when the attribute is absent or names no font in the
// description. Unlike colours, fonts have no notation to fall back on.
bool lookupFont(const UIAttributes& attributes, const UIDescription& description, CFontDesc& out)
{
    const std::string* name = attributes.getAttributeValue("font");
    const UIFontEntry* entry = name != nullptr ? description.lookupFont(*name) : nullptr;
    if (entry == nullptr)
        return false;
    // The two flags combine into one mask, so an entry can be bold and italic at once.
    const int32_t style =
        (entry->bold ? kBoldFace : kNormalFace) | (entry->italic ? kItalicFace : kNormalFace);
    out = CFontDesc(entry->family, entry->size, style);
    return true;
}

// Each attribute is applied independently of the others. Shared by the display, label and edit
// creators, which is why it takes their common base.
void applyTextAttributes(CParamDisplay& display, const UIAttributes& attributes,
                         const UIDescription& description)
{
    CFontDesc font;
    if (lookupFont(attributes, description, font))
        display.setFont(font);
    applyColour(attributes, "font-color", description,
                [&](const CColor& c) { display.setFontColor(c); });
    applyColour(attributes, "back-color", description,
                [&](const CColor& c) { display.setBackColor(c); });
    applyColour(attributes, "frame-color", description,
                [&](const CColor& c) { display.setFrameColor(c); });
    // Any other text keeps the display's present alignment.
    if (const std::string* align = attributes.getAttributeValue("text-alignment"))
    {
        if (*align == "left")
            display.setHoriAlign(kLeftText);
        else if (*align == "center")
            display.setHoriAlign(kCenterText);
        else if (*align == "right")
            display.setHoriAlign(kRightText);
    }
}

void applyTitle(CTextLabel& label, const UIAttributes& attributes)
{
    // A title that is present but empty is still set; only a missing one leaves the text alone.
    if (const std::string* title = attributes.getAttributeValue("title"))
        label.setText(*title);
}

// "menu-entries": entries separated by commas, each trimmed of surrounding spaces.
void applyMenuEntries(COptionMenu& menu, const UIAttributes& attributes)
{
    const std::string* text = attributes.getAttributeValue("menu-entries");
    // An empty attribute adds no entries; the loop would add one empty entry for it.
    if (text == nullptr || text->empty())
        return;
    std::string_view rest = *text;
    // "Low, , High" gives "Low", an empty entry and "High". Blank entries are kept so that those
    // after them hold their positions, and a trailing comma adds an empty last entry.
    while (true)
    {
        const size_t comma = rest.find(',');
        // Without a further comma, comma is npos and substr takes all that is left.
        std::string_view entry = rest.substr(0, comma);
        const size_t first = entry.find_first_not_of(" \t");
        const size_t last = entry.find_last_not_of(" \t");
        // A blank entry has no first character to keep, and its npos must not enter the
        // subtraction.
        entry = first == std::string_view::npos ? std::string_view()
                                                : entry.substr(first, last - first + 1);
        menu.addEntry(std::string(entry));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

// Called both for new controls and for custom views that are controls. A control-tag that cannot
// be resolved still sets the tag, to -1.
void applyControlAttributes(CControl& control, const UIAttributes& attributes,
                            const UIDescription& description)
{
    // Only what the node gives: a custom view keeps the tag its maker chose otherwise.
    if (attributes.hasAttribute("control-tag"))
        control.setTag(controlTag(attributes, description));
    applyRange(control, attributes);
}

// Registers a control class whose creator makes the control and then reads the shared
// attributes (tag, range) for it. A custom view of a node naming the class gets the shared
// attributes too, when it is a control.
template <typename Make>
void registerControl(UIViewFactory& factory, const char* name, Make make)
{
    factory.registerViewClass(
        name,
        [make](const UIAttributes& attributes, const UIDescription& description) -> CView*
        {
            // make must return a new control and never null, as it is dereferenced at once. The
            // shared attributes follow, so they override the tag and range from its constructor.
            CControl* control = make(attributes, description);
            applyControlAttributes(*control, attributes, description);
            return control;
        },
        [](CView& view, const UIAttributes& attributes, const UIDescription& description)
        {
            // The view was made elsewhere and need not be a control. If it is not, it stays
            // untouched and the result is false.
            auto* control = dynamic_cast<CControl*>(&view);
            if (control != nullptr)
                applyControlAttributes(*control, attributes, description);
            return control != nullptr;
        });
}

} // namespace

// The creators keep copies of what they need, so resourceFolder may go away after this returns.
void registerStandardViews(UIViewFactory& factory, const std::string& resourceFolder)
{
    const Resources resources{factory.bitmapCache(), resourceFolder};
    using A = const UIAttributes&;
    using D = const UIDescription&;

    registerControl(factory, "CKnob", [](A a, D) { return new CKnob(viewRect(a)); });
    registerControl(factory, "CAnimKnob",
                    [resources](A a, D d)
                    {
                        // Stays 0 when the node gives no count; a negative one is raised to 0
                        // below.
                        int32_t frames = 0;
                        a.getIntegerAttribute("sub-pixmaps", frames);
                        // The tag starts as -1 here and in the creators below that pass it;
                        // registerControl sets the node's tag afterwards.
                        return new CAnimKnob(viewRect(a), nullptr, -1, std::max(frames, 0),
                                             frameHeight(a), resources.bitmap(a, "bitmap", d));
                    });
    registerControl(factory, "CKickButton",
                    [resources](A a, D d)
                    {
                        return new CKickButton(viewRect(a), nullptr, -1,
                                               resources.bitmap(a, "bitmap", d), frameHeight(a));
                    });
    registerControl(factory, "COnOffButton",
                    [resources](A a, D d)
                    {
                        return new COnOffButton(viewRect(a), nullptr, -1,
                                                resources.bitmap(a, "bitmap", d), frameHeight(a));
                    });
    registerControl(factory, "CSlider",
                    [resources](A a, D d)
                    {
                        auto* slider =
                            new CSlider(viewRect(a), nullptr, -1, orientation(a, kHorizontal));
                        const CBitmap handle = resources.bitmap(a, "handle-bitmap", d);
                        // Without a loaded handle bitmap the slider keeps the handle it was built
                        // with.
                        if (handle.isLoaded())
                            slider->setHandleBitmap(handle);
                        return slider;
                    });
    // The entries set the menu's range, so they are read after the shared attributes.
    factory.registerViewClass("COptionMenu",
                              [](A a, D d) -> CView*
                              {
                                  // No registerControl here, so the tag goes straight to the
                                  // constructor, and min-value, max-value and default-value are
                                  // not read for a menu.
                                  auto* menu =
                                      new COptionMenu(viewRect(a), nullptr, controlTag(a, d),
                                                      orientation(a, kHorizontal));
                                  CFontDesc font;
                                  if (lookupFont(a, d, font))
                                      menu->setFont(font);
                                  applyMenuEntries(*menu, a);
                                  return menu;
                              });
    registerControl(factory, "CParamDisplay",
                    [](A a, D d)
                    {
                        auto* display = new CParamDisplay(viewRect(a));
                        applyTextAttributes(*display, a, d);
                        return display;
                    });
    registerControl(factory, "CTextLabel",
                    [](A a, D d)
                    {
                        auto* label = new CTextLabel(viewRect(a));
                        applyTextAttributes(*label, a, d);
                        applyTitle(*label, a);
                        return label;
                    });
    registerControl(factory, "CTextEdit",
                    [](A a, D d)
                    {
                        // The title becomes the initial text of the edit field, by the same
                        // function as for a label.
                        auto* edit = new CTextEdit(viewRect(a));
                        applyTextAttributes(*edit, a, d);
                        applyTitle(*edit, a);
                        return edit;
                    });
    registerControl(factory, "CXYPad", [](A a, D) { return new CXYPad(viewRect(a)); });
    registerControl(factory, "CVuMeter",
                    [resources](A a, D d)
                    {
                        // One is both the default and the least: a num-led of 0 or below is raised
                        // to 1.
                        int32_t leds = 1;
                        a.getIntegerAttribute("num-led", leds);
                        // Falls back to vertical, where the slider and the menu fall back to
                        // horizontal. Either bitmap may come out empty when its name or file is
                        // unknown.
                        return new CVuMeter(
                            viewRect(a), std::max(leds, 1), orientation(a, kVertical),
                            resources.bitmap(a, "bitmap", d), resources.bitmap(a, "off-bitmap", d));
                    });
}

} // namespace VSTGUI
