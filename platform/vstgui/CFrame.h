#pragma once

#include "platform/vstgui/CInvalidRegion.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/IPlatformFrame.h"

#include <memory>
#include <vector>

// The root of a view tree, sitting at (0, 0) of its window: frame coordinates are the
// coordinates of its children. The frame holds the keyboard focus, tracks which views the mouse
// is over, gathers the area waiting for a redraw and takes the input of its platform through the
// platformOn... entry points.
namespace VSTGUI
{

class CFrame : public CViewContainer
{
public:
    // The size's top left is ignored: a frame always starts at (0, 0).
    explicit CFrame(const CRect& size, std::unique_ptr<IPlatformFrame> platform = nullptr);
    ~CFrame() override;

    IPlatformFrame* getPlatformFrame() const { return m_platform.get(); }
    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    void setViewSize(const CRect& size, bool invalid = true) override;

    // Gives view the keyboard focus (null clears it): the old focus view is told looseFocus,
    // then the new one takeFocus. A view outside this frame is ignored.
    void setFocusView(CView* view);
    CView* getFocusView() const { return m_focusView; }

    // Adds rect (frame coordinates) to the area waiting for a redraw and tells the platform.
    void invalidRect(const CRect& rect) override;
    const CInvalidRegion& getInvalidRegion() const { return m_invalid; }
    // The area waiting for a redraw, leaving none.
    CInvalidRegion takeInvalidRegion();
    // Redraws what is waiting, each piece clipped to itself, and clears it.
    void drawInvalid(CDrawContext& context);
    // Redraws everything and clears what is waiting.
    void drawAll(CDrawContext& context);

    // The views the mouse is over, outermost first.
    const std::vector<CView*>& getMouseOverViews() const { return m_mouseOverViews; }

    // Input from the platform, in frame coordinates. A press first moves the keyboard focus to
    // the view under the mouse if it wants it, and away from the focus view otherwise.
    CMouseEventResult platformOnMouseDown(CPoint where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseMoved(CPoint where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseUp(CPoint where, const CButtonState& buttons);
    // The mouse left the window.
    void platformOnMouseExited(const CButtonState& buttons);
    bool platformOnWheel(CPoint where, float distance, const CButtonState& buttons);
    // Keys go to the focus view, then up through its parents until one takes them.
    int32_t platformOnKeyDown(VstKeyCode& key);
    int32_t platformOnKeyUp(VstKeyCode& key);

    // Called by a view about to leave this frame's tree, so no pointer to it stays behind.
    void onViewRemoved(CView* view);

private:
    using KeyHandler = int32_t (CView::*)(VstKeyCode&);
    int32_t dispatchKey(VstKeyCode& key, KeyHandler handler);
    void updateMouseOverViews(const CPoint& where, const CButtonState& buttons);
    // Tells the views left and the views entered, deepest left first, outermost entered first.
    void setMouseOverViews(const std::vector<CView*>& now, const CPoint& where,
                           const CButtonState& buttons);
    void updateFocusForPress(const CPoint& where);
    void drawClipped(CDrawContext& context, const CRect& rect);

    std::unique_ptr<IPlatformFrame> m_platform;
    CView* m_focusView = nullptr;
    std::vector<CView*> m_mouseOverViews; // outermost first
    CPoint m_lastMousePoint;
    CInvalidRegion m_invalid;
};

} // namespace VSTGUI
