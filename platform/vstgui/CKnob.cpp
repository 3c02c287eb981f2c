/*
 * Turns mouse drags into a normalized value and draws that value as a pointer on a disc. A press
 * opens an edit and records the mouse position, each move goes through followMouse, and the
 * release closes the edit. followMouse picks one of three ways to get the new value, and the
 * angle-based ones share angleAt, which measures in the same clockwise degrees that draw uses for
 * the pointer. The last mouse point carries over between events, so it must be set before the
 * first move is handled.
 */
#include "platform/vstgui/CKnob.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI
{
namespace
{
constexpr float kFullTurn = 360.0f;
constexpr float kHalfTurn = 180.0f;
// Closer to the centre than this the mouse's angle is too unsteady to follow.
constexpr CCoord kDeadZone = 2.0;
// The pointer runs between these fractions of the radius.
constexpr CCoord kPointerInner = 0.2;
constexpr CCoord kPointerOuter = 0.85;
constexpr CCoord kPointerWidth = 2.0;
constexpr CCoord kOutlineWidth = 1.0;

float wrapDegrees(float degrees)
{
    // fmod keeps the sign of its input, so a negative remainder needs one more turn: -90 becomes
    // 270, while 405 becomes 45.
    const float wrapped = std::fmod(degrees, kFullTurn);
    return wrapped < 0.0f ? wrapped + kFullTurn : wrapped;
}

double toRadians(float degrees)
{
    return degrees * std::numbers::pi / kHalfTurn;
}
} // namespace

CKnob::CKnob(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag)
{
}

void CKnob::setStartAngle(float degrees)
{
    // A NaN or infinite start would spread into the pointer position and every angle conversion,
    // so the old angle stays.
    if (std::isfinite(degrees))
        m_startAngle = degrees;
    invalid();
}

void CKnob::setRangeAngle(float degrees)
{
    // The lower bound also keeps the divisor in normalizedForAngle and circularStep away from
    // zero. NaN fails both comparisons and is ignored.
    if (degrees >= 1.0f && degrees <= kFullTurn)
        m_rangeAngle = degrees;
    invalid();
}

float CKnob::getPointerAngle() const
{
    // Not wrapped: with the default angles the maximum gives 135 + 270 = 405, which the sine and
    // cosine in draw treat like 45.
    return m_startAngle + getValueNormalized() * m_rangeAngle;
}

void CKnob::setColors(const CColor& body, const CColor& outline, const CColor& pointer)
{
    m_body = body;
    m_outline = outline;
    m_pointer = pointer;
    invalid();
}

void CKnob::draw(CDrawContext* context)
{
    const CRect size = getViewSize();
    // The shorter side sets the diameter, so the disc stays round and centred in a view that isn't
    // square.
    const CCoord diameter = std::min(size.getWidth(), size.getHeight());
    const CPoint centre = size.getCenter();
    const CCoord radius = diameter / 2.0;
    context->setFillColor(m_body);
    context->setFrameColor(m_outline);
    context->setLineWidth(kOutlineWidth);
    context->drawEllipse(
        CRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius),
        kDrawFilledAndStroked);
    const double angle = toRadians(getPointerAngle());
    const CPoint direction(std::cos(angle), std::sin(angle));
    context->setFrameColor(m_pointer);
    context->setLineWidth(kPointerWidth);
    context->drawLine({centre.x + direction.x * radius * kPointerInner,
                       centre.y + direction.y * radius * kPointerInner},
                      {centre.x + direction.x * radius * kPointerOuter,
                       centre.y + direction.y * radius * kPointerOuter});
}

bool CKnob::angleAt(const CPoint& where, float& degrees) const
{
    // With y growing downwards, atan2 runs clockwise on screen: a mouse straight below the centre
    // gives 90. Its negative results, for the upper half, are wrapped into 180..360. In the dead
    // zone degrees is left untouched.
    const CPoint delta = where - getViewSize().getCenter();
    if (std::hypot(delta.x, delta.y) < kDeadZone)
        return false;
    degrees = wrapDegrees(
        static_cast<float>(std::atan2(delta.y, delta.x) * kHalfTurn / std::numbers::pi));
    return true;
}

float CKnob::normalizedForAngle(float degrees) const
{
    // Measured from the start angle, so a range that crosses 0 needs no special case. With the
    // defaults, straight up is 270, which lies 135 past the start and gives 135 / 270 = 0.5.
    const float fromStart = wrapDegrees(degrees - m_startAngle);
    if (fromStart <= m_rangeAngle)
        return fromStart / m_rangeAngle;
    // The gap is split in the middle, at 315 from the start by default: a mouse at 60 degrees lies
    // 285 past it and gives the maximum, one at 100 lies 325 past it and gives the minimum.
    const float gapMiddle = m_rangeAngle + (kFullTurn - m_rangeAngle) / 2.0f;
    return fromStart < gapMiddle ? 1.0f : 0.0f;
}

// The change of the normalized value for the angle the mouse turned since the last point.
float CKnob::circularStep(const CPoint& where, float factor) const
{
    float now = 0.0f, before = 0.0f;
    if (!angleAt(where, now) || !angleAt(m_lastPoint, before))
        return 0.0f;
    // Takes the short way round when the mouse crosses 0: from 350 to 10 the raw difference is
    // -340, but this yields +20 instead of nearly a full turn back.
    const float turned = wrapDegrees(now - before + kHalfTurn) - kHalfTurn;
    return turned / m_rangeAngle * factor;
}

void CKnob::followMouse(const CPoint& where, const CButtonState& buttons)
{
    const float factor = buttons.isShift() ? kFineFactor : 1.0f;
    // Starting from the current value means a circular drag through the dead zone leaves the knob
    // where it is.
    float normalized = getValueNormalized();
    float degrees = 0.0f;
    if (m_mode == kLinearMode)
    {
        // Right and up both add, y being subtracted the other way round because it grows
        // downwards: 30 right and 15 up make 45 of 150 points, or 0.3 of the range.
        const CCoord distance = (where.x - m_lastPoint.x) + (m_lastPoint.y - where.y);
        normalized += static_cast<float>(distance / kLinearDragRange) * factor;
    }
    else if (m_mode == kRelativCircularMode || buttons.isShift())
        normalized += circularStep(where, factor);
    else if (angleAt(where, degrees))
        normalized = normalizedForAngle(degrees);
    // Updated in every mode, so pressing shift in the middle of a circular drag continues from the
    // latest point.
    m_lastPoint = where;
    changeValueNormalized(normalized);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Runs before tracking and beginEdit, so a press handled here leaves no edit open waiting for
    // a release.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    m_tracking = true;
    m_lastPoint = where;
    beginEdit();
    // Only plain circular mode jumps to the mouse on the press; the other ways need a second point
    // to measure a movement from.
    if (m_mode == kCircularMode && !buttons.isShift())
        followMouse(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_tracking)
        return kMouseEventNotHandled;
    followMouse(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Lets endEdit run only for a press that called beginEdit.
    if (!m_tracking)
        return kMouseEventNotHandled;
    m_tracking = false;
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
