#pragma once

#include "platform/vstgui/CView.h"
#include "platform/vstgui/IControlListener.h"

#include <cstdint>

// A view with a value between a minimum and a maximum that the user changes. The owner hears of
// each change through an IControlListener, and of each gesture through a begin/end edit pair.
namespace VSTGUI
{
class CBitmap;
class CDrawContext;

// The direction of sliders and meters.
enum CControlOrientation : int32_t
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
};

class CControl : public CView
{
public:
    // The listener is not owned; it must outlive the control or be replaced first.
    explicit CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    void setTag(int32_t tag) { m_tag = tag; }
    int32_t getTag() const { return m_tag; }
    void setListener(IControlListener* listener) { m_listener = listener; }
    IControlListener* getListener() const { return m_listener; }

    // The owner sets the value, clamped to min..max; a redraw follows when it moved. The
    // listener is not told, and later changes are measured from this value.
    virtual void setValue(float value);
    float getValue() const { return m_value; }
    // Setting one end past the other moves the other along, so min and max may be set in
    // either order. Not-a-number is ignored.
    void setMin(float min);
    float getMin() const { return m_min; }
    void setMax(float max);
    float getMax() const { return m_max; }
    float getRange() const { return m_max - m_min; }
    void setDefaultValue(float value) { m_default = value; }
    float getDefaultValue() const { return m_default; }
    // The value as 0..1 of the range (0 when the range is empty).
    float getValueNormalized() const;
    void setValueNormalized(float normalized);
    // Clamps the value to min..max.
    void bounceValue();

    // A gesture starts and ends; nested pairs are counted and the listener hears only the
    // outermost one. An endEdit without a beginEdit is ignored.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return m_editDepth > 0; }

    // Tells the listener when the value differs from the one it last heard of.
    virtual void valueChanged();

    // The step of one wheel notch as a fraction of the range (0.1 by default).
    void setWheelInc(float increment) { m_wheelInc = increment; }
    float getWheelInc() const { return m_wheelInc; }
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // A double click or control+click puts the default value back, as one edit. True when it
    // did, and the press needs nothing more.
    bool checkDefaultValue(const CButtonState& buttons);

    void removed(CView* parent) override;

protected:
    // The user changes the value: sets it and tells the listener if it changed.
    void changeValue(float value);
    void changeValueNormalized(float normalized);
    // Tells the listener unconditionally and remembers the value it heard of.
    void notifyListener();
    // Sets the value (clamped) without touching the one the listener last heard of.
    void applyValue(float value);
    // Frame k of a vertical strip of frames frameHeight tall, into rect; offset shifts where in
    // the strip the frames start.
    static void drawStripFrame(CDrawContext* context, CBitmap& strip, const CRect& rect,
                               int32_t frame, CCoord frameHeight, const CPoint& offset = {});

    // Gesture speed with shift held.
    static constexpr float kFineFactor = 0.1f;

private:
    IControlListener* m_listener;
    int32_t m_tag;
    float m_value = 0.0f;
    float m_oldValue = 0.0f; // what the listener last heard of
    float m_min = 0.0f;
    float m_max = 1.0f;
    float m_default = 0.5f;
    float m_wheelInc = 0.1f;
    int32_t m_editDepth = 0;
};

} // namespace VSTGUI
