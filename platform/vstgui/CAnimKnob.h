#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CKnob.h"

// A knob drawn from a film strip: subPixmaps frames of heightOfOneImage stacked vertically, the
// first for the minimum, the last for the maximum. It drags like a CKnob.
namespace VSTGUI
{

class CAnimKnob final : public CKnob
{
public:
    // subPixmaps 0 counts the frames the strip holds; heightOfOneImage 0 takes the view's
    // height.
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, const CBitmap& strip);

    int32_t getNumSubPixmaps() const { return m_frames; }
    CCoord getHeightOfOneImage() const { return m_frameHeight; }
    // The frame shown for the current value.
    int32_t getFrameIndex() const;

    void draw(CDrawContext* context) override;

private:
    CBitmap m_strip;
    CCoord m_frameHeight;
    int32_t m_frames;
};

} // namespace VSTGUI
