#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg::Vst::Deva2DEV3
{

// A control shown to the host with an exponential taper: equal host steps are equal
// frequency ratios between a positive minimum and a larger maximum.
class VoltOctaveParameter final : public Parameter
{
public:
    VoltOctaveParameter(const TChar* title, ParamID tag, const TChar* units, int32 stepCount,
                        int32 flags, ParamValue minPlain, ParamValue maxPlain,
                        ParamValue defaultPlain, UnitID unitID);

    void toString(ParamValue valueNormalized, String128 string) const override;
    // Any text converts: one without a leading number reads as a plain value of 0.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    // Limited to [0, 1]: plain values outside the range land on its ends.
    ParamValue toNormalized(ParamValue plainValue) const override;

    virtual ParamValue getMin() const { return m_dMinPlain; }
    virtual void setMin(ParamValue value) { m_dMinPlain = value; }
    virtual ParamValue getMax() const { return m_dMaxPlain; }
    virtual void setMax(ParamValue value) { m_dMaxPlain = value; }

    OBJ_METHODS(VoltOctaveParameter, Parameter)

private:
    ParamValue m_dMinPlain;
    ParamValue m_dMaxPlain;
};

} // namespace Steinberg::Vst::Deva2DEV3
