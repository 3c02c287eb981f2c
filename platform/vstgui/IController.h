#pragma once

#include "platform/vstgui/IControlListener.h"

#include <string_view>

// What the view builder consults while it turns a template into views: who listens to each
// control, custom views, a last look at each view built, and controllers for parts of the
// template (a view's "sub-controller" attribute). Controls hear from their controller through
// IControlListener.
namespace VSTGUI
{
class CView;
class UIAttributes;
class UIDescription;

class IController : public IControlListener
{
public:
    // The listener for a control whose "control-tag" attribute reads controlTagName (empty
    // when it has none); by default this controller.
    virtual IControlListener* getControlListener(std::string_view controlTagName) { return this; }
    // A view for a node, or null to let the factory build it from its class. The new view
    // comes with one reference for the caller.
    virtual CView* createView(const UIAttributes& attributes, const UIDescription& description)
    {
        return nullptr;
    }
    // Sees each view once it is built, before it joins its parent. Returns the view to use: the
    // same one, or a new one (with one reference, no parent) that replaces it.
    virtual CView* verifyView(CView* view, const UIAttributes& attributes,
                              const UIDescription& description)
    {
        return view;
    }
    // A controller for the part of the template below a view with a "sub-controller"
    // attribute, or null for none. The caller owns it and keeps it while those views live.
    virtual IController* createSubController(std::string_view name,
                                             const UIDescription& description)
    {
        return nullptr;
    }
};

} // namespace VSTGUI
