#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg::Vst::Deva2DEV3
{

// A continuous control shown to the host over a linear plain range. Its texts are the SDK
// range's ("%.*lf" of the plain value with the precision) but written without the C library,
// so no host value or range can overrun the host's text or follow the process locale.
class LinearParameter final : public RangeParameter
{
public:
    LinearParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                    ParamValue maxPlain, ParamValue defaultPlain, int32 flags, UnitID unitID);

    void toString(ParamValue valueNormalized, String128 string) const override;
    // Reads a leading number, limited to the range; a text without one is refused.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    // Both directions stay inside the range (NaN reads as its lower end).
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    OBJ_METHODS(LinearParameter, RangeParameter)
};

} // namespace Steinberg::Vst::Deva2DEV3
