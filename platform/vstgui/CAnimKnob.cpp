/*
 * Draws a knob by rounding its normalized value to one of the strip's frames: with 64 frames, 0.5
 * gives 31.5 and so frame 32.
 */
#include "platform/vstgui/CAnimKnob.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace
{
// A partial frame at the bottom is not counted; an empty strip, of height 0, yields 0 frames.
int32_t framesInStrip(const CBitmap& strip, CCoord frameHeight)
{
    if (frameHeight <= 0.0)
        return 0;
    return static_cast<int32_t>(std::floor(strip.getHeight() / frameHeight));
}
} // namespace

// m_frames is computed from m_frameHeight, so that member must stay declared first.
CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, const CBitmap& strip)
    : CKnob(size, listener, tag), m_strip(strip),
      m_frameHeight(heightOfOneImage > 0 ? heightOfOneImage : size.getHeight()),
      m_frames(subPixmaps > 0 ? subPixmaps : framesInStrip(strip, m_frameHeight))
{
}

int32_t CAnimKnob::getFrameIndex() const
{
    if (m_frames <= 1)
        return 0;
    const auto frame = static_cast<int32_t>(std::lround(getValueNormalized() * (m_frames - 1)));
    return std::clamp(frame, 0, m_frames - 1);
}

void CAnimKnob::draw(CDrawContext* context)
{
    drawStripFrame(context, m_strip, getViewSize(), getFrameIndex(), m_frameHeight);
}

} // namespace VSTGUI
