#pragma once

#include <cstdint>

// How a plug-in's own editor edits host parameters: a gesture begins, values are set, the
// gesture ends. This base does nothing; the custom view sends each call to the processor.
// Part of the editor protocol with plug-ins: keep the order of the operations.
class CVSTParameterConnector
{
public:
    virtual void beginParameterEdit(uint32_t parameterId) {}
    virtual void endParameterEdit(uint32_t parameterId) {}
    virtual void setParameterNormalized(uint32_t parameterId, float value) {}

protected:
    ~CVSTParameterConnector() = default;
};
