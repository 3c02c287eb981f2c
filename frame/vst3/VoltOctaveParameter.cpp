#include "frame/vst3/VoltOctaveParameter.h"

#include "frame/vst3/FastMath.h"
#include "frame/vst3/ParameterText.h"

#include <algorithm>

namespace Steinberg::Vst::Deva2DEV3
{

VoltOctaveParameter::VoltOctaveParameter(const TChar* title, ParamID tag, const TChar* units,
                                         int32 stepCount, int32 flags, ParamValue minPlain,
                                         ParamValue maxPlain, ParamValue defaultPlain,
                                         UnitID unitID)
    : Parameter(title ? title : u"", tag, units, 0.0, stepCount, flags, unitID),
      m_dMinPlain(minPlain), m_dMaxPlain(maxPlain)
{
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultPlain);
}

void VoltOctaveParameter::toString(ParamValue valueNormalized, String128 string) const
{
    formatFixed(toPlain(valueNormalized), precision, string);
}

bool VoltOctaveParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    return parsePlainText(*this, string, valueNormalized);
}

ParamValue VoltOctaveParameter::toPlain(ParamValue valueNormalized) const
{
    // Clamped: a host value outside [0, 1] (NaN, infinities) would otherwise reach the
    // exponent and give a plain value far outside the range.
    const float n =
        valueNormalized > 0.0 ? static_cast<float>(std::min(valueNormalized, 1.0)) : 0.0f;
    const float minPlain = static_cast<float>(getMin());
    const float maxPlain = static_cast<float>(getMax());
    const float octaves = ::Deva2DEV3::fastLog2(static_cast<float>(getMax() / getMin()));
    const float v = ::Deva2DEV3::fastPow2(octaves * n) * minPlain;
    const float x = (v - minPlain) / (maxPlain - minPlain);
    return getMin() + x * (getMax() - getMin());
}

ParamValue VoltOctaveParameter::toNormalized(ParamValue plainValue) const
{
    const float octaves = ::Deva2DEV3::fastLog2(static_cast<float>(plainValue / getMin()));
    const float range = ::Deva2DEV3::fastLog2(static_cast<float>(getMax() / getMin()));
    // The approximation reads log2(1) as a hair below 0: the minimum itself would come out
    // slightly negative. NaN (an empty range) lands on 0.
    const float n = octaves / range;
    return n > 0.0f ? std::min(n, 1.0f) : 0.0f;
}

} // namespace Steinberg::Vst::Deva2DEV3
