#include "frame/vst3/CVSTParamUpdateQueue.h"

#include <algorithm>
#include <cmath>

namespace Deva2DEV3
{

void CVSTParamUpdateQueue::prepare(int32_t length, Steinberg::Vst::IParamValueQueue* queue,
                                   int32_t points)
{
    parameterId = queue ? queue->getParameterId() : Steinberg::Vst::kNoParamId;
    blockLength = std::max(length, 0);
    const bool readable = queue && blockLength > 0 && points > 0;
    hostQueue = readable ? queue : nullptr;
    pointCount = readable ? points : 0;
    pointIndex = 0;
    currentFrame = 0;
    firstReportPending = true;
    // The value the previous block ended on stands one frame before this block's first, so a
    // first point later in the block is ramped to from there.
    segStart = segEnd = -1;
    segStartValue = segEndValue;
    slope = 0.0;
    intercept = segEndValue;
}

uint32_t CVSTParamUpdateQueue::getParameterIndex()
{
    return parameterId;
}

bool CVSTParamUpdateQueue::getValueAtOffset(int32_t offset, double* value)
{
    currentFrame = offset;
    return getNextValue(value);
}

bool CVSTParamUpdateQueue::getNextValue(double* value)
{
    const int32_t frame = currentFrame;
    ++currentFrame;
    return reportFrame(frame, value);
}

bool CVSTParamUpdateQueue::reportFrame(int32_t f, double* value)
{
    // Past the block that set it, the host queue may already be gone.
    if (f >= blockLength)
        hostQueue = nullptr;
    while (f >= segEnd && readNextPoint())
    {
    }

    double x = 0.0;
    if (f >= segEnd) // after the last point the value holds
        x = segEndValue;
    else if (f <= segStart)
        x = segStartValue;
    else
        x = f * slope + intercept;

    const bool onPoint = f == segStart || f == segEnd;
    const int g = granularity ? *granularity : 1;
    const bool onGrid = g >= 1 && f % g == 0;
    if (!(onPoint || onGrid) || !value)
        return false;
    if (x == lastSent && !firstReportPending)
        return false;
    firstReportPending = false;
    lastSent = x;
    *value = x;
    return true;
}

bool CVSTParamUpdateQueue::readNextPoint()
{
    while (hostQueue && pointIndex < pointCount)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue v = 0.0;
        const bool read = hostQueue->getPoint(pointIndex, offset, v) == Steinberg::kResultOk;
        ++pointIndex;
        // A failed read or a NaN point leaves the segment as it is.
        if (!read || !std::isfinite(v))
            continue;
        segStart = segEnd;
        segStartValue = segEndValue;
        // Points out of order or outside the block are pulled into it, in order.
        segEnd = std::clamp(offset, std::max(segStart, 0), blockLength - 1);
        segEndValue = std::clamp(v, 0.0, 1.0);
        if (segEnd > segStart)
        {
            slope = (segEndValue - segStartValue) / static_cast<float>(segEnd - segStart);
            intercept = segStartValue - segStart * slope;
        }
        else
        {
            slope = 0.0;
            intercept = segEndValue;
        }
        endReached = segEnd == blockLength - 1;
        return true;
    }
    // Used up: nothing of this block's host queue is touched again.
    hostQueue = nullptr;
    return false;
}

} // namespace Deva2DEV3
