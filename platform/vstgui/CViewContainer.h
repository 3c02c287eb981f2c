#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

#include <vector>

// A view holding child views, each placed relative to the container's top left. Later children
// lie in front of earlier ones: they are drawn last and hit first.
namespace VSTGUI
{
class CBitmap;

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Puts view in front of the other children and takes over the caller's reference. False,
    // with the reference left to the caller, for null, a view that already has a parent, a
    // frame, or a view that would end up containing itself.
    bool addView(CView* view);
    // Takes a child out. With withForget its reference is dropped (usually deleting it);
    // otherwise the reference passes to the caller. False if view is no child of this.
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    int32_t getNbViews() const { return static_cast<int32_t>(m_children.size()); }
    // The child at index (0 is the back-most), or null when out of range.
    CView* getView(int32_t index) const;
    // Whether view is a child, or with deep a descendant at any depth.
    bool isChild(const CView* view, bool deep = false) const;
    // Calls proc(CView*) for each child, back to front; children added or removed meanwhile
    // are not visited.
    template <typename Proc>
    void forEachChild(Proc proc) const;

    // The front-most visible, mouse-enabled child under where (in this container's own
    // coordinates, like its size); with deep, the front-most such view inside nested
    // containers, or the container itself when none of its children is there.
    CView* getViewAt(const CPoint& where, bool deep = false) const;
    // The child that took the current mouse press and receives its moves and release.
    CView* getMouseDownView() const { return m_mouseDownView; }

    void setBackgroundColor(const CColor& colour);
    const CColor& getBackgroundColor() const { return m_backgroundColour; }
    // Drawn over the background colour at its own size from the top left, clipped to the
    // container. Not owned: the bitmap must outlive the container or be replaced first.
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return m_background; }

    // Asks for a redraw of rect in the children's coordinates, clipped to this container.
    void invalidChildRect(const CRect& rect);

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    void removed(CView* parent) override;

private:
    CPoint toLocal(const CPoint& where) const { return where - getViewSize().getTopLeft(); }
    CRect localBounds() const { return {CPoint(), getViewSize().getSize()}; }
    CView* childAt(const CPoint& local) const;
    void drawBackground(CDrawContext* context);

    std::vector<CView*> m_children; // back to front, one reference each
    CView* m_mouseDownView = nullptr;
    CColor m_backgroundColour = kTransparentCColor;
    CBitmap* m_background = nullptr;
};

template <typename Proc>
void CViewContainer::forEachChild(Proc proc) const
{
    // Each child is held for the walk, so one that an earlier call removed is skipped rather
    // than read after its release.
    const std::vector<CView*> snapshot = m_children;
    for (CView* child : snapshot)
        child->remember();
    for (CView* child : snapshot)
    {
        if (child->getParentView() == this)
            proc(child);
    }
    for (CView* child : snapshot)
        child->forget();
}

} // namespace VSTGUI
