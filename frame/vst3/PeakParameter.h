#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg::Vst::Deva2DEV3
{

// A read-only level for the host, shown in dB. A new one reads full scale.
class PeakParameter final : public Parameter
{
public:
    PeakParameter(int32 flags, ParamID tag, const TChar* title);

    void toString(ParamValue valueNormalized, String128 string) const override;
    // Levels are not typed in: every text is refused.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;

    OBJ_METHODS(PeakParameter, Parameter)
};

} // namespace Steinberg::Vst::Deva2DEV3
