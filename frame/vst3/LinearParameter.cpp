/*
 * Maps between normalized and plain values in a straight line: RangeParameter does the arithmetic,
 * this class adds the limits, and both text methods go through the same pair, so display and
 * typing agree.
 */
#include "frame/vst3/LinearParameter.h"

#include "frame/vst3/ParameterText.h"

#include <algorithm>

namespace Steinberg::Vst::Deva2DEV3
{

namespace
{
// NaN fails both comparisons and lands on 0.
ParamValue limitToUnit(ParamValue v)
{
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}
} // namespace

LinearParameter::LinearParameter(const TChar* title, ParamID tag, const TChar* units,
                                 ParamValue minPlain, ParamValue maxPlain, ParamValue defaultPlain,
                                 int32 flags, UnitID unitID)
    : RangeParameter(title ? title : u"", tag, units, minPlain, maxPlain, minPlain, 0, flags,
                     unitID)
{
    // The base was built with the lower end as its default; the requested one replaces it here,
    // already limited to [0, 1].
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultPlain);
}

void LinearParameter::toString(ParamValue valueNormalized, String128 string) const
{
    formatFixed(toPlain(valueNormalized), precision, string);
}

bool LinearParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    double plain = 0.0;
    if (!parseNumber(string, plain))
        return false;
    // An entry past either end lands on that end: 30 typed on a range of -12 to 12 gives 1.0.
    valueNormalized = toNormalized(std::max(getMin(), std::min(plain, getMax())));
    return true;
}

ParamValue LinearParameter::toPlain(ParamValue valueNormalized) const
{
    // Limited before the mapping, so 1.5 on a range of -12 to 12 gives 12, not 24.
    return RangeParameter::toPlain(limitToUnit(valueNormalized));
}

ParamValue LinearParameter::toNormalized(ParamValue plainValue) const
{
    return limitToUnit(RangeParameter::toNormalized(plainValue));
}

} // namespace Steinberg::Vst::Deva2DEV3
