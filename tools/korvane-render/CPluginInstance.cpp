/*
 * Finds the instrument class in a module's factory, brings one instance to life and gives access
 * to its parameters and state. The constructor creates and initializes the component, asks it for
 * its other interfaces and copies the parameter descriptions; close undoes this in reverse and
 * also serves a constructor that fails halfway. Text from a user is turned into a normalized value
 * by a strict number reader here, with the plug-in's own text conversion as the second way.
 * Failures leave as RenderError with a message meant for the user.
 */
#include "tools/korvane-render/CPluginInstance.h"

#include "platform/vst3/Utf16.h"
#include "tools/korvane-render/RenderError.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace korvane::render
{

using namespace Steinberg;
using Steinberg::Vst::toUtf16;
using Steinberg::Vst::toUtf8;

namespace
{

constexpr std::uintmax_t kMaxStateBytes = 16u << 20; // far beyond any real state
constexpr double kRangeSlack = 1e-3;                 // of the range

// Copies a fixed-size character field. strnlen stops at the field's end, so a name that fills the
// field without a terminating zero is still read within bounds.
std::string fixedText(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

std::string lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for the bytes of a non-ASCII UTF-8 title.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the usual table instead of all of them. "gain" and "gian" are 2 apart, as a swap
// counts as two replacements.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            // Before the write, row[j] is the value from the previous row; it is saved because it
            // becomes the diagonal for the next column.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A fixed set of characters, so the result does not depend on the locale as isspace does.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The order of magnitude of a decimal number that from_chars found out of a double's range:
// positive for one too large, negative for one too small.
long long decimalMagnitude(std::string_view number)
{
    std::size_t i = number.find_first_not_of("+-");
    if (i == std::string_view::npos)
        return 0;
    // find_first_of gives npos when there is no exponent, and min turns that into the end of the
    // text. The point is found the same way below.
    const std::size_t mantissaEnd = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(i, mantissaEnd - i);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::string_view whole = mantissa.substr(0, point);
    long long magnitude = 0;
    // Counts the digits before the point from the first nonzero one on: "123.4e306" gives 3 here
    // and 309 once the exponent is added, while "0.001e-400" takes the other branch and ends at
    // -402.
    if (const auto digit = whole.find_first_not_of('0'); digit != std::string_view::npos)
        magnitude = static_cast<long long>(whole.size() - digit);
    else if (point < mantissa.size())
    {
        // 0.000ddd: as many places down as there are zeros after the point.
        const std::string_view fraction = mantissa.substr(point + 1);
        const auto zeros = fraction.find_first_not_of('0');
        magnitude = -static_cast<long long>(zeros == std::string_view::npos ? 0 : zeros);
    }
    if (mantissaEnd < number.size())
    {
        std::string_view exponent = number.substr(mantissaEnd + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        long long e = 0;
        const auto [ptr, ec] =
            std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
        // from_chars leaves e at 0 when the exponent itself does not fit, which would make a huge
        // exponent count as none.
        if (ec == std::errc::result_out_of_range)
            e = 1LL << 40; // beyond any double either way
        magnitude += negative ? -e : e;
    }
    return magnitude;
}

// The number a text starts with, read as a C library conversion would read it: blanks first, a
// sign, then decimal digits with a point and an exponent, or "inf", "infinity" or "nan" in any
// case. Digits beyond a double's range read as an infinity (overflow set), too small as 0. The
// length counts the characters read, blanks included. Empty when the text starts with no number.
struct LeadingNumber
{
    double value = 0.0;
    std::size_t length = 0;
    bool overflow = false;
};

// Works on from_chars, which ignores the locale, so the decimal sign is a point on any system.
// Blanks and a plus, which from_chars does not accept, are stepped over by hand first.
std::optional<LeadingNumber> leadingNumber(const std::string& text)
{
    const char* const start = text.data();
    const char* const end = start + text.size();
    const char* begin = start;
    while (begin != end && isBlank(*begin))
        ++begin;
    const char* digits = begin;
    if (digits != end && *digits == '+')
    {
        ++digits; // from_chars takes a minus but not a plus
        // With the plus skipped, "+-5" would otherwise be read as -5.
        if (digits != end && (*digits == '+' || *digits == '-'))
            return std::nullopt;
    }
    LeadingNumber number;
    const auto [ptr, ec] = std::from_chars(digits, end, number.value);
    if (ec == std::errc::invalid_argument)
        return std::nullopt;
    // from_chars reports too large and too small with the same code and leaves the value unset, so
    // the magnitude decides between them: "1e999" becomes infinity with overflow set, "1e-999"
    // becomes 0.
    if (ec == std::errc::result_out_of_range)
    {
        const bool negative = *digits == '-';
        number.overflow =
            decimalMagnitude(std::string_view(digits, static_cast<std::size_t>(ptr - digits))) > 0;
        number.value =
            number.overflow ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
    }
    // Measured from the start of the text, not from the digits: " 60 Hz" gives 3, the blank and
    // two digits.
    number.length = static_cast<std::size_t>(ptr - start);
    return number;
}

// Meant for messages: %g keeps six significant digits, so 1234567 prints as 1.23457e+06, and its
// longest output fits well within the 32 characters.
std::string formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// Takes the first class whose category and name both match, and remembers the others only for the
// error message. An exception here means the destructor will not run, so each failure has to leave
// nothing behind.
CPluginInstance::CPluginInstance(CPluginModule& module, Vst::IHostApplication& host,
                                 Vst::IComponentHandler& handler)
{
    IPluginFactory& factory = *module.factory();
    std::vector<std::string> found;
    const int32 count = factory.countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo info{};
        // A class that cannot be described is passed over and does not show up in the error's list
        // either.
        if (factory.getClassInfo(i, &info) != kResultOk)
            continue;
        const std::string name = fixedText(info.name, PClassInfo::kNameSize);
        const std::string category = fixedText(info.category, PClassInfo::kCategorySize);
        if (category != kVstAudioEffectClass || name != kClassName)
        {
            found.push_back("'" + name + "' (" + category + ")");
            continue;
        }
        Vst::IComponent* component = nullptr;
        if (factory.createInstance(info.cid, Vst::IComponent::iid,
                                   reinterpret_cast<void**>(&component)) != kResultOk ||
            component == nullptr)
            throw RenderError("the factory could not create the class '" + name + "'");
        // createInstance returns a reference that already belongs to the caller; owned takes it
        // over without adding another, which would keep the component from being freed.
        m_component = owned(component);
        break;
    }
    if (!m_component)
    {
        std::string list;
        for (std::size_t i = 0; i < found.size() && i < 5; ++i)
            list += (i ? ", " : "") + found[i];
        throw RenderError(std::string("the module offers no '") + kClassName + "' class in '" +
                          kVstAudioEffectClass + "'" + (list.empty() ? "" : "; it offers " + list));
    }

    // If this fails, m_initialized is still false and the component is only released, not
    // terminated.
    if (m_component->initialize(&host) != kResultOk)
        throw RenderError("the plug-in failed to initialize");
    m_initialized = true;
    try
    {
        // These are further interfaces of the same object, each pointer holding its own reference.
        // A component without an edit controller interface is refused below, while a missing MIDI
        // mapping just leaves a null pointer.
        m_processor = FUnknownPtr<Vst::IAudioProcessor>(m_component);
        m_controller = FUnknownPtr<Vst::IEditController>(m_component);
        if (!m_processor)
            throw RenderError("the plug-in has no audio processor");
        if (!m_controller)
            throw RenderError("the plug-in's edit controller is a separate component, which "
                              "this renderer does not support");
        m_midiMapping = FUnknownPtr<Vst::IMidiMapping>(m_controller);
        m_controller->setComponentHandler(&handler);

        const int32 parameterCount = m_controller->getParameterCount();
        for (int32 i = 0; i < parameterCount; ++i)
        {
            Vst::ParameterInfo info{};
            // A parameter that gives no info is skipped, so a position in m_parameters may differ
            // from the controller's index. Calls to the controller use the stored id instead.
            if (m_controller->getParameterInfo(i, info) != kResultOk)
                continue;
            m_parameters.push_back({info.id, toUtf8(info.title, std::size(info.title)),
                                    toUtf8(info.units, std::size(info.units)), info.stepCount,
                                    info.flags});
        }
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the initialized
        // component is terminated here before the error goes on.
        close();
        throw;
    }
}

CPluginInstance::~CPluginInstance()
{
    close();
}

// Copes with a half-built instance, as each step checks what exists, and a second call finds
// nothing left to do.
void CPluginInstance::close()
{
    // The handler is taken away first, so that the plug-in no longer holds it while it terminates.
    if (m_controller)
        m_controller->setComponentHandler(nullptr);
    if (m_initialized)
        m_component->terminate();
    // The other interface pointers go before m_component, so the component's own reference is the
    // last of these to be released.
    m_initialized = false;
    m_midiMapping = nullptr;
    m_controller = nullptr;
    m_processor = nullptr;
    m_component = nullptr;
}

// Tries an exact match, then one without regard to case, then gives up with suggestions. The
// reference points into m_parameters, which is filled only in the constructor, so it holds as long
// as the instance lives.
const ParameterDescription& CPluginInstance::findParameter(const std::string& title) const
{
    for (const auto& p : m_parameters)
        if (p.title == title)
            return p;
    const ParameterDescription* caseless = nullptr;
    int caselessCount = 0;
    for (const auto& p : m_parameters)
        if (lower(p.title) == lower(title))
        {
            caseless = &p;
            ++caselessCount;
        }
    // Titles that differ only in case are ambiguous here: two matches count as unknown, and the
    // user has to type the exact title.
    if (caselessCount == 1)
        return *caseless;

    // Name a few close titles rather than all of them.
    std::vector<std::pair<std::size_t, std::string>> near;
    // Longer titles allow more typing errors: 12 bytes allow 4 edits, while a title of 3 still
    // gets the minimum of 2.
    const std::size_t limit = std::max<std::size_t>(2, title.size() / 3);
    for (const auto& p : m_parameters)
        if (const std::size_t d = editDistance(lower(p.title), lower(title)); d <= limit)
            near.emplace_back(d, p.title);
    // A stable sort keeps equally close titles in the plug-in's order, so the three that are shown
    // do not vary.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = "unknown parameter title '" + title + "'";
    for (std::size_t i = 0; i < near.size() && i < 3; ++i)
        message += (i == 0 ? "; did you mean '" : ", '") + near[i].second + "'";
    if (!near.empty())
        message += "?";
    message += " (--list-parameters shows every title)";
    throw RenderError(message);
}

// Asks the plug-in to format its own current normalized value; a parameter it cannot format reads
// as "?" rather than ending in an error.
std::string CPluginInstance::valueText(Vst::ParamID id)
{
    Vst::String128 text{};
    if (m_controller->getParamStringByValue(id, m_controller->getParamNormalized(id), text) !=
        kResultOk)
        return "?";
    return toUtf8(text, std::size(text));
}

// A plain number is checked and converted through the parameter's range. Other text, such as a
// list entry or a number with units, goes to the plug-in's own conversion, and what that refuses
// ends in an error.
double CPluginInstance::normalizedFromText(const ParameterDescription& parameter,
                                           const std::string& text)
{
    const std::string name = "'" + parameter.title + "'";
    if (parameter.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsHidden))
        throw RenderError(name + " is read-only");

    // A number, or a text that starts with one ("60 Hz"): it must be finite and in the
    // parameter's range, or the plug-in would take it as the nearest end. A list entry may start
    // like a number ("1/16"): for a list, only a text that is a number all through counts.
    const auto number = leadingNumber(text);
    const bool isList = (parameter.flags & Vst::ParameterInfo::kIsList) != 0;
    // Blanks after the number do not count as further text, so "60 " is a whole number and "60 Hz"
    // is not.
    std::size_t used = number ? number->length : 0;
    while (used < text.size() && isBlank(text[used]))
        ++used;
    const bool wholeNumber = number && used == text.size();
    // For a list, "1/16" starts with the number 1 but is not one all through, so it skips this
    // block and is looked up as an entry.
    if (number && (wholeNumber || !isList))
    {
        const double low = m_controller->normalizedParamToPlain(parameter.id, 0.0);
        const double high = m_controller->normalizedParamToPlain(parameter.id, 1.0);
        const double plain = number->value;
        // "inf" and "nan" stop here. An overflowing number such as "1e999" is let through, so that
        // the range check below reports it as out of range instead.
        if (!std::isfinite(plain) && !number->overflow)
            throw RenderError(name + " needs a finite number from " + formatNumber(low) + " to " +
                              formatNumber(high) + ", not '" + text + "'");
        // The ends of a tapered range come back from the plug-in's approximations a little
        // off (10 may read 9.9994), so values that close to an end are taken as that end.
        const double slack = std::fabs(high - low) * kRangeSlack;
        // Written as a negated test so that a NaN bound also fails. min and max allow a range that
        // runs downward. For 0 to 10 the slack is 0.01: 10.005 passes, 10.02 does not.
        if (!(plain >= std::min(low, high) - slack && plain <= std::max(low, high) + slack))
            throw RenderError("value " + text + " is outside the range of " + name + ", " +
                              formatNumber(low) + " to " + formatNumber(high));
        if (wholeNumber)
        {
            const double normalized = m_controller->plainParamToNormalized(parameter.id, plain);
            if (!std::isfinite(normalized))
                throw RenderError(name + " cannot take the value " + text);
            // A value let in by the slack may convert to slightly outside 0 to 1, and the clamp
            // puts it on the end.
            return std::clamp(normalized, 0.0, 1.0);
        }
        // Otherwise the plug-in reads the number with its units.
    }

    // The converted text needs a name of its own, because the pointer taken from it below must
    // stay valid through the call.
    const std::u16string wide = toUtf16(text);
    Vst::ParamValue normalized = 0.0;
    // The interface takes a mutable pointer but does not write through it.
    auto* string = reinterpret_cast<Vst::TChar*>(const_cast<char16_t*>(wide.c_str()));
    // An accepted text still has to give a finite value from 0 to 1; anything else is treated as
    // not understood.
    if (m_controller->getParamValueByString(parameter.id, string, normalized) == kResultOk &&
        std::isfinite(normalized) && normalized >= 0.0 && normalized <= 1.0)
        return normalized;

    // Only a stepped parameter with at most 64 entries is spelled out, which keeps the message
    // readable. A stepCount of 4 means five entries, at 0, 0.25, 0.5, 0.75 and 1.
    if (parameter.stepCount > 0 && parameter.stepCount < 64)
    {
        std::string entries;
        for (int32 k = 0; k <= parameter.stepCount; ++k)
        {
            Vst::String128 entry{};
            m_controller->getParamStringByValue(
                parameter.id, static_cast<double>(k) / parameter.stepCount, entry);
            entries += (k ? ", " : "") + toUtf8(entry, std::size(entry));
        }
        throw RenderError("'" + text + "' is not an entry of " + name + ": " + entries);
    }
    throw RenderError(name + " needs a number, not '" + text + "'");
}

// Reads the whole file into memory before the plug-in sees any of it. If the controller refuses
// the state, the component has already taken it, so an error does not mean the instance is
// unchanged.
std::int64_t CPluginInstance::loadState(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // file_size reports failure only through ec here, so ec is tested before the size is used.
    // Folders and devices are refused as well.
    if (ec || !std::filesystem::is_regular_file(path, ec))
        throw RenderError("cannot read state file '" + path + "'");
    // Checked before the buffer is allocated, since the file's size decides how much memory is
    // taken.
    if (size > kMaxStateBytes)
        throw RenderError("state file '" + path + "' is too large");
    std::vector<char> bytes(size);
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw RenderError("cannot read state file '" + path + "'");

    // Read as a host restores a project: the component first, then the controller.
    MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
    if (m_component->setState(&stream) != kResultOk)
        throw RenderError("state file '" + path + "' is not a complete Korvane state");
    // The position is taken before the rewind, as it shows how far the component read. The
    // controller then reads the same bytes from the start. A 1000-byte file read up to 960 returns
    // 40.
    int64 readTo = 0;
    stream.tell(&readTo);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    if (m_controller->setComponentState(&stream) != kResultOk)
        throw RenderError("state file '" + path + "' could not be applied to the parameters");
    return static_cast<std::int64_t>(size) - readTo;
}

// The state is gathered in memory first, so a plug-in that fails to save leaves an existing file
// as it was; only then is the file truncated and written.
void CPluginInstance::saveState(const std::string& path)
{
    MemoryStream stream;
    if (m_component->getState(&stream) != kResultOk)
        throw RenderError("the plug-in could not save its state");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush brings out write errors still waiting in the buffer, which the stream's destructor
    // would drop without a word.
    if (!out || !out.write(stream.getData(), static_cast<std::streamsize>(stream.getSize())) ||
        !out.flush())
        throw RenderError("cannot write state file '" + path + "'");
}

} // namespace korvane::render
