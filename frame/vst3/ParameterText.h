#pragma once

#include "public.sdk/source/vst/vstparameters.h"

// Number texts of our parameter classes. Both directions ignore the process locale: a host
// that sets a locale with a decimal comma must still see and type "12.35".

namespace Steinberg::Vst::Deva2DEV3
{

// Writes the value as "%.*lf" would, with the given number of decimals, truncated to the
// 127 characters a host text holds. A negative precision means six decimals, as in printf.
void formatFixed(double value, int32 precision, String128 text);

// Reads the number at the start of a text as the C library's string-to-number conversion
// does (leading blanks and a sign allowed); a text without a leading number reads as 0.
// False only for an absent text.
bool parseLeadingNumber(const TChar* text, double& value);

// The same reading, but false for a text without a leading number (or no text at all).
bool parseNumber(const TChar* text, double& value);

// A typed plain value through the parameter's own mapping, limited to [0, 1] so a value
// beyond the range never hands the host a normalized value outside it.
bool parsePlainText(const Parameter& parameter, const TChar* text, ParamValue& valueNormalized);

} // namespace Steinberg::Vst::Deva2DEV3
