/*
 * Turns a linear level into decibel text for display and accepts no text in return.
 */
#include "frame/vst3/PeakParameter.h"

#include "frame/vst3/ParameterText.h"

#include "pluginterfaces/base/ustring.h"

#include <cmath>

namespace Steinberg::Vst::Deva2DEV3
{

namespace
{
// -80 dB: below it the meter shows minus infinity.
constexpr double kSilenceLevel = 0.0001;
constexpr int32 kDecibelDecimals = 3;
constexpr ParamValue kDefaultNormalized = 0.5;
} // namespace

PeakParameter::PeakParameter(int32 flags, ParamID tag, const TChar* title)
    : Parameter(title ? title : u"", tag, nullptr, kDefaultNormalized, 0, flags, kRootUnitId)
{
    // Only the current value moves to full scale; the default handed to the base stays at 0.5.
    setNormalized(1.0);
}

void PeakParameter::toString(ParamValue valueNormalized, String128 string) const
{
    // A level of 0.5 shows as -6.021. NaN fails this test, so it shows minus infinity, as does a
    // level of exactly 0.0001.
    if (valueNormalized > kSilenceLevel)
        formatFixed(20.0f * std::log10(static_cast<float>(valueNormalized)), kDecibelDecimals,
                    string);
    else
        UString(string, str16BufferSize(String128)).assign(u"-\u221E");
}

bool PeakParameter::fromString(const TChar*, ParamValue&) const
{
    return false;
}

} // namespace Steinberg::Vst::Deva2DEV3
