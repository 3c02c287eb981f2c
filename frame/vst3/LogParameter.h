#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg::Vst::Deva2DEV3
{

// A control shown to the host with a logarithmic taper over 2.4 decades: the host's
// normalized 0.1 lands at 58.3 % of the plain range.
class LogParameter final : public Parameter
{
public:
    LogParameter(const TChar* title, ParamID tag, const TChar* units, int32 stepCount, int32 flags,
                 ParamValue minPlain, ParamValue maxPlain, ParamValue defaultPlain, UnitID unitID);

    void toString(ParamValue valueNormalized, String128 string) const override;
    // Any text converts: one without a leading number reads as a plain value of 0.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    virtual ParamValue getMin() const { return m_dMinPlain; }
    virtual void setMin(ParamValue value) { m_dMinPlain = value; }
    virtual ParamValue getMax() const { return m_dMaxPlain; }
    virtual void setMax(ParamValue value) { m_dMaxPlain = value; }

    OBJ_METHODS(LogParameter, Parameter)

private:
    ParamValue m_dMinPlain;
    ParamValue m_dMaxPlain;
};

} // namespace Steinberg::Vst::Deva2DEV3
