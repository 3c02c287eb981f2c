#pragma once

#include "platform/vstgui/IController.h"

// A controller that hands everything to its parent: the base for a sub-controller that
// changes only a few answers. Without a parent it answers nothing and ignores the controls.
namespace VSTGUI
{

class DelegationController : public IController
{
public:
    // The parent is not owned; it must outlive this controller.
    explicit DelegationController(IController* parent) : m_parent(parent) {}

    IController* getParentController() const { return m_parent; }

    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    IControlListener* getControlListener(std::string_view controlTagName) override;
    CView* createView(const UIAttributes& attributes, const UIDescription& description) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const UIDescription& description) override;
    IController* createSubController(std::string_view name,
                                     const UIDescription& description) override;

protected:
    IController* m_parent;
};

} // namespace VSTGUI
