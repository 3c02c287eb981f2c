/*
 * Each call goes unchanged to the parent, whose answer comes back as it is; chained controllers
 * thus pass it upwards until one overrides it or has no parent.
 */
#include "platform/vstgui/DelegationController.h"

namespace VSTGUI
{

void DelegationController::valueChanged(CControl* control)
{
    if (m_parent)
        m_parent->valueChanged(control);
}

void DelegationController::controlBeginEdit(CControl* control)
{
    if (m_parent)
        m_parent->controlBeginEdit(control);
}

void DelegationController::controlEndEdit(CControl* control)
{
    if (m_parent)
        m_parent->controlEndEdit(control);
}

// With a parent, a control is given the parent's choice of listener and may then bypass this
// controller, so a subclass that wants to hear it must override this too.
IControlListener* DelegationController::getControlListener(std::string_view controlTagName)
{
    // Without a parent the controls keep talking to this controller, which drops what they say.
    return m_parent ? m_parent->getControlListener(controlTagName) : this;
}

CView* DelegationController::createView(const UIAttributes& attributes,
                                        const UIDescription& description)
{
    return m_parent ? m_parent->createView(attributes, description) : nullptr;
}

CView* DelegationController::verifyView(CView* view, const UIAttributes& attributes,
                                        const UIDescription& description)
{
    // Without a parent the view itself comes back, since the caller goes on with whatever is
    // returned.
    return m_parent ? m_parent->verifyView(view, attributes, description) : view;
}

IController* DelegationController::createSubController(std::string_view name,
                                                       const UIDescription& description)
{
    return m_parent ? m_parent->createSubController(name, description) : nullptr;
}

} // namespace VSTGUI
