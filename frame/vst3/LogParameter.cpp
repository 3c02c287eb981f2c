/*
 * Converts between normalized and plain values along a logarithmic curve, and text goes through
 * the same pair. toPlain limits its input before taking the logarithm. toNormalized is the
 * exponential inverse and leaves its result unlimited, so fromString relies on parsePlainText for
 * that.
 */
#include "frame/vst3/LogParameter.h"

#include "frame/vst3/ParameterText.h"

#include <algorithm>
#include <cmath>

namespace Steinberg::Vst::Deva2DEV3
{

namespace
{
// 1 / 2.4: the taper spans 2.4 decades of the normalized value.
constexpr double kDecadeScale = 0.4166666666666667;
} // namespace

LogParameter::LogParameter(const TChar* title, ParamID tag, const TChar* units, int32 stepCount,
                           int32 flags, ParamValue minPlain, ParamValue maxPlain,
                           ParamValue defaultPlain, UnitID unitID)
    : Parameter(title ? title : u"", tag, units, 0.0, stepCount, flags, unitID),
      m_dMinPlain(minPlain), m_dMaxPlain(maxPlain)
{
    // Set here and not through the base, because the mapping needs both range ends, which are
    // stored only after the base is built.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultPlain);
}

void LogParameter::toString(ParamValue valueNormalized, String128 string) const
{
    formatFixed(toPlain(valueNormalized), precision, string);
}

bool LogParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    return parsePlainText(*this, string, valueNormalized);
}

ParamValue LogParameter::toPlain(ParamValue valueNormalized) const
{
    // Clamped so that no host value (NaN included) yields a non-finite plain value.
    const float f =
        valueNormalized > 0.0 ? static_cast<float>(std::min(valueNormalized, 1.0)) : 0.0f;
    // Zero is kept away from log10, which would return minus infinity, and gives the lower end.
    const float level =
        f > 0.0f ? static_cast<float>(1.0 + kDecadeScale * std::log10(static_cast<double>(f)))
                 : 0.0f;
    return getMin() + level * (getMax() - getMin());
}

ParamValue LogParameter::toNormalized(ParamValue plainValue) const
{
    const double x = (plainValue - getMin()) / (getMax() - getMin());
    const float exponent = static_cast<float>(x) - 1.0f;
    // Mid-range has x = 0.5, so the exponent is -0.5 and the result 10^-1.2, about 0.063. The
    // lower end gives 10^-2.4, about 0.004, not 0.
    return static_cast<float>(std::pow(10.0, exponent / kDecadeScale));
}

} // namespace Steinberg::Vst::Deva2DEV3
