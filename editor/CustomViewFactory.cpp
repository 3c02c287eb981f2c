/*
 * Turns a node of the editor description into a view chosen by its name. createFrameworkCustomView
 * tries kick buttons, pads, unit texts and meters in turn, reading the attributes through a
 * NodeReader; a name that none of them takes goes to the plug-in in the processor's shared
 * EditorMessage. Number parsing never fails: unreadable text gives 0 and huge numbers give a
 * limit. The control tag has two uses: unit texts take its number as a position in the plug-in's
 * control list, while meters compare its name with the display names there.
 */
#include "editor/CustomViewFactory.h"

#include "editor/CKickButtonKiv.h"
#include "editor/CTextEditKiv.h"
#include "editor/CTextLabelKiv.h"
#include "editor/CVuMeterKiv.h"
#include "editor/CXYPadKiv.h"
#include "frame/CPlugIn.h"
#include "frame/vst3/Processor.h"
#include "platform/vstgui/UIAttributes.h"
#include "platform/vstgui/UIDescription.h"
#include "platform/vstgui/VST3Editor.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

using namespace VSTGUI;

namespace
{
constexpr float kMeterRedrawRate = 20.0f; // the editor redraws every 50 ms
constexpr std::string_view kTrimmed = " \t\n";
constexpr CColor kOpaqueWhite(255, 255, 255, 255);

// Saturates instead of wrapping, so a sum beyond the range stays at the nearest limit.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Base-10 integer parsing: leading blanks, a sign, then the digits up to the first other
// character; 0 without digits, the int32 limits beyond them.
int32_t parseInteger(std::string_view text)
{
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int64_t value = 0;
    // The limit is one above the int32 maximum so that -2147483648 can still be reached; a
    // positive value is brought back by the final clamp. Capping after each digit also keeps value
    // * 10 far inside int64, however long the text is.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    // "12px" gives 12, " -7" gives -7 and a lone "-" gives 0.
    return clampToInt32(negative ? -value : value);
}

// The number right after the first occurrence of marker in text; 0 without the marker.
int32_t numberAfter(std::string_view text, std::string_view marker)
{
    const size_t at = text.find(marker);
    // Parsing stops at the first character that is no digit, so in "AnalogMeterView_H65_Z52" the
    // marker "_H" gives 65 and "_Z" gives 52.
    return at == std::string_view::npos ? 0 : parseInteger(text.substr(at + marker.size()));
}

// The result points into text and is valid only as long as the characters behind it.
std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos)
        return {};
    // The search from the end must find something, because first already points at a character to
    // keep.
    return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

struct IntPair
{
    int32_t x = 0;
    int32_t y = 0;
};

// The attributes of one node as the framework reads them.
class NodeReader
{
public:
    // Keeps references and a bare pointer, so a reader must not outlive the call that supplied
    // them. The editor may be null: there is then no listener, and the resource folder is empty.
    NodeReader(const UIAttributes& attributes, const UIDescription& description, VST3Editor* editor)
        : m_attributes(attributes), m_description(description), m_editor(editor)
    {
    }

    bool has(std::string_view name) const { return m_attributes.hasAttribute(name); }
    // Absent counts as empty.
    std::string text(std::string_view name) const
    {
        const std::string* value = m_attributes.getAttributeValue(name);
        return value ? *value : std::string();
    }
    // Differs from has for an attribute that is present but empty: has says yes, hasText says no.
    bool hasText(std::string_view name) const { return !text(name).empty(); }

    // Two integers split at the first comma; without a comma 0 and 0.
    IntPair pair(std::string_view name) const
    {
        const std::string value = text(name);
        const size_t comma = value.find(',');
        if (comma == std::string::npos)
            return {};
        // "10, 20" gives 10 and 20, as the blank is skipped; in "5,6,7" the second number ends at
        // the next comma, giving 5 and 6.
        return {parseInteger(std::string_view(value).substr(0, comma)),
                parseInteger(std::string_view(value).substr(comma + 1))};
    }
    CRect rect() const
    {
        const IntPair origin = pair("origin");
        const IntPair size = pair("size");
        // The sums are made in CCoord, because two large int32 values could overflow when added as
        // integers.
        return CRect(origin.x, origin.y, static_cast<CCoord>(origin.x) + size.x,
                     static_cast<CCoord>(origin.y) + size.y);
    }
    int32_t integer(std::string_view name) const { return parseInteger(text(name)); }
    // Only the exact text "true" counts; "True", "1" and an absent attribute are all false.
    bool flag(std::string_view name) const { return text(name) == "true"; }
    // Unresolved colours are opaque white.
    CColor colour(std::string_view name) const
    {
        CColor colour;
        return m_description.lookupColor(text(name), colour) ? colour : kOpaqueWhite;
    }
    // The attribute's value + ".png" from the editor's resources; empty when missing.
    static std::string imageFile(const std::string& value) { return value + ".png"; }
    std::string resourceFolder() const
    {
        return m_editor ? m_editor->getResourceFolder() : std::string();
    }
    CBitmap image(std::string_view name) const
    {
        return CBitmap((std::filesystem::path(resourceFolder()) / imageFile(text(name))).string());
    }
    int32_t tag() const { return m_description.lookupControlTag(text("control-tag")); }
    IControlListener* listener() const
    {
        return m_editor ? m_editor->getControlListener(text("control-tag")) : nullptr;
    }

private:
    const UIAttributes& m_attributes;
    const UIDescription& m_description;
    VST3Editor* m_editor;
};

CView* makeKickButton(std::string_view name, const NodeReader& node)
{
    const IntPair offset = node.pair("background-offset");
    auto* button = new CKickButtonKiv(node.rect(), node.listener(), node.tag(),
                                      node.image("bitmap"), CPoint(offset.x, offset.y));
    // The plain name and the one ending in U share the last branch and kick on release.
    if (name == "MarlixKickButtonDU")
        button->m_kickMode = CKickButtonKiv::kickOnPressAndRelease;
    else if (name == "MarlixKickButtonD")
        button->m_kickMode = CKickButtonKiv::kickOnPress;
    else
        button->m_kickMode = CKickButtonKiv::kickOnRelease;
    return button;
}

CView* makePad(std::string_view name, const NodeReader& node)
{
    auto* pad = new CXYPadKiv(node.rect());
    // Both names give the same class; this flag alone confines the handle to the diamond.
    pad->m_isJoystick = name == "Joystick";
    pad->setBackColor(node.colour("back-color"));
    pad->setFrameColor(node.colour("frame-color"));
    pad->setFontColor(node.colour("font-color"));
    pad->setFrameWidth(node.integer("frame-width"));
    // CXYPadKiv also uses this radius as the handle's diameter, so it matters even without the
    // round-rect style.
    pad->setRoundRectRadius(node.integer("round-rect-radius"));
    int32_t style = 0;
    if (node.flag("style-round-rect"))
        style |= kRoundRectStyle;
    if (node.flag("style-no-frame"))
        style |= kNoFrame;
    pad->setStyle(style);
    return pad;
}

// The descriptor at list position tag, or null.
const CControlSpec* descriptorAt(const CPlugIn& plugIn, int32_t tag)
{
    // May also return null for a valid position if the list holds null there, so callers have to
    // test the result.
    if (tag < 0 || static_cast<uint32_t>(tag) >= plugIn.m_controls.count())
        return nullptr;
    return plugIn.m_controls.getAt(static_cast<uint32_t>(tag));
}

// A template, so that one function serves both text classes; all it needs is an m_units member
// that takes a string.
template <typename UnitsControl>
CView* withUnits(UnitsControl* control, const CControlSpec& descriptor)
{
    // The copy is needed because trimmed returns only a view into the descriptor's own text.
    control->m_units = std::string(trimmed(descriptor.units.c_str()));
    return control;
}

CView* makeUnitsText(std::string_view name, const NodeReader& node, const CPlugIn& plugIn)
{
    const int32_t tag = node.tag();
    const CControlSpec* descriptor = descriptorAt(plugIn, tag);
    // Without a descriptor there are no units to show. The null goes straight back to the caller,
    // and the plug-in is not asked for a view.
    if (descriptor == nullptr)
        return nullptr;
    // Without this test an absent attribute would ask for a file called just ".png".
    const CBitmap background = node.hasText("bitmap") ? node.image("bitmap") : CBitmap();
    if (name == "UnitsEdit")
        return withUnits(
            new CTextEditKiv(node.rect(), node.listener(), tag, node.text("title"), background, 0),
            *descriptor);
    return withUnits(new CTextLabelKiv(node.rect(), node.text("title"), background, 0),
                     *descriptor);
}

// Ballistics from the descriptors named like the meter's control tag; the last one wins.
void initBallistics(CVuMeterKiv& meter, const NodeReader& node, const CPlugIn& plugIn)
{
    const std::string tagName = node.text("control-tag");
    if (tagName.empty())
        return;
    for (uint32_t i = 0; i < plugIn.m_controls.count(); ++i)
    {
        const CControlSpec* spec = plugIn.m_controls.getAt(i);
        if (spec == nullptr || !(spec->displayName == tagName.c_str()))
            continue;
        // An analog meter takes its ballistics only from a descriptor that has a meter source; a
        // bar accepts a match on the name alone.
        if (meter.m_analog && spec->meterSource == nullptr)
            continue;
        // The meter calls the detector once per redraw, so the redraw rate is the rate it is
        // given. If no descriptor matches, this is never reached and the detector keeps its
        // initial settings.
        meter.m_detector.init(kMeterRedrawRate, true, spec->detectorMode, spec->meterAttackMs,
                              spec->meterReleaseMs, spec->detectorLogScale);
        meter.m_detector.reset();
    }
}

// Asks only whether the attributes are present, not whether they hold anything. Even an analog
// meter, which draws from the on picture alone, needs "off-bitmap" here; a meter name that lacks
// one of the five goes to the plug-in instead.
bool hasMeterAttributes(const NodeReader& node)
{
    for (std::string_view name : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
        if (!node.has(name))
            return false;
    return true;
}

CView* makeMeter(std::string_view name, const NodeReader& node, const CPlugIn& plugIn, bool analog)
{
    const int32_t leds = node.integer("num-led");
    // Analog names carry numbers after the type, so they are searched for the word; bar names must
    // match exactly.
    const bool inverted = analog ? name.find("InvertedAnalogMeterView") != std::string_view::npos
                                 : name == "InvertedMeterView";
    auto* meter = new CVuMeterKiv(node.rect(), node.image("bitmap"), node.image("off-bitmap"), leds,
                                  inverted, analog, kVertical);
    if (analog)
    {
        // Without "_H" in the name the height is 0, and drawNeedle then stays at the first frame.
        meter->m_frameHeight = numberAfter(name, "_H");
        // For a film strip, "num-led" gives the number of frames.
        meter->m_frameCount = leds;
        meter->m_zeroFrame = numberAfter(name, "_Z");
    }
    initBallistics(*meter, node, plugIn);
    return meter;
}

// Hands any other name to the plug-in, which answers with its own view or null.
CView* requestFromPlugIn(Deva2DEV3::Processor& processor, std::string_view name,
                         const NodeReader& node)
{
    // Alive until onEditorMessage returns.
    const std::string viewName(name);
    // Returns an empty name for an absent attribute, so the plug-in can tell "no picture" from a
    // file name.
    const auto imageName = [&](std::string_view attribute) {
        return node.hasText(attribute) ? NodeReader::imageFile(node.text(attribute))
                                       : std::string();
    };
    const std::string bitmapName = imageName("bitmap");
    const std::string handleBitmapName = imageName("handle-bitmap");
    // The off picture is passed on only when there is no handle picture; with both attributes set,
    // the handle wins.
    const std::string offBitmapName = handleBitmapName.empty() ? imageName("off-bitmap") : "";
    const std::string orientation = node.text("orientation");
    const std::string resourceFolder = node.resourceFolder();
    const CColor backColor = node.colour("back-color");
    const CColor frameColor = node.colour("frame-color");
    const CColor fontColor = node.colour("font-color");

    EditorMessage& message = processor.editorMessage();
    message.code = customViewRequest;
    message.viewName = viewName.c_str();
    message.auxText = "";
    // The record is shared between calls, so these pointers are set to null before the plug-in can
    // read what an earlier message left in them.
    message.editorView = nullptr;
    message.parentWindow = nullptr;
    message.listener = nullptr;
    message.bundleRef = nullptr;
    message.customViewWanted = false;
    message.width = 0;
    message.height = 0;
    if (node.hasText("control-tag"))
    {
        message.tag = node.tag();
        message.listener = node.listener();
    }
    const IntPair origin = node.pair("origin");
    const IntPair size = node.pair("size");
    message.left = origin.x;
    message.top = origin.y;
    // The sum is made in 64 bits and then limited: an origin of 2147483600 with a size of 100
    // gives 2147483647 rather than a negative edge.
    message.bottom = clampToInt32(int64_t{origin.y} + size.y);
    message.right = clampToInt32(int64_t{origin.x} + size.x);
    const IntPair offset = node.pair("background-offset");
    message.offsetX = offset.x;
    message.offsetY = offset.y;
    message.bitmapName = bitmapName.c_str();
    message.handleBitmapName = handleBitmapName.c_str();
    message.offBitmapName = offBitmapName.c_str();
    message.orientation = orientation.c_str();
    message.resourceFolder = resourceFolder.c_str();
    // A null pointer tells the plug-in that the attribute is absent. A colour that is named but
    // cannot be resolved arrives as opaque white.
    message.backColor = node.hasText("back-color") ? &backColor : nullptr;
    message.frameColor = node.hasText("frame-color") ? &frameColor : nullptr;
    message.fontColor = node.hasText("font-color") ? &fontColor : nullptr;
    message.frameWidth = node.integer("frame-width");
    message.roundRectRadius = node.integer("round-rect-radius");
    message.heightOfOneImage = node.integer("height-of-one-image");
    message.subPixmaps = node.integer("sub-pixmaps");
    message.roundRect = node.flag("style-round-rect");
    message.noFrame = node.flag("style-no-frame");

    void* view = processor.plugIn()->onEditorMessage(&message);

    // The record outlives this call: leave no pointer to what dies with it.
    message.viewName = "";
    message.bitmapName = "";
    message.handleBitmapName = "";
    message.offBitmapName = "";
    message.orientation = "";
    message.backColor = nullptr;
    message.frameColor = nullptr;
    message.fontColor = nullptr;
    // The cast from void* is correct only if the plug-in converted a CView* to void*; a pointer to
    // a derived class may hold a different address.
    return static_cast<CView*>(view);
}
} // namespace

CView* createFrameworkCustomView(Deva2DEV3::Processor& processor, std::string_view name,
                                 const UIAttributes& attributes, const UIDescription& description,
                                 VST3Editor* editor)
{
    CPlugIn* plugIn = processor.plugIn();
    if (plugIn == nullptr || name.empty())
        return nullptr;
    const NodeReader node(attributes, description, editor);
    if (name == "MarlixKickButton" || name == "MarlixKickButtonDU" || name == "MarlixKickButtonU" ||
        name == "MarlixKickButtonD")
        return makeKickButton(name, node);
    if (name == "TrackPad" || name == "Joystick")
        return makePad(name, node);
    if (name == "UnitsEdit" || name == "UnitsLabel")
        return makeUnitsText(name, node, *plugIn);
    if (hasMeterAttributes(node))
    {
        // This also catches the inverted analog names, since they contain the same word; makeMeter
        // then tells the two apart.
        if (name.find("AnalogMeterView") != std::string_view::npos)
            return makeMeter(name, node, *plugIn, true);
        if (name == "InvertedMeterView" || name == "MeterView")
            return makeMeter(name, node, *plugIn, false);
    }
    return requestFromPlugIn(processor, name, node);
}
