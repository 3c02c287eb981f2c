#pragma once

// One of the editor's output meters as the synth feeds it. The editor provides it
// (ISynthViews); UI thread only.
class IOutputMeter
{
public:
    virtual ~IOutputMeter() = default;
    // The view the editor places, with one reference of the editor's own.
    virtual void* view() const = 0;
    // The peak since the last timer ping, 0 to 1 (full scale).
    virtual void setLevel(float peak) = 0;
    // The synth is done with the meter.
    virtual void release() = 0;
};
