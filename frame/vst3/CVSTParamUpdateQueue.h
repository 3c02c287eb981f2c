#pragma once

#include "frame/IParamUpdateQueue.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Deva2DEV3
{

// One control's host automation over a block, as straight segments between the host's
// points, read by the plug-in once per frame. Between blocks it keeps the value the last
// segment reached, so a ramp continues from there. Audio thread only.
class CVSTParamUpdateQueue final : public IParamUpdateQueue
{
public:
    // Reports fall on multiples of *granularity (and on every point); 0 means points only.
    // The processor owns the int and may change it.
    explicit CVSTParamUpdateQueue(const int* granularity) : granularity(granularity) {}

    // At the start of a block that has points for this control. The host queue is read only
    // until the block's points are used up or the frames run past the block.
    void prepare(int32_t blockLength, Steinberg::Vst::IParamValueQueue* hostQueue,
                 int32_t pointCount);

    uint32_t getParameterIndex() override;
    bool getValueAtOffset(int32_t offset, double* value) override;
    bool getNextValue(double* value) override;

private:
    bool reportFrame(int32_t frame, double* value);
    // Makes the next valid host point the end of the current segment; false when none is left.
    bool readNextPoint();

    int32_t blockLength = 0;
    double lastSent = 0.0;
    double slope = 1.0;
    double intercept = 0.0;
    const int* granularity; // not owned
    int32_t pointIndex = 0;
    int32_t pointCount = 0;
    Steinberg::Vst::IParamValueQueue* hostQueue = nullptr; // not owned, valid for one block
    Steinberg::Vst::ParamID parameterId = Steinberg::Vst::kNoParamId;
    int32_t segStart = 0;
    int32_t segEnd = 0;
    double segStartValue = 0.0;
    double segEndValue = 0.0;
    bool endReached = false; // the last segment ended on the block's last frame
    int32_t currentFrame = 0;
    // The control may have been written since the last report (the processor sets it to the
    // block's last point before rendering), so a block's first report is never skipped.
    bool firstReportPending = true;
};

} // namespace Deva2DEV3
