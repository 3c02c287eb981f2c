#pragma once

#include "platform/vstgui/UIAttributes.h"
#include "platform/vstgui/UIBitmapCache.h"
#include "platform/vstgui/UIDescription.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Builds view trees from the templates of a UI description. Each node's "class" attribute picks
// a creator from a registry ("CViewContainer" and "CView" are built in); then the attributes
// every view shares are applied: "origin" and "size" (the rect, in the parent's coordinates),
// "visible", "mouse-enabled", and for containers "background-color" and "bitmap". Bad input
// never stops a build: what cannot be honoured is left out and noted in warnings().
//
// Containers point at bitmaps held by the factory's bitmap cache: keep the factory, or the
// cache from bitmapCache(), until every view built with it is gone.
namespace VSTGUI
{
class CView;
class CViewContainer;

class UIViewFactory final
{
public:
    // Makes a new view with one reference (which the factory takes over) from a node's
    // attributes; null when it cannot.
    using ViewCreator = std::function<CView*(const UIAttributes&, const UIDescription&)>;
    using CustomViewCreator = std::function<CView*(std::string_view customViewName,
                                                   const UIAttributes&, const UIDescription&)>;
    // Reads a class's own attributes (a control's tag, say) into a view made elsewhere; false
    // when the view is not of that class.
    using ViewApplier = std::function<bool(CView&, const UIAttributes&, const UIDescription&)>;
    using ViewCreatedCallback = std::function<void(CView*, const UIAttributes&)>;
    using NodeCallback = std::function<void(const UIAttributes&)>;
    // The view to use instead of the one built: the same one, null (keep it), or a new view
    // with one reference (which the factory takes over) and no parent.
    using ViewVerifier = std::function<CView*(CView*, const UIAttributes&)>;

    // Bitmaps go into cache, or into a cache of the factory's own when it is null.
    explicit UIViewFactory(std::shared_ptr<UIBitmapCache> cache = nullptr);

    // Adds a class, or replaces the creator of one; an empty creator removes the class. The
    // applier, when given, also serves custom views of nodes that name the class.
    void registerViewClass(std::string name, ViewCreator create, ViewApplier apply = {});
    bool isRegistered(std::string_view name) const;

    // The tree of the template, its root a container at (0, 0) sized from the template's "size"
    // (whatever the template's class, the root is a container); the caller owns its one
    // reference. Bitmap paths are relative to resourceFolder. Null, with lastError(), when the
    // description has no such template.
    CView* createView(const UIDescription& description, std::string_view templateName,
                      const std::string& resourceFolder);

    // Why the last createView returned null; empty after a success.
    const std::string& lastError() const { return m_lastError; }
    // What the last createView could not honour, in build order.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    const std::shared_ptr<UIBitmapCache>& bitmapCache() const { return m_bitmaps; }

    // Called as the build of a node starts, before anything of it is made; viewCreated ends it.
    NodeCallback willCreateView;
    // Asked first for a node with a "custom-view-name"; when it answers null, the class is used.
    // A custom view then gets the attributes of the node's class, when the class has an
    // applier and the view is of that class.
    CustomViewCreator customViewCreator;
    // Sees each view once it has its attributes and children, before viewCreated. A replacement
    // that cannot be used (one with a parent, or no container for the root) is left alone
    // (released when it has no parent) and the view built is kept, with a warning.
    ViewVerifier verifyView;
    // Called for each view once it has its attributes and children, before it joins its parent
    // (so children are reported before their parent, and the root last).
    ViewCreatedCallback viewCreated;

private:
    // The state of one createView.
    struct Build
    {
        const UIDescription& description;
        const std::string& resourceFolder;
    };

    CView* buildNode(const UINode& node, const Build& build, const std::string& where, bool isRoot);
    CView* makeView(const UINode& node, const Build& build, const std::string& where, bool isRoot);
    CView* makeFromCustomCreator(const UINode& node, const Build& build, const std::string& where);
    CView* verified(CView* view, const UINode& node, const std::string& where, bool isRoot);
    CView* makeFromClass(const UINode& node, const Build& build, const std::string& where,
                         const char* fallback);
    void buildChildren(CViewContainer& container, const UINode& node, const Build& build,
                       const std::string& where);
    void applyRect(CView& view, const UIAttributes& attributes, const std::string& where,
                   bool isRoot);
    void applyFlags(CView& view, const UIAttributes& attributes, const std::string& where);
    void applyBackground(CViewContainer& container, const UIAttributes& attributes,
                         const Build& build, const std::string& where);
    CPoint readPoint(const UIAttributes& attributes, std::string_view name,
                     const std::string& where);
    void warn(const std::string& where, const std::string& message);

    struct ViewClass
    {
        ViewCreator create;
        ViewApplier apply;
    };

    std::map<std::string, ViewClass, std::less<>> m_classes;
    std::shared_ptr<UIBitmapCache> m_bitmaps;
    std::string m_lastError;
    std::vector<std::string> m_warnings;
};

} // namespace VSTGUI
