/*
 * Checks how four VST3 parameter classes convert between the host's normalized 0 to 1 values,
 * plain values and display texts, along with the fast base-2 logarithm and power functions. Small
 * factories build a parameter with fixed title, id and unit, so a test states just the range and
 * default it cares about. Most checks feed a value through toPlain, toNormalized, toString or
 * fromString and compare the result with a closed formula or with bounds. Hostile inputs such as
 * NaN, infinities and overflowing numbers run through the same calls. The tests share no objects,
 * but one changes the process-wide numeric locale and must put it back.
 */
#include "GuardedText.h"
#include "frame/vst3/FastMath.h"
#include "frame/vst3/LinearParameter.h"
#include "frame/vst3/LogParameter.h"
#include "frame/vst3/PeakParameter.h"
#include "frame/vst3/VoltOctaveParameter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{

using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::String128;
using Steinberg::Vst::Deva2DEV3::LinearParameter;
using Steinberg::Vst::Deva2DEV3::LogParameter;
using Steinberg::Vst::Deva2DEV3::PeakParameter;
using Steinberg::Vst::Deva2DEV3::VoltOctaveParameter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies up to the first zero character, so the text passed in must be terminated.
std::u16string text(const Steinberg::Vst::TChar* s)
{
    return std::u16string(s);
}

template <class P>
std::u16string toText(const P& p, ParamValue normalized)
{
    String128 s;
    for (auto& c : s)
        c = u'#'; // so a missing terminator shows
    p.toString(normalized, s);
    return text(s);
}

// The arguments after the units are step count, flags, range, default and unit id. LinearParameter
// takes the range before the flags and has no step count here, so the two calls can't be swapped
// by pattern.
LogParameter makeLog(double minPlain = 1.0, double maxPlain = 1000.0, double defaultPlain = 1.0)
{
    return LogParameter(u"Log", 7, u"Hz", 0, ParameterInfo::kCanAutomate, minPlain, maxPlain,
                        defaultPlain, 3);
}

LinearParameter makeLinear(double minPlain = 0.0, double maxPlain = 200.0,
                           double defaultPlain = 100.0)
{
    return LinearParameter(u"Cutoff", 25, u"Hz", minPlain, maxPlain, defaultPlain,
                           ParameterInfo::kCanAutomate, 2);
}

VoltOctaveParameter makeVoltOctave(double minPlain = 20.0, double maxPlain = 20000.0,
                                   double defaultPlain = 20.0)
{
    return VoltOctaveParameter(u"Cutoff", 9, u"Hz", 0, ParameterInfo::kCanAutomate, minPlain,
                               maxPlain, defaultPlain, 1);
}

// --- fastLog2 / fastPow2 ---

TEST(FastMathTest, TracksTheExactFunctionsClosely)
{
    // Eight decades, 1e-3 to 1e5, about 1 % apart.
    double worstLog = 0.0;
    // Each step multiplies x by 10^(8/1850), about 1.01.
    constexpr int kLogSteps = 1850;
    for (int k = 0; k < kLogSteps; ++k)
    {
        const double x = std::pow(10.0, -3.0 + 8.0 * k / kLogSteps);
        // The logarithm is held to an absolute error, since its results only run from about -10 to
        // 17.
        worstLog =
            std::max(worstLog, std::abs(Deva2DEV3::fastLog2(static_cast<float>(x)) - std::log2(x)));
    }
    EXPECT_LT(worstLog, 2e-4);

    // -30 to 30 in hundredths.
    double worstPow = 0.0;
    // An integer counter keeps the hundredths from accumulating rounding error. The last value
    // tested is 29.99.
    for (int k = -3000; k < 3000; ++k)
    {
        const double p = k / 100.0;
        // The power is held to a relative error, because results span 2^-30 to 2^30 and one
        // absolute limit could not fit both ends.
        worstPow = std::max(
            worstPow, std::abs(Deva2DEV3::fastPow2(static_cast<float>(p)) / std::exp2(p) - 1));
    }
    EXPECT_LT(worstPow, 1e-4);
}

TEST(FastMathTest, NonPositiveLogInputsReadAsFarBelowAnyRatio)
{
    for (float x : {0.0f, -0.0f, -1.0f, -3e38f, -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(x);
        // The smallest normal float is 2^-126, so a result under -125 sorts below the logarithm of
        // practically any real ratio. A NaN result would fail too, as it compares false with
        // everything.
        EXPECT_LT(Deva2DEV3::fastLog2(x), -125.0f);
    }
}

TEST(FastMathTest, StaysFiniteForEveryInput)
{
    // 1e-45f rounds to the smallest denormal float and 3e38f lies just under the largest finite
    // one, so both edges of the exponent range are covered.
    const float inputs[] = {0.0f,
                            -0.0f,
                            -1.0f,
                            1e-45f,
                            3e38f,
                            -3e38f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float x : inputs)
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(std::isfinite(Deva2DEV3::fastLog2(x)));
        const float p = Deva2DEV3::fastPow2(x);
        EXPECT_TRUE(std::isfinite(p));
        // Even minus infinity must give more than zero, so a caller may divide by the result.
        EXPECT_GT(p, 0.0f);
    }
}

// --- LogParameter ---

struct MappingCase
{
    const char* name;
    double input;
    double expected;
    // Largest absolute difference allowed; 0.0 demands the exact value.
    double tolerance;
};

TEST(LogParameterTest, MapsBothWaysOverTwoPointFourDecades)
{
    const LogParameter p = makeLog(1.0, 1000.0);
    // The expected values follow min + (log10(n) + 2.4) / 2.4 * (max - min). For n = 0.1 that is
    // 1.4 / 2.4 = 0.58333 of the range, or 583.75. For n = 0.001 it is -0.6 / 2.4 = -0.25 of the
    // range, about -248.75. Zero has no logarithm and is mapped to the minimum as a case of its
    // own.
    const MappingCase toPlain[] = {
        {"full scale is the maximum", 1.0, 1000.0, 1e-9},
        {"zero is the minimum", 0.0, 1.0, 1e-9},
        {"2.4 decades down is the minimum", 0.00398107, 1.0, 1e-3},
        {"a tenth is 58.3 % of the range", 0.1, 1.0 + 0.58333 * 999.0, 0.05},
        {"just above zero lies below the minimum", 0.001, 1.0 - 0.25 * 999.0, 0.05},
    };
    for (const auto& c : toPlain)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(p.toPlain(c.input), c.expected, c.tolerance);
    }
    // The inverse is 10^(2.4 * (fraction - 1)). The plain value 500.5 is half of the range, so the
    // exponent is -1.2 and the result about 0.0631.
    const MappingCase toNormalized[] = {
        {"the minimum", 1.0, 0.00398107, 1e-7},
        {"the maximum", 1000.0, 1.0, 0.0},
        {"the middle of the range", 500.5, std::pow(10.0, -1.2), 1e-6},
    };
    for (const auto& c : toNormalized)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(p.toNormalized(c.input), c.expected, c.tolerance);
    }
}

TEST(LogParameterTest, RoundTripsAcrossTheRange)
{
    const LogParameter p = makeLog(-24.0, 24.0);
    for (int k = 0; k < 80; ++k)
    {
        // Starts just above 10^-2.4 = 0.00398, the normalized value of the minimum, and ends at
        // 0.9915, so the plain values stay inside the range.
        const double n = 0.004 + 0.0125 * k;
        SCOPED_TRACE(n);
        // An error in the logarithm becomes a relative error in n, hence a tolerance that grows
        // with n on top of a small fixed part.
        EXPECT_NEAR(p.toNormalized(p.toPlain(n)), n, 2e-6 + n * 1e-5);
    }
}

TEST(LogParameterTest, ConstructionStoresTheInfoAndStartsAtTheDefault)
{
    const LogParameter p = makeLog(1.0, 1000.0, 100.0);
    const ParameterInfo& info = p.getInfo();
    EXPECT_EQ(text(info.title), u"Log");
    EXPECT_EQ(text(info.units), u"Hz");
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(info.unitId, 3);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    // The info holds the default in normalized form, here about 0.0069, so it has to be mapped
    // back before it can be compared with 100.
    EXPECT_NEAR(p.toPlain(info.defaultNormalizedValue), 100.0, 1e-3);
    EXPECT_EQ(p.getNormalized(), info.defaultNormalizedValue);
}

TEST(LogParameterTest, LongTitleIsCutToWhatAHostTextHolds)
{
    const std::u16string longTitle(200, u'x');
    const LogParameter p(longTitle.c_str(), 1, nullptr, 0, 0, 0.0, 1.0, 0.5, 0);
    // A String128 has 128 places and one goes to the terminator, which leaves 127 of the 200
    // characters. The null units pointer must give an empty text.
    EXPECT_EQ(text(p.getInfo().title), std::u16string(127, u'x'));
    EXPECT_EQ(text(p.getInfo().units), u"");
}

TEST(LogParameterTest, RangeSettersMoveTheMapping)
{
    LogParameter p = makeLog(1.0, 1000.0);
    p.setMin(10.0);
    p.setMax(2000.0);
    EXPECT_EQ(p.getMin(), 10.0);
    EXPECT_EQ(p.getMax(), 2000.0);
    EXPECT_NEAR(p.toPlain(1.0), 2000.0, 1e-9);
    EXPECT_NEAR(p.toPlain(0.0), 10.0, 1e-9);
}

TEST(LogParameterTest, ShowsThePlainValueWithItsPrecision)
{
    LogParameter p = makeLog(1.0, 1000.0);
    p.setPrecision(2);
    // The value passes through the normalized form and back before it is printed. 12.3456 is only
    // 0.0006 above the point where it would round to 12.34 instead, so the round trip must be more
    // accurate than that.
    EXPECT_EQ(toText(p, p.toNormalized(12.3456)), u"12.35");
    p.setPrecision(0);
    EXPECT_EQ(toText(p, 1.0), u"1000");
}

TEST(LogParameterTest, ReadsTypedTexts)
{
    const LogParameter p = makeLog(1.0, 1000.0);
    struct Case
    {
        const char* name;
        std::u16string typed;
        double plain; // the plain value the result stands for
    };
    // Texts without a number still count as read and stand for 0, whereas LinearParameter refuses
    // them.
    const Case cases[] = {
        {"a plain number", u"500", 500.0},      {"blanks, a plus and units", u"  +250.5 Hz", 250.5},
        {"an exponent", u"1.5e2", 150.0},       {"no number reads as 0", u"abc", 0.0},
        {"an empty text reads as 0", u"", 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParamValue n = -1.0;
        EXPECT_TRUE(p.fromString(c.typed.c_str(), n));
        EXPECT_NEAR(n, p.toNormalized(c.plain), 1e-7);
    }
}

TEST(LogParameterTest, TypedValuesBeyondTheRangeStayNormalized)
{
    const LogParameter p = makeLog(1.0, 1000.0);
    // 1e999 is too large for a double. Unlike LinearParameter, this class also accepts "nan" and
    // "inf", but the result must still land in 0 to 1.
    for (const char16_t* typed : {u"5000", u"1e999", u"-1e999", u"nan", u"inf"})
    {
        // Narrows the text character by character for the trace message, which works because these
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(typed, typed + std::char_traits<char16_t>::length(typed)));
        ParamValue n = -1.0;
        EXPECT_TRUE(p.fromString(typed, n));
        EXPECT_GE(n, 0.0);
        EXPECT_LE(n, 1.0);
    }
    ParamValue n = 0.5;
    EXPECT_FALSE(p.fromString(nullptr, n));
}

TEST(LogParameterTest, TextsIgnoreTheProcessLocale)
{
    // Systems spell the same locale differently, so both forms are tried; setlocale returns null
    // for one that is not installed.
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name))
        {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    LogParameter p = makeLog(1.0, 1000.0);
    p.setPrecision(2);
    // With a decimal comma in force, printf would show "12,35" and strtod would stop after the 12
    // of "12.5". The results are gathered here and compared later.
    const std::u16string shown = toText(p, p.toNormalized(12.3456));
    ParamValue n = 0.0;
    p.fromString(u"12.5", n);
    LinearParameter linear = makeLinear(0.0, 200.0);
    linear.setPrecision(2);
    const std::u16string linearShown = toText(linear, linear.toNormalized(12.3456));
    ParamValue linearN = 0.0;
    const bool linearRead = linear.fromString(u"12.5", linearN);
    // The numeric locale belongs to the whole process, so it is restored before the checks and
    // before another test can run under it.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(shown, u"12.35") << chosen;
    EXPECT_NEAR(p.toPlain(n), 12.5, 1e-3) << chosen;
    EXPECT_EQ(linearShown, u"12.35") << chosen;
    EXPECT_TRUE(linearRead) << chosen;
    EXPECT_NEAR(linear.toPlain(linearN), 12.5, 1e-9) << chosen;
}

// --- LinearParameter ---

TEST(LinearParameterTest, ShowsWhatPrintfShowsForValuesInRange)
{
    // The range -3 to 3 without decimals includes small negatives: k = 31 gives -0.09375, which
    // printf shows as "-0", and the parameter must do the same.
    const struct
    {
        double minPlain, maxPlain;
        Steinberg::int32 precision;
    } ranges[] = {{0.0, 200.0, 3}, {-3.0, 3.0, 0}, {0.0, 1.0, 1}, {0.0, 1.0, 4}, {-96.0, 24.0, 2}};
    for (const auto& r : ranges)
    {
        LinearParameter p = makeLinear(r.minPlain, r.maxPlain, r.minPlain);
        p.setPrecision(r.precision);
        for (int k = 0; k <= 64; ++k)
        {
            const double n = k / 64.0;
            char expected[64];
            // The reference text is made from the parameter's own toPlain, so this compares the
            // formatting alone and not the mapping.
            std::snprintf(expected, sizeof expected, "%.*lf", r.precision, p.toPlain(n));
            SCOPED_TRACE(expected);
            EXPECT_EQ(toText(p, n), std::u16string(expected, expected + std::strlen(expected)));
        }
    }
}

TEST(LinearParameterTest, NoRangeOrValueOverrunsTheHostText)
{
    const double huge = std::numeric_limits<double>::max();
    // The span from -huge to huge overflows a double to infinity. Printed in full, an end of this
    // range takes a sign, 309 digits, a point and 6 decimals, 317 characters for a host text of
    // 128.
    LinearParameter p = makeLinear(-huge, huge, 0.0);
    p.setPrecision(6);
    for (double n : {0.0, 1.0, 1e122, 1e300, kInf, -kInf, kNaN})
    {
        SCOPED_TRACE(n);
        korvane::test::GuardedText text;
        p.toString(n, text.text());
        EXPECT_TRUE(text.guardIntact());
        EXPECT_TRUE(text.terminated());
    }
}

TEST(LinearParameterTest, ReadsTypedNumbersIntoTheRange)
{
    const LinearParameter p = makeLinear(0.0, 200.0);
    struct Case
    {
        const char* name;
        std::u16string typed;
        bool read;
        double normalized;
    };
    // A number too large for a double is still a number and goes to the nearest end, while "nan"
    // and "inf" are refused. The 0.0 in the refused rows is a filler that is not compared.
    const Case cases[] = {
        {"a plain number", u"50", true, 0.25},
        {"blanks, a plus and units", u"  +150.5 Hz", true, 150.5 / 200.0},
        {"an exponent", u"1e2", true, 0.5},
        {"beyond the maximum", u"1e999", true, 1.0},
        {"beyond the minimum", u"-1e999", true, 0.0},
        {"no number", u"abc", false, 0.0},
        {"not a number", u"nan", false, 0.0},
        {"an infinity", u"inf", false, 0.0},
        {"empty", u"", false, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParamValue n = -1.0;
        EXPECT_EQ(p.fromString(c.typed.c_str(), n), c.read);
        // A refused text must leave the caller's value untouched, here the -1.0 set above.
        EXPECT_EQ(n, c.read ? c.normalized : -1.0);
    }
    ParamValue n = -1.0;
    EXPECT_FALSE(p.fromString(nullptr, n));
}

TEST(LinearParameterTest, BadValuesStayInsideTheRange)
{
    const LinearParameter p = makeLinear(-24.0, 24.0, 0.0);
    EXPECT_EQ(p.getInfo().defaultNormalizedValue, 0.5);
    EXPECT_EQ(p.getInfo().stepCount, 0);
    // The same list goes through both directions. 2.0 is beyond the end as a normalized value but
    // an ordinary plain one, and NaN must be replaced because it would fail both bounds.
    for (double v : {kNaN, kInf, -kInf, -1.0, 2.0, 1e300, -1e300})
    {
        SCOPED_TRACE(v);
        const double plain = p.toPlain(v);
        EXPECT_GE(plain, -24.0);
        EXPECT_LE(plain, 24.0);
        const double n = p.toNormalized(v);
        EXPECT_GE(n, 0.0);
        EXPECT_LE(n, 1.0);
    }
}

// --- VoltOctaveParameter ---

TEST(VoltOctaveParameterTest, MapsBothWaysExponentially)
{
    const VoltOctaveParameter p = makeVoltOctave(20.0, 20000.0);
    // The middle is sqrt(20 * 20000) = 632.456. Tolerances scale with the expected value because
    // an exponential mapping has relative errors.
    const MappingCase toPlain[] = {
        {"zero is the minimum", 0.0, 20.0, 20.0 * 1e-4},
        {"the middle is the geometric mean", 0.5, 632.456, 632.456 * 1e-4},
        {"full scale is the maximum", 1.0, 20000.0, 20000.0 * 1e-4},
    };
    for (const auto& c : toPlain)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(p.toPlain(c.input), c.expected, c.tolerance);
    }
    EXPECT_NEAR(p.toNormalized(20.0), 0.0, 1e-5);
    EXPECT_EQ(p.toNormalized(20000.0), 1.0);
    EXPECT_NEAR(p.toNormalized(632.456), 0.5, 1e-4);
}

TEST(VoltOctaveParameterTest, EqualHostStepsAreEqualRatios)
{
    const VoltOctaveParameter p = makeVoltOctave(20.0, 20000.0);
    // Three decades over the full travel: each tenth is a factor of 10^0.3.
    for (int k = 0; k <= 8; ++k)
    {
        const double n = k / 10.0;
        SCOPED_TRACE(n);
        EXPECT_NEAR(p.toPlain(n + 0.1) / p.toPlain(n), std::pow(10.0, 0.3), 2e-3);
    }
}

TEST(VoltOctaveParameterTest, BadHostValuesGiveAPlainValueInsideTheRange)
{
    const VoltOctaveParameter vo = makeVoltOctave(20.0, 20000.0);
    const LogParameter log = makeLog(1.0, 1000.0);
    // LogParameter must keep to its bounds exactly; the exponential mapping gets a small allowance
    // at both ends.
    for (double n : {kNaN, kInf, -kInf, -1.0, 2.0, 1e300})
    {
        SCOPED_TRACE(n);
        const double v = vo.toPlain(n);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 20.0 - 1e-3);
        EXPECT_LE(v, 20000.0 * 1.0001);
        const double l = log.toPlain(n);
        EXPECT_TRUE(std::isfinite(l));
        EXPECT_GE(l, 1.0);
        EXPECT_LE(l, 1000.0);
    }
}

TEST(VoltOctaveParameterTest, SharesTheTextsOfTheLogParameter)
{
    VoltOctaveParameter p = makeVoltOctave(20.0, 20000.0, 440.0);
    // The default has been converted to normalized and back, so it gets a wider tolerance than a
    // single conversion.
    EXPECT_NEAR(p.toPlain(p.getInfo().defaultNormalizedValue), 440.0, 440.0 * 3e-4);
    p.setPrecision(1);
    EXPECT_EQ(toText(p, 0.0), u"20.0");
    ParamValue n = -1.0;
    EXPECT_TRUE(p.fromString(u"1000 Hz", n));
    EXPECT_NEAR(p.toPlain(n), 1000.0, 1000.0 * 3e-4);
    // At and below the minimum the host gets 0, not a negative value.
    EXPECT_TRUE(p.fromString(u"no number", n));
    EXPECT_EQ(n, 0.0);
    EXPECT_TRUE(p.fromString(u"-5", n));
    // -5 / 20 is negative and has no logarithm, so this must end at exactly 0 as well.
    EXPECT_EQ(n, 0.0);
}

TEST(VoltOctaveParameterTest, NormalizedValuesNeverLeaveZeroToOne)
{
    const struct
    {
        double minPlain, maxPlain;
    } ranges[] = {{1.0, 10.0}, {20.0, 20000.0}, {0.5, 8.0}, {0.1, 2.0}, {80.0, 18000.0}};
    for (const auto& r : ranges)
    {
        SCOPED_TRACE(r.minPlain);
        const VoltOctaveParameter p = makeVoltOctave(r.minPlain, r.maxPlain, r.minPlain);
        // Compared exactly, so even a tiny error in the logarithm of min / min = 1 would show.
        EXPECT_EQ(p.getInfo().defaultNormalizedValue, 0.0) << "the minimum is exactly 0";
        EXPECT_EQ(p.toNormalized(r.minPlain), 0.0);
        // For 20 to 20000, about 9.97 octaves, half the minimum would come out near -0.1 and twice
        // the maximum near 1.1 if the result were not limited.
        for (double plain : {r.minPlain * 0.5, -1.0, 0.0, r.maxPlain * 2.0, kInf, kNaN})
        {
            SCOPED_TRACE(plain);
            const double n = p.toNormalized(plain);
            EXPECT_GE(n, 0.0);
            EXPECT_LE(n, 1.0);
        }
    }
}

TEST(VoltOctaveParameterTest, RangeSettersMoveTheMapping)
{
    VoltOctaveParameter p = makeVoltOctave(20.0, 20000.0);
    p.setMin(100.0);
    p.setMax(400.0);
    EXPECT_EQ(p.getMin(), 100.0);
    EXPECT_EQ(p.getMax(), 400.0);
    // From 100 to 400 is two octaves, so the middle is one octave up, at 200. A mapping that had
    // missed the new maximum would give about 1414.
    EXPECT_NEAR(p.toPlain(0.5), 200.0, 0.05);
}

// --- PeakParameter ---

TEST(PeakParameterTest, ShowsTheLevelInDecibels)
{
    const PeakParameter p(ParameterInfo::kIsReadOnly, 12, u"Meter");
    struct Case
    {
        ParamValue level;
        std::u16string shown;
    };
    // Levels show as 20 * log10(level), so 0.5 gives -6.021. The floor is -80 dB and belongs to
    // the infinity side: 0.0001 already shows the sign, while 0.00011 still shows -79.172.
    const Case cases[] = {
        {1.0, u"0.000"},   {0.5, u"-6.021"},   {0.00011, u"-79.172"}, {0.0001, u"-\u221E"},
        {0.0, u"-\u221E"}, {-1.0, u"-\u221E"}, {kNaN, u"-\u221E"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(toText(p, c.level), c.shown);
    }
}

TEST(PeakParameterTest, NewMeterReadsFullScaleAndRefusesTexts)
{
    PeakParameter p(ParameterInfo::kIsReadOnly, 12, u"Meter");
    const ParameterInfo& info = p.getInfo();
    // The current value and the default differ on purpose in this check: a new meter stands at 1.0
    // while its info reports 0.5.
    EXPECT_EQ(p.getNormalized(), 1.0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.id, 12u);
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly);
    EXPECT_EQ(text(info.title), u"Meter");

    ParamValue n = 0.25;
    EXPECT_FALSE(p.fromString(u"-6.0", n));
    // The refusal must not write to the output value.
    EXPECT_EQ(n, 0.25);
}

} // namespace
