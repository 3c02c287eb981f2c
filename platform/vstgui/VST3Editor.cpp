/*
 * Turns a named template of a UI description into a live view whose controls are tied to the
 * controller's parameters. getSize and open both load the description and settle the size first;
 * open then builds the tree through hooks set on the factory. The tree, its parameter listeners
 * and its sub-controllers travel together in one BuiltView, which releaseView takes apart in a
 * fixed order. During a build a stack of controllers decides who answers for the current node.
 * Once open, gestures reach the host through the listener found by the control's tag, while tick
 * delivers pending parameter changes and carries out a requested re-creation.
 */
#include "platform/vstgui/VST3Editor.h"

#include "platform/vst3/BundleResources.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/ParameterChangeListener.h"
#include "platform/vstgui/UIStandardViews.h"
#include "platform/vstgui/VST3EditorDelegate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace VSTGUI
{
using Steinberg::kResultFalse;
using Steinberg::kResultTrue;
using Steinberg::tresult;

namespace
{
constexpr std::string_view kControlTag = "control-tag";
constexpr std::string_view kCustomViewName = "custom-view-name";
constexpr std::string_view kSubController = "sub-controller";
constexpr std::string_view kSize = "size";
constexpr std::string_view kMinSize = "minSize";
constexpr std::string_view kMaxSize = "maxSize";

// Both ends are inclusive, so a size exactly at a limit is kept.
bool fits(const CPoint& size, const CPoint& minSize, const CPoint& maxSize)
{
    return size.x >= minSize.x && size.y >= minSize.y && size.x <= maxSize.x && size.y <= maxSize.y;
}

std::string sizeText(const CPoint& size)
{
    // %g drops needless decimals: 400.0 and 300.5 give "400 x 300.5". Even its longest output, 13
    // characters a number, fits the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%g x %g", size.x, size.y);
    return text;
}
} // namespace

// The delegate stays null when the controller does not implement that interface, so each use of it
// is guarded. Nothing is read from disk here.
VST3Editor::VST3Editor(Steinberg::Vst::EditController* controller, std::string templateName,
                       std::string xmlFile)
    : VSTGUIEditor(controller), m_templateName(std::move(templateName)),
      m_xmlFile(std::move(xmlFile)), m_resourceFolder(Steinberg::Vst::bundleResourcesFolder()),
      m_delegate(dynamic_cast<VST3EditorDelegate*>(controller)),
      m_factory(std::make_unique<UIViewFactory>())
{
}

VST3Editor::~VST3Editor()
{
    // Done here because virtual calls still reach this class's close() and its members still
    // exist; in the base destructor neither would be true.
    if (isOpen())
        removed();
}

void VST3Editor::setResourceFolder(std::string folder)
{
    // An open view was built from the current folder, so a change is ignored, without an error,
    // until it closes.
    if (isOpen())
        return;
    m_resourceFolder = std::move(folder);
    // Makes the next loadDescription parse again and register the standard controls anew, with
    // creators that use the new folder.
    m_descriptionLoaded = false;
}

bool VST3Editor::loadDescription()
{
    if (m_descriptionLoaded)
        return true;
    const std::string path = (std::filesystem::path(m_resourceFolder) / m_xmlFile).string();
    // A failure leaves m_descriptionLoaded false, so the next call tries the file again.
    if (!m_description.parseFile(path))
    {
        m_lastError = m_description.lastError();
        return false;
    }
    m_lastError.clear();
    // The standard controls read their bitmaps from the folder of this description.
    registerStandardViews(*m_factory, m_resourceFolder);
    m_descriptionLoaded = true;
    return true;
}

void VST3Editor::setIdleRate(uint32_t ms)
{
    // Zero is raised to 1 ms so that the timer never gets an empty period.
    m_idleRate = std::max<uint32_t>(ms, 1);
    if (m_timer)
        m_timer->setFireTime(m_idleRate);
}

int32_t VST3Editor::getKnobMode() const
{
    Steinberg::FUnknownPtr<Steinberg::Vst::IEditController2> controller2(
        getController() ? getController()->unknownCast() : nullptr);
    // A null controller and one without IEditController2 both end here. The interface only decides
    // whether the host's mode counts; the mode itself is read from a static function.
    if (!controller2)
        return kCircularMode;
    return Steinberg::Vst::EditController::getHostKnobMode();
}

// Writes out only on success and changes nothing of the view, so a caller can refuse a template
// while the old one is still showing.
bool VST3Editor::readTemplateSize(const std::string& templateName, TemplateSize& out)
{
    const std::string name = '"' + templateName + '"';
    const UINode* node = m_description.getTemplate(templateName);
    if (node == nullptr)
    {
        m_lastError = "no template " + name + " in the UI description";
        return false;
    }
    CPoint size;
    if (!node->attributes.getPointAttribute(kSize, size))
    {
        m_lastError = "template " + name + " has no size";
        return false;
    }
    // Refused rather than limited: a template drawn at another size than its own is cut off
    // or sits in a corner.
    const double scale = getContentScaleFactor();
    if (!fitsScreen(size, scale))
    {
        char limits[96];
        std::snprintf(limits, sizeof limits, " is outside %d to %d pixels a side at scale %g",
                      static_cast<int>(kMinPixels), static_cast<int>(kMaxPixels), scale);
        m_lastError = "template " + name + ": size " + sizeText(size) + limits;
        return false;
    }
    // Both limits start at the size itself. This relies on getPointAttribute leaving the point as
    // it was when the attribute is missing, which then gives a view of fixed size.
    CPoint minSize = size;
    CPoint maxSize = size;
    node->attributes.getPointAttribute(kMinSize, minSize);
    node->attributes.getPointAttribute(kMaxSize, maxSize);
    // Limits beyond a screen's are limited by the view (setSizeLimits); limits that leave out
    // the template's own size are widened to it.
    out.size = size;
    // Each axis is widened on its own: a size of 400 x 300 with minSize 500 x 200 gives a minimum
    // of 400 x 200, and maxSize 350 x 600 gives a maximum of 400 x 600.
    out.minSize = CPoint(std::min(minSize.x, size.x), std::min(minSize.y, size.y));
    out.maxSize = CPoint(std::max(maxSize.x, size.x), std::max(maxSize.y, size.y));
    return true;
}

bool VST3Editor::takeTemplateSize()
{
    TemplateSize size;
    if (!readTemplateSize(m_templateName, size))
        return false;
    // Must come before the check below, which compares with the limits as the view holds them, not
    // as the template states them.
    setSizeLimits(size.minSize, size.maxSize);
    const CPoint current = getPointSize();
    // A size of (0, 0) means none was set yet. With limits of 300 x 200 to 800 x 600, a current
    // 500 x 400 is kept, while 900 x 400 goes back to the template's size.
    if (current == CPoint() || !fits(current, getMinSize(), getMaxSize()))
        setPointSize(size.size);
    return true;
}

void VST3Editor::reportError()
{
    // m_reportedError is not cleared on success, so an error that returns unchanged after a good
    // spell stays silent; a different one in between makes it print again.
    if (m_lastError == m_reportedError)
        return;
    m_reportedError = m_lastError;
    std::fprintf(stderr, "Korvane editor: %s\n", m_lastError.c_str());
}

tresult PLUGIN_API VST3Editor::getSize(Steinberg::ViewRect* size)
{
    // An open view skips this, since reading the template again could replace the size it now has.
    // The steps run in order: without a description there is no template to measure.
    if (!isOpen() && !(loadDescription() && takeTemplateSize()))
    {
        reportError();
        return kResultFalse;
    }
    return VSTGUIEditor::getSize(size);
}

tresult PLUGIN_API VST3Editor::onSize(Steinberg::ViewRect* newSize)
{
    const tresult result = VSTGUIEditor::onSize(newSize);
    if (result == kResultTrue && m_view.root)
        m_view.root->setViewSize(getFrame()->getViewSize());
    return result;
}

bool VST3Editor::open(void*, Steinberg::FIDString)
{
    BuiltView built;
    // The first step that fails leaves its reason in m_lastError and skips the rest, before the
    // frame has been touched.
    if (!loadDescription() || !takeTemplateSize() || !buildTemplate(m_templateName, built))
    {
        reportError();
        return false;
    }
    // This may differ from the template's size, as takeTemplateSize keeps an earlier size that
    // fits; the root was built at the template's size and is brought to this one.
    const CRect size(CPoint(), getPointSize());
    getFrame()->setViewSize(size);
    m_view = std::move(built);
    m_view.root->setViewSize(size, false);
    getFrame()->addView(m_view.root);
    // Started once m_view is filled, because tick walks its listeners. The delegate is told last,
    // when tree and timer are both in place.
    m_timer = std::make_unique<CVSTGUITimer>(
        *getFrame(), [this](CVSTGUITimer*) { tick(); }, m_idleRate);
    if (m_delegate)
        m_delegate->didOpen(this);
    return true;
}

void VST3Editor::close()
{
    // The reverse of open: the delegate hears of it while the view is still whole, and the timer
    // stops before the listeners that tick uses are released.
    if (m_delegate)
        m_delegate->willClose(this);
    m_timer.reset();
    m_recreatePending = false;
    releaseView(m_view);
}

bool VST3Editor::exchangeView(const std::string& templateName)
{
    if (!isOpen())
        return false;
    TemplateSize size;
    if (!readTemplateSize(templateName, size))
        return false;
    BuiltView built;
    // The new tree is built in full beside the old one, so a failure up to here leaves the old
    // view showing.
    if (!buildTemplate(templateName, built))
        return false;
    // Not a close and an open: the delegate keeps its state (a view it made for the new tree
    // replaces its old one); a subclass hears of a re-creation through onIdle.
    releaseView(m_view);
    // The move only copies the raw root pointer, but BuiltView has no destructor that would
    // release it a second time.
    m_view = std::move(built);
    // tick passes m_templateName itself, so this can be a self-assignment, which std::string
    // allows.
    m_templateName = templateName;
    setSizeLimits(size.minSize, size.maxSize);
    getFrame()->addView(m_view.root);
    // When the request is refused the frame keeps its size, and the new root is fitted to that
    // instead.
    if (!requestViewSize(size.size))
        m_view.root->setViewSize(getFrame()->getViewSize());
    getFrame()->invalid();
    return true;
}

bool VST3Editor::buildTemplate(const std::string& templateName, BuiltView& built)
{
    // Read once for each build, so all knobs of a tree get the same mode.
    m_buildKnobMode = getKnobMode();
    m_controllerStack.clear();
    m_nodePushed.clear();
    // The factory calls this before it makes anything of a node, so a sub-controller named on the
    // node already answers for that node's own custom view and verification.
    m_factory->willCreateView = [this, &built](const UIAttributes& attributes)
    { nodeStarted(attributes, built); };
    m_factory->customViewCreator =
        [this](std::string_view, const UIAttributes& attributes, const UIDescription& description)
    { return currentController()->createView(attributes, description); };
    m_factory->verifyView = [this](CView* view, const UIAttributes& attributes)
    { return currentController()->verifyView(view, attributes, m_description); };
    m_factory->viewCreated = [this, &built](CView* view, const UIAttributes& attributes)
    { viewBuilt(view, attributes, built); };
    built.root = m_factory->createView(m_description, templateName, m_resourceFolder);
    // The hooks point at this build.
    m_factory->willCreateView = nullptr;
    m_factory->customViewCreator = nullptr;
    m_factory->verifyView = nullptr;
    m_factory->viewCreated = nullptr;
    if (built.root == nullptr)
    {
        m_lastError = m_factory->lastError();
        // There is no root to drop, but listeners and sub-controllers made before the failure may
        // be in built.
        releaseView(built);
        return false;
    }
    return true;
}

void VST3Editor::releaseView(BuiltView& built)
{
    // The tree goes first: a text edit losing the focus commits through its binding, and a
    // control leaving in the middle of a gesture ends it.
    if (built.root)
    {
        // A root that was added belongs to its parent, and removal gives up that reference; one
        // never added still has the reference the factory handed over.
        if (CViewContainer* parent = built.root->getParentView())
            parent->removeView(built.root);
        else
            built.root->forget();
        built.root = nullptr;
    }
    for (auto& entry : built.listeners)
        entry.second->release();
    built.listeners.clear();
    // Sub-controllers go last, since controls can have them as listeners and may call them while
    // the tree is being taken down.
    built.subControllers.clear();
}

IController* VST3Editor::currentController()
{
    // An empty stack means that no enclosing node brought a sub-controller, so the editor itself
    // answers.
    return m_controllerStack.empty() ? this : m_controllerStack.back();
}

void VST3Editor::nodeStarted(const UIAttributes& attributes, BuiltView& built)
{
    bool pushed = false;
    const std::string* name = attributes.getAttributeValue(kSubController);
    if (name != nullptr && !name->empty())
    {
        // Asks the controller in charge at this point, so a nested sub-controller is made by the
        // one around it.
        if (IController* sub = currentController()->createSubController(*name, m_description))
        {
            // built owns the sub-controller; the stack only borrows it for the length of the
            // build.
            built.subControllers.emplace_back(sub);
            m_controllerStack.push_back(sub);
            pushed = true;
        }
    }
    // Recorded for every node, pushed or not, so viewBuilt can undo exactly its own. A root with a
    // sub-controller and a plain child give {true, false}: finishing the child leaves the stack
    // alone, finishing the root pops it.
    m_nodePushed.push_back(pushed);
}

void VST3Editor::viewBuilt(CView* view, const UIAttributes& attributes, BuiltView& built)
{
    if (auto* control = dynamic_cast<CControl*>(view))
    {
        const std::string* tagName = attributes.getAttributeValue(kControlTag);
        control->setListener(
            currentController()->getControlListener(tagName ? *tagName : std::string_view()));
        if (auto* knob = dynamic_cast<CKnob*>(control))
        {
            // Checked before the cast, because getKnobMode is virtual and can return any integer.
            const bool known = m_buildKnobMode == kCircularMode ||
                               m_buildKnobMode == kRelativCircularMode ||
                               m_buildKnobMode == kLinearMode;
            knob->setKnobMode(known ? static_cast<CKnobMode>(m_buildKnobMode) : kCircularMode);
        }
        // Binding does not depend on the listener set above: a control that reports to a
        // sub-controller is still tied to its parameter.
        bindControl(*control, built);
    }
    // This node's sub-controller governs it and everything inside it, no further.
    if (!m_nodePushed.empty())
    {
        if (m_nodePushed.back())
            m_controllerStack.pop_back();
        m_nodePushed.pop_back();
    }
}

void VST3Editor::bindControl(CControl& control, BuiltView& built)
{
    // Negative tags mean no parameter. They must be caught before the cast to the unsigned id,
    // where -1 would become 4294967295.
    if (control.getTag() < 0 || getController() == nullptr)
        return;
    const auto id = static_cast<ParamID>(control.getTag());
    // Left without a listener, such a control is not found by listenerOf, so the editor sends none
    // of its edits to the host.
    if (m_delegate && m_delegate->isPrivateParameter(id))
        return;
    Steinberg::Vst::Parameter* parameter = getController()->getParameterObject(id);
    if (parameter == nullptr)
        return;
    // A reference into the map: the first control of an id finds null and creates the listener in
    // place, later ones share it. A knob and a text edit with tag 5 make one entry with two
    // controls.
    ParameterChangeListener*& listener = built.listeners[id];
    if (listener == nullptr)
        listener = new ParameterChangeListener(getController(), parameter);
    listener->addControl(&control);
}

ParameterChangeListener* VST3Editor::getParameterChangeListener(ParamID id) const
{
    const auto it = m_view.listeners.find(id);
    return it == m_view.listeners.end() ? nullptr : it->second;
}

ParameterChangeListener* VST3Editor::listenerOf(const CControl* control) const
{
    if (control == nullptr || control->getTag() < 0)
        return nullptr;
    ParameterChangeListener* listener =
        getParameterChangeListener(static_cast<ParamID>(control->getTag()));
    // A matching tag is not enough: the control must have been added to that listener, so one that
    // merely carries the same number is not taken for bound.
    return listener && listener->containsControl(control) ? listener : nullptr;
}

void VST3Editor::valueChanged(CControl* control)
{
    ParameterChangeListener* listener = listenerOf(control);
    if (listener == nullptr)
        return;
    if (auto* edit = dynamic_cast<CTextEdit*>(control))
    {
        // A text the controller reads is one edit; a refused one changes nothing. Either way
        // the field shows the parameter's own text again.
        Steinberg::Vst::ParamValue normalized = 0.0;
        if (listener->parseText(edit->getText(), normalized))
            listener->performEdit(normalized);
        listener->updateControls();
        return;
    }
    listener->performEdit(control->getValueNormalized());
}

void VST3Editor::controlBeginEdit(CControl* control)
{
    // A text edit's commit is a gesture of its own (see valueChanged).
    if (dynamic_cast<CTextEdit*>(control) != nullptr)
        return;
    if (ParameterChangeListener* listener = listenerOf(control))
        listener->beginEdit();
}

void VST3Editor::controlEndEdit(CControl* control)
{
    if (dynamic_cast<CTextEdit*>(control) != nullptr)
        return;
    if (ParameterChangeListener* listener = listenerOf(control))
        listener->endEdit();
}

CView* VST3Editor::createView(const UIAttributes& attributes, const UIDescription& description)
{
    const std::string* name = attributes.getAttributeValue(kCustomViewName);
    if (m_delegate == nullptr || name == nullptr)
        return nullptr;
    return m_delegate->createCustomView(*name, attributes, description, this);
}

CView* VST3Editor::verifyView(CView* view, const UIAttributes& attributes,
                              const UIDescription& description)
{
    return m_delegate ? m_delegate->verifyView(view, attributes, description, this) : view;
}

IController* VST3Editor::createSubController(std::string_view name,
                                             const UIDescription& description)
{
    return m_delegate ? m_delegate->createSubController(name, description, this) : nullptr;
}

tresult PLUGIN_API VST3Editor::findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                             ParamID& resultTag)
{
    if (!isOpen())
        return kResultFalse;
    const CPoint where(xPos, yPos);
    if (m_delegate && m_delegate->findParameter(where, resultTag, this))
        return kResultTrue;
    // The cast gives null for an empty spot or a view that is not a control, and listenerOf
    // accepts null.
    const auto* control = dynamic_cast<CControl*>(getFrame()->getViewAt(where, true));
    if (ParameterChangeListener* listener = listenerOf(control))
    {
        resultTag = listener->getParameterID();
        return kResultTrue;
    }
    return kResultFalse;
}

void VST3Editor::tick()
{
    onTick();
    // Finished before any re-creation, which replaces the map this loop walks.
    for (auto& entry : m_view.listeners)
        entry.second->deliverPending();
    bool recreated = false;
    if (m_recreatePending)
    {
        // Cleared first, so a request made during the rebuild waits for the next tick, and a
        // failed rebuild is not repeated at every tick.
        m_recreatePending = false;
        recreated = exchangeView(m_templateName);
    }
    onIdle(recreated);
}

} // namespace VSTGUI
