#pragma once

#include <cstdint>

// One control's automation over a block, read as a value per sample frame.
class IParamUpdateQueue
{
public:
    virtual ~IParamUpdateQueue() = default;
    virtual uint32_t getParameterIndex() = 0;
    // Jumps to a frame offset; true when a value is reported there.
    virtual bool getValueAtOffset(int32_t offset, double* value) = 0;
    // Reports the value at the current frame (true when there is one), then advances a frame.
    virtual bool getNextValue(double* value) = 0;
};
