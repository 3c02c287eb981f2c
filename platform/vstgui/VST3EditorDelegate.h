#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <string_view>

// What an edit controller adds to its VST3Editor: custom views, sub-controllers, a look at
// each view built, the moments the view opens and closes, and which parameters are its own.
// The editor finds it by casting its controller, or is given one. Every answer defaults to
// doing nothing.
namespace VSTGUI
{
struct CPoint;
class CView;
class IController;
class UIAttributes;
class UIDescription;
class VST3Editor;

class VST3EditorDelegate
{
public:
    virtual ~VST3EditorDelegate() = default;

    // A view for a node's "custom-view-name", with one reference for the caller; null lets the
    // node's class build it.
    virtual CView* createCustomView(std::string_view name, const UIAttributes& attributes,
                                    const UIDescription& description, VST3Editor* editor)
    {
        return nullptr;
    }
    // A controller for the views below a "sub-controller" attribute; the editor owns it and
    // deletes it with those views.
    virtual IController* createSubController(std::string_view name,
                                             const UIDescription& description, VST3Editor* editor)
    {
        return nullptr;
    }
    // Sees each view built; returns it or a replacement (see IController::verifyView).
    virtual CView* verifyView(CView* view, const UIAttributes& attributes,
                              const UIDescription& description, VST3Editor* editor)
    {
        return view;
    }
    // The view is built and in the frame (also after a re-creation).
    virtual void didOpen(VST3Editor* editor) {}
    // The view is about to go (also before a re-creation).
    virtual void willClose(VST3Editor* editor) {}
    // The parameter under pos (frame coordinates) for the host's context menu; false leaves the
    // answer to the editor.
    virtual bool findParameter(const CPoint& pos, Steinberg::Vst::ParamID& resultTag,
                               VST3Editor* editor)
    {
        return false;
    }
    // A parameter the controller handles itself: its controls are not bound to the host.
    virtual bool isPrivateParameter(Steinberg::Vst::ParamID id) { return false; }
};

} // namespace VSTGUI
