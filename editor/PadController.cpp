/*
 * Ties one XY pad to two parameters in both directions. A drag reaches the controller through
 * controlBeginEdit, valueChanged and controlEndEdit; a parameter change comes back through update,
 * which calls showParameters. A change on another thread only sets m_pending, and the pad follows
 * once deliverPending is called. The UI thread is taken to be the one that runs the constructor,
 * so the object must be created there.
 */
#include "editor/PadController.h"

#include "editor/VST3EditorKiv.h"
#include "platform/vstgui/CXYPad.h"

#include "base/source/updatehandler.h"

using namespace VSTGUI;
using namespace Steinberg;

PadController::PadController(IController* parent, Vst::EditController* controller,
                             Vst::Parameter* xParameter, Vst::Parameter* yParameter)
    : DelegationController(parent), m_controller(controller), m_xParameter(xParameter),
      m_yParameter(yParameter), m_editor(dynamic_cast<VST3EditorKiv*>(parent)),
      m_uiThread(std::this_thread::get_id())
{
    if (m_editor)
        m_editor->attachPad(this);
    // Parameters tell their dependents through the update handler, which exists once asked for.
    UpdateHandler::instance();
    if (m_xParameter)
        m_xParameter->addDependent(this);
    if (m_yParameter)
        m_yParameter->addDependent(this);
}

// Undoes the constructor's registrations, so that neither the editor nor a parameter keeps a
// pointer to a destroyed object.
PadController::~PadController()
{
    if (m_editor)
        m_editor->detachPad(this);
    if (m_xParameter)
        m_xParameter->removeDependent(this);
    if (m_yParameter)
        m_yParameter->removeDependent(this);
}

Vst::ParamID PadController::getXParameterId() const
{
    return m_xParameter ? m_xParameter->getInfo().id : Vst::kNoParamId;
}

Vst::ParamID PadController::getYParameterId() const
{
    return m_yParameter ? m_yParameter->getInfo().id : Vst::kNoParamId;
}

void PLUGIN_API PadController::update(FUnknown* changedUnknown, int32 message)
{
    if (message != IDependent::kChanged || !m_pad)
        return;
    // Both sides are compared as FUnknown pointers, because the address of the Parameter itself
    // could differ.
    const bool ours = changedUnknown != nullptr &&
                      ((m_xParameter && changedUnknown == m_xParameter->unknownCast()) ||
                       (m_yParameter && changedUnknown == m_yParameter->unknownCast()));
    if (!ours)
        return;
    // The pad is a view: only the UI thread touches it.
    if (std::this_thread::get_id() != m_uiThread)
    {
        // A flag is enough: showParameters reads the current values, so several changes merge into
        // one refresh.
        m_pending.store(true);
        return;
    }
    m_pending.store(false);
    showParameters();
}

void PadController::deliverPending()
{
    // Taken and cleared in one step before the values are read; a change that arrives during the
    // reading sets the flag again and is not lost.
    if (m_pending.exchange(false))
        showParameters();
}

void PadController::showParameters()
{
    if (!m_pad || !m_xParameter || !m_yParameter)
        return;
    m_pad->setValue(CXYPad::calculateValue(static_cast<float>(m_xParameter->getNormalized()),
                                           static_cast<float>(m_yParameter->getNormalized())));
    m_pad->invalid();
}

CView* PadController::verifyView(CView* view, const UIAttributes&, const UIDescription&)
{
    if (auto* pad = dynamic_cast<CXYPad*>(view))
    {
        m_pad = pad;
        m_pad->setListener(this);
        // Shows the current values at once, since no change may follow for a long time.
        showParameters();
    }
    return view;
}

IControlListener* PadController::getControlListener(std::string_view)
{
    return this;
}

void PadController::editParameter(Vst::Parameter& parameter, double value)
{
    const Vst::ParamID id = parameter.getInfo().id;
    // performEdit reports the value to the host; setParamNormalized then updates the controller's
    // own copy.
    m_controller->performEdit(id, value);
    m_controller->setParamNormalized(id, value);
}

void PadController::valueChanged(CControl* control)
{
    // Controls other than the pad also get this object as their listener, so their calls are
    // passed on to the parent.
    if (control == nullptr || control != m_pad || !m_controller || !m_xParameter || !m_yParameter)
    {
        DelegationController::valueChanged(control);
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    // Both coordinates are read before the first edit. Setting x can come back through update and
    // write the new x with the old y into the pad, which would lose the new y.
    CXYPad::calculateXY(m_pad->getValue(), x, y);
    editParameter(*m_xParameter, x);
    editParameter(*m_yParameter, y);
}

void PadController::controlBeginEdit(CControl* control)
{
    if (control == nullptr || control != m_pad || !m_controller || !m_xParameter || !m_yParameter)
    {
        DelegationController::controlBeginEdit(control);
        return;
    }
    // The group lets the host treat both parameters as one gesture. controlEndEdit must end both
    // edits before it closes the group.
    m_controller->startGroupEdit();
    m_controller->beginEdit(m_xParameter->getInfo().id);
    m_controller->beginEdit(m_yParameter->getInfo().id);
}

void PadController::controlEndEdit(CControl* control)
{
    if (control == nullptr || control != m_pad || !m_controller || !m_xParameter || !m_yParameter)
    {
        DelegationController::controlEndEdit(control);
        return;
    }
    m_controller->endEdit(m_xParameter->getInfo().id);
    m_controller->endEdit(m_yParameter->getInfo().id);
    m_controller->finishGroupEdit();
}
