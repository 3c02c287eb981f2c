/*
 * Turns a template node and its descendants into a tree of views, depth first. For a node,
 * buildNode announces it, makes the view (custom creator, then class registry, then a plain
 * fallback), applies the shared attributes, builds and attaches the children, and lets the
 * verifier swap the result before reporting it. A view travels upwards as a raw pointer carrying
 * one reference, which passes to the parent container or, for the root, to the caller. The error
 * and the warnings describe the latest createView, which clears both as it starts.
 */
#include "platform/vstgui/UIViewFactory.h"

#include "platform/vstgui/CViewContainer.h"

#include <algorithm>
#include <filesystem>

namespace VSTGUI
{
namespace
{
constexpr std::string_view kClass = "class";
constexpr std::string_view kCustomViewName = "custom-view-name";
constexpr std::string_view kOrigin = "origin";
constexpr std::string_view kSize = "size";
constexpr std::string_view kVisible = "visible";
constexpr std::string_view kMouseEnabled = "mouse-enabled";
constexpr std::string_view kBackgroundColor = "background-color";
constexpr std::string_view kBitmap = "bitmap";

constexpr const char* kContainerClass = "CViewContainer";
constexpr const char* kViewClass = "CView";

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// The index counts from 0: the third child of "main/0" is "main/0/2", so a warning can be traced
// to its node by counting siblings.
std::string childLocation(const std::string& parent, std::size_t index)
{
    return parent + "/" + std::to_string(index);
}
} // namespace

UIViewFactory::UIViewFactory(std::shared_ptr<UIBitmapCache> cache)
    : m_bitmaps(cache ? std::move(cache) : std::make_shared<UIBitmapCache>())
{
    // The built-in creators make empty rects because applyRect sets the real one afterwards, and
    // they need no applier as they have no attributes of their own.
    registerViewClass(kContainerClass,
                      [](const UIAttributes&, const UIDescription&) -> CView*
                      { return new CViewContainer(CRect()); });
    registerViewClass(kViewClass,
                      [](const UIAttributes&, const UIDescription&) { return new CView(CRect()); });
}

void UIViewFactory::registerViewClass(std::string name, ViewCreator create, ViewApplier apply)
{
    // Creator and applier are replaced together, so registering a known class again without an
    // applier drops the one it had.
    if (create)
        m_classes.insert_or_assign(std::move(name), ViewClass{std::move(create), std::move(apply)});
    else
        m_classes.erase(name);
}

bool UIViewFactory::isRegistered(std::string_view name) const
{
    return m_classes.find(name) != m_classes.end();
}

CView* UIViewFactory::createView(const UIDescription& description, std::string_view templateName,
                                 const std::string& resourceFolder)
{
    m_lastError.clear();
    m_warnings.clear();
    const UINode* root = description.getTemplate(templateName);
    // The one failure that returns null: below this point makeView falls back to a plain view
    // whenever a creator lets it down.
    if (root == nullptr)
    {
        m_lastError = "no template " + inQuotes(templateName) + " in the UI description";
        return nullptr;
    }
    const Build build{description, resourceFolder};
    return buildNode(*root, build, std::string(templateName), true);
}

CView* UIViewFactory::buildNode(const UINode& node, const Build& build, const std::string& where,
                                bool isRoot)
{
    // Runs before makeView so that the hook can prepare what the custom creator consults, as
    // VST3Editor does with its stack of sub-controllers.
    if (willCreateView)
        willCreateView(node.attributes);
    CView* view = makeView(node, build, where, isRoot);
    // The rect is set even when the node gives none, so a custom view without a "size" attribute
    // loses the size its creator gave it. Flags, in contrast, stay as they are when their
    // attribute is absent.
    applyRect(*view, node.attributes, where, isRoot);
    applyFlags(*view, node.attributes, where);
    if (auto* container = dynamic_cast<CViewContainer*>(view))
    {
        applyBackground(*container, node.attributes, build, where);
        buildChildren(*container, node, build, where);
    }
    else if (!node.children.empty())
    {
        warn(where, "not a container: its " + std::to_string(node.children.size()) +
                        " child view(s) are left out");
    }
    // A replacement is used as it comes: the rect, flags, background and children above went to
    // the view it displaces.
    if (verifyView)
        view = verified(view, node, where, isRoot);
    if (viewCreated)
        viewCreated(view, node.attributes);
    return view;
}

CView* UIViewFactory::verified(CView* view, const UINode& node, const std::string& where,
                               bool isRoot)
{
    CView* replacement = verifyView(view, node.attributes);
    // The identical pointer has to be caught here, or the forget() at the end would release the
    // very view being returned.
    if (replacement == nullptr || replacement == view)
        return view;
    if (replacement->getParentView() != nullptr)
    {
        warn(where, "the verifier's replacement already has a parent: kept the view built");
        return view;
    }
    // Only the root is held to this. A child's replacement may be a plain view even where the node
    // had children.
    if (isRoot && dynamic_cast<CViewContainer*>(replacement) == nullptr)
    {
        warn(where, "the verifier's replacement for the root is no container: kept the view "
                    "built");
        replacement->forget();
        return view;
    }
    view->forget();
    return replacement;
}

CView* UIViewFactory::makeView(const UINode& node, const Build& build, const std::string& where,
                               bool isRoot)
{
    // A node with children falls back to a container so that they survive a bad class: an unknown
    // class with two children becomes a CViewContainer holding both, without children it becomes a
    // CView.
    const bool asContainer = isRoot || !node.children.empty();
    const char* fallback = asContainer ? kContainerClass : kViewClass;
    CView* view = makeFromCustomCreator(node, build, where);
    if (view == nullptr)
        view = makeFromClass(node, build, where, fallback);
    // A creator that hands back a view living elsewhere breaks its contract: that view is
    // not ours to take.
    if (view != nullptr && view->getParentView() != nullptr)
    {
        warn(where, "the creator returned a view that already has a parent: made a plain " +
                        std::string(fallback));
        view = nullptr;
    }
    // A non-root view that cannot hold its children is kept, and buildNode warns about the
    // children instead.
    if (view != nullptr && isRoot && dynamic_cast<CViewContainer*>(view) == nullptr)
    {
        warn(where, "the template root must be a container: made a plain CViewContainer");
        view->forget();
        view = nullptr;
    }
    if (view == nullptr)
        view = asContainer ? new CViewContainer(CRect()) : new CView(CRect());
    return view;
}

CView* UIViewFactory::makeFromCustomCreator(const UINode& node, const Build& build,
                                            const std::string& where)
{
    const std::string* name = node.attributes.getAttributeValue(kCustomViewName);
    if (name == nullptr || !customViewCreator)
        return nullptr;
    CView* view = customViewCreator(*name, node.attributes, build.description);
    const std::string* className = node.attributes.getAttributeValue(kClass);
    // A view that has a parent goes back before the applier can write to it; makeView then turns
    // it down.
    if (view == nullptr || className == nullptr || view->getParentView() != nullptr)
        return view;
    const auto viewClass = m_classes.find(*className);
    if (viewClass == m_classes.end() || !viewClass->second.apply)
        return view;
    // A mismatch costs only the class's attributes. The custom view itself is kept.
    if (!viewClass->second.apply(*view, node.attributes, build.description))
        warn(where, "the custom view is no " + std::string(*className) +
                        ": the class's attributes are left out");
    return view;
}

CView* UIViewFactory::makeFromClass(const UINode& node, const Build& build,
                                    const std::string& where, const char* fallback)
{
    const std::string* className = node.attributes.getAttributeValue(kClass);
    // The fallback name serves the warning text only. Returning null is what makes makeView create
    // that view.
    const std::string made = ": made a plain " + std::string(fallback);
    if (className == nullptr)
    {
        // A template commonly leaves its class out; a view should name one.
        if (node.element != "template")
            warn(where, "no class" + made);
        return nullptr;
    }
    const auto creator = m_classes.find(*className);
    if (creator == m_classes.end())
    {
        warn(where, "unknown class " + inQuotes(*className) + made);
        return nullptr;
    }
    CView* view = creator->second.create(node.attributes, build.description);
    if (view == nullptr)
        warn(where, "class " + inQuotes(*className) + " made no view" + made);
    return view;
}

void UIViewFactory::buildChildren(CViewContainer& container, const UINode& node, const Build& build,
                                  const std::string& where)
{
    for (std::size_t i = 0; i < node.children.size(); ++i)
    {
        const std::string childWhere = childLocation(where, i);
        CView* child = buildNode(node.children[i], build, childWhere, false);
        // An accepted child's reference now belongs to the container, so it must not be released
        // here.
        if (!container.addView(child))
        {
            // Refused views (a frame) are still ours.
            warn(childWhere, "the container refused the view: left out");
            child->forget();
        }
    }
}

void UIViewFactory::applyRect(CView& view, const UIAttributes& attributes, const std::string& where,
                              bool isRoot)
{
    // The root sits at the top left of whatever it is put in.
    const CPoint origin = isRoot ? CPoint() : readPoint(attributes, kOrigin, where);
    CPoint size = readPoint(attributes, kSize, where);
    // Each axis is clamped separately: (-5, 20) becomes (0, 20).
    if (size.x < 0 || size.y < 0)
    {
        warn(where, "negative size: taken as 0");
        size = CPoint(std::max<CCoord>(size.x, 0), std::max<CCoord>(size.y, 0));
    }
    view.setViewSize(CRect(origin, size), false);
}

void UIViewFactory::applyFlags(CView& view, const UIAttributes& attributes,
                               const std::string& where)
{
    struct Flag
    {
        std::string_view name;
        void (CView::*set)(bool);
    };
    // A further on/off attribute needs only a row here, with a CView setter that takes a bool.
    static constexpr Flag kFlags[] = {{kVisible, &CView::setVisible},
                                      {kMouseEnabled, &CView::setMouseEnabled}};
    for (const Flag& flag : kFlags)
    {
        const std::string* text = attributes.getAttributeValue(flag.name);
        if (text == nullptr)
            continue;
        bool value = true;
        // Text that does not parse leaves the flag as the creator set it.
        if (UIAttributes::parseBoolean(*text, value))
            (view.*flag.set)(value);
        else
            warn(where, std::string(flag.name) + " " + inQuotes(*text) + " is not true or false");
    }
}

void UIViewFactory::applyBackground(CViewContainer& container, const UIAttributes& attributes,
                                    const Build& build, const std::string& where)
{
    // Colour and bitmap are independent, so an unknown colour still lets the bitmap load.
    if (const std::string* colourName = attributes.getAttributeValue(kBackgroundColor))
    {
        CColor colour;
        if (build.description.lookupColor(*colourName, colour))
            container.setBackgroundColor(colour);
        else
            warn(where, "unknown background-color " + inQuotes(*colourName));
    }
    const std::string* bitmapName = attributes.getAttributeValue(kBitmap);
    if (bitmapName == nullptr)
        return;
    const std::string* path = build.description.lookupBitmapPath(*bitmapName);
    if (path == nullptr)
    {
        warn(where, "unknown bitmap " + inQuotes(*bitmapName));
        return;
    }
    // The description maps the name to a path, which is joined to the folder: "img/back.png" under
    // "/res" gives "/res/img/back.png". An absolute path replaces the folder, as std::filesystem
    // defines for this operator.
    const std::string file = (std::filesystem::path(build.resourceFolder) / *path).string();
    if (CBitmap* bitmap = m_bitmaps->get(file))
        container.setBackground(bitmap);
    else
        warn(where, "bitmap " + inQuotes(*bitmapName) + ": cannot load " + inQuotes(file));
}

CPoint UIViewFactory::readPoint(const UIAttributes& attributes, std::string_view name,
                                const std::string& where)
{
    const std::string* text = attributes.getAttributeValue(name);
    CPoint point;
    // A missing attribute is no error and gives the default point; only text that is present but
    // unreadable is reported.
    if (text != nullptr && !UIAttributes::parsePoint(*text, point))
        warn(where, std::string(name) + " " + inQuotes(*text) + " is not a point \"x, y\"");
    return point;
}

void UIViewFactory::warn(const std::string& where, const std::string& message)
{
    m_warnings.push_back(where + ": " + message);
}

} // namespace VSTGUI
