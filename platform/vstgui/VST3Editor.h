#pragma once

#include "platform/vst3/VSTGUIEditor.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "platform/vstgui/IController.h"
#include "platform/vstgui/UIDescription.h"
#include "platform/vstgui/UIViewFactory.h"

#include "pluginterfaces/vst/ivstplugview.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The plug-in view built from a UI description: a template of the description, made with the
// standard controls and the delegate's custom views and sub-controllers, with every control
// whose tag is a published parameter bound to that parameter (see ParameterChangeListener).
// The editor is the controller of the template: bound controls report to it, and it turns their
// gestures into the host's beginEdit / performEdit / endEdit. A timer ticks at the idle rate
// while the view is open; a re-creation asked for in between happens at the next tick.
// UI thread throughout.
namespace VSTGUI
{
class CControl;
class ParameterChangeListener;
class VST3EditorDelegate;

class VST3Editor : public Steinberg::Vst::VSTGUIEditor,
                   public IController,
                   public Steinberg::Vst::IParameterFinder
{
public:
    using ParamID = Steinberg::Vst::ParamID;

    // The description is read from xmlFile in the resource folder (the bundle's Resources by
    // default) when first needed. The delegate is the controller, when it is one.
    VST3Editor(Steinberg::Vst::EditController* controller, std::string templateName,
               std::string xmlFile);
    ~VST3Editor() override;

    // Before the view opens: where the description and its bitmaps are.
    void setResourceFolder(std::string folder);
    const std::string& getResourceFolder() const { return m_resourceFolder; }
    void setDelegate(VST3EditorDelegate* delegate) { m_delegate = delegate; }
    VST3EditorDelegate* getDelegate() const { return m_delegate; }
    // The description, read on first use; false (with the reason on stderr) when it cannot be.
    bool loadDescription();
    const UIDescription& getUIDescription() const { return m_description; }
    // Why the description could not be read or the template not be built; empty otherwise.
    const std::string& getLastError() const { return m_lastError; }
    // What the last build could not honour (see UIViewFactory::warnings).
    const std::vector<std::string>& getWarnings() const { return m_factory->warnings(); }
    const std::string& getTemplateName() const { return m_templateName; }

    // The timer's period in ms (100 by default); takes effect at once on an open view.
    void setIdleRate(uint32_t ms);
    uint32_t getIdleRate() const { return m_idleRate; }

    // Replaces the view with another template of the description, now. False (the old view
    // stays) when there is no such template, its size would not fit a screen at the view's
    // scale, or the view is not open.
    bool exchangeView(const std::string& templateName);
    // Builds the current template afresh at the next tick.
    void requestRecreateView() { m_recreatePending = true; }
    bool isRecreateViewPending() const { return m_recreatePending; }

    // The binding of a parameter (null when no control shows it).
    ParameterChangeListener* getParameterChangeListener(ParamID id) const;

    // The knob mode applied to the knobs built: the host's (through IEditController2) by
    // default. Values other than the three CKnobMode ones give circular knobs.
    virtual int32_t getKnobMode() const;

    // IController: bound controls' gestures and values go to the host. A subclass extends
    // valueChanged (calling this one) to do more with an edit.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    // Custom views come from the delegate, sub-controllers too; verifyView asks it.
    CView* createView(const UIAttributes& attributes, const UIDescription& description) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const UIDescription& description) override;
    IController* createSubController(std::string_view name,
                                     const UIDescription& description) override;

    // IPlugView: the template's size, known before the view is attached; kResultFalse (and the
    // reason in getLastError) when the description cannot be read or the template's size would
    // not fit a screen at the view's scale (kMinPixels to kMaxPixels a side), which also keeps
    // the view from opening. Its minSize and maxSize are limited to what a screen holds. The
    // template's view follows the sizes the host gives.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    // IParameterFinder: the delegate's answer, else the bound control under the point.
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                ParamID& resultTag) SMTG_OVERRIDE;

    OBJ_METHODS(VST3Editor, VSTGUIEditor)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IParameterFinder)
    END_DEFINE_INTERFACES(VSTGUIEditor)
    REFCOUNT_METHODS(VSTGUIEditor)

protected:
    bool open(void* parent, Steinberg::FIDString platformType) override;
    void close() override;
    // Each tick, before anything else of it (pending changes, a re-creation).
    virtual void onTick() {}
    // Each tick, after a pending re-creation (viewRecreated tells whether one happened).
    virtual void onIdle(bool viewRecreated) {}

private:
    // A built template and what it needs while it lives.
    struct BuiltView
    {
        CView* root = nullptr;
        std::map<ParamID, ParameterChangeListener*> listeners;
        std::vector<std::unique_ptr<IController>> subControllers;
    };

    // A template's size and the limits around it, in points.
    struct TemplateSize
    {
        CPoint size;
        CPoint minSize;
        CPoint maxSize;
    };

    bool buildTemplate(const std::string& templateName, BuiltView& built);
    void releaseView(BuiltView& built);
    // False, with the reason in m_lastError, when there is no such template or its size would
    // not fit a screen at the current scale. The limits always hold the size.
    bool readTemplateSize(const std::string& templateName, TemplateSize& out);
    // Sets the template's limits, and its size unless the view has one within them already;
    // false as readTemplateSize.
    bool takeTemplateSize();
    // m_lastError on stderr, once for each new error (hosts ask for the size again and again).
    void reportError();
    void nodeStarted(const UIAttributes& attributes, BuiltView& built);
    void viewBuilt(CView* view, const UIAttributes& attributes, BuiltView& built);
    void bindControl(CControl& control, BuiltView& built);
    IController* currentController();
    // The binding a control belongs to, or null.
    ParameterChangeListener* listenerOf(const CControl* control) const;
    void tick();

    std::string m_templateName;
    std::string m_xmlFile;
    std::string m_resourceFolder;
    VST3EditorDelegate* m_delegate = nullptr;
    UIDescription m_description;
    bool m_descriptionLoaded = false;
    // Holds the bitmaps of every view built: it lives as long as the editor.
    std::unique_ptr<UIViewFactory> m_factory;
    BuiltView m_view;
    // The innermost controller first during a build; whether each node pushed one.
    std::vector<IController*> m_controllerStack;
    std::vector<bool> m_nodePushed;
    std::unique_ptr<CVSTGUITimer> m_timer;
    uint32_t m_idleRate = 100;
    bool m_recreatePending = false;
    int32_t m_buildKnobMode = 0;
    std::string m_lastError;
    std::string m_reportedError;
};

} // namespace VSTGUI
