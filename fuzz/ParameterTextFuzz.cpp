// Text a user types into a host's parameter field: the first byte picks one of the published
// parameters, the rest is UTF-16 text. The value read back must be a normalized value, and its
// own text must fit the host's 128 characters.

#include "frame/vst3/Processor.h"
#include "synth/CQuorSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr std::size_t kTextSize = 128; // a host's String128, terminator included
constexpr std::size_t kGuardSize = 512;
constexpr TChar kMark = u'#';

CPlugIn* makeQuorSynth()
{
    return new CQuorSynth;
}

// One processor for the whole run, as a host keeps one open while the user types.
struct Session
{
    Session()
    {
        // The synth reads and writes its bank under XDG_DATA_HOME: never the user's.
        std::string folder = "/tmp/korvane-fuzz-XXXXXX";
        if (!mkdtemp(folder.data()) || setenv("XDG_DATA_HOME", folder.c_str(), 1) != 0)
            std::abort();
        processor = new Deva2DEV3::Processor(&makeQuorSynth);
        if (processor->initialize(nullptr) != kResultOk)
            std::abort();
        for (int32 i = 0; i < processor->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (processor->getParameterInfo(i, info) != kResultOk)
                std::abort();
            ids.push_back(info.id);
        }
        if (ids.empty())
            std::abort();
    }

    Deva2DEV3::Processor* processor = nullptr;
    std::vector<ParamID> ids;
};

Session& session()
{
    static Session s;
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Session& s = session();
    const ParamID id = s.ids[data[0] % s.ids.size()];

    TChar typed[kTextSize];
    const std::size_t length = std::min((size - 1) / 2, kTextSize - 1);
    for (std::size_t i = 0; i < length; ++i)
        typed[i] = static_cast<TChar>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    typed[length] = 0;

    ParamValue normalized = 0.0;
    if (s.processor->getParamValueByString(id, typed, normalized) != kResultOk)
        return 0;
    if (!std::isfinite(normalized) || normalized < 0.0 || normalized > 1.0)
        std::abort();

    TChar shown[kTextSize + kGuardSize];
    std::fill(std::begin(shown), std::end(shown), kMark);
    if (s.processor->getParamStringByValue(id, normalized, shown) != kResultOk)
        std::abort();
    if (std::find(shown, shown + kTextSize, 0) == shown + kTextSize)
        std::abort();
    if (!std::all_of(shown + kTextSize, std::end(shown), [](TChar c) { return c == kMark; }))
        std::abort();
    return 0;
}
