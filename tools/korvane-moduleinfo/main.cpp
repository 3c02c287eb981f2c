// korvane-moduleinfo: writes the bundle's moduleinfo.json, the module description hosts read to
// scan a bundle without loading it. Everything in it comes from the factory the module itself
// returns, so the two cannot disagree.
//
//   korvane-moduleinfo --version 0.1.0 --output Korvane.vst3/Contents/Resources/moduleinfo.json

#include "plugin/KorvaneFactory.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace Steinberg;

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would count
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
        {
            // An escape takes six characters and a terminator, so eight bytes are enough.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A fixed-size field of the factory's records, up to its terminator.
template <size_t N>
std::string field(const char8 (&text)[N])
{
    // strnlen stops at N, so a field filled to its last byte without a terminator is not read past
    // its end.
    return std::string(text, strnlen(text, N));
}

// Empty parts are dropped: "a||b" gives two parts and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
    {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Builds the JSON text by hand, in a fixed order. Text read from the factory passes through field,
// which bounds it, and then quoted, which escapes it.
std::string describe(IPluginFactory2& factory, const std::string& version)
{
    PFactoryInfo info;
    factory.getFactoryInfo(&info);
    const std::string vendor = field(info.vendor);
    std::ostringstream json;
    // The name is written here and the version comes from the caller; the factory supplies the
    // fields of "Factory Info".
    json << "{\n"
         << "  \"Name\": \"Korvane\",\n"
         << "  \"Version\": " << quoted(version) << ",\n"
         << "  \"Factory Info\": {\n"
         << "    \"Vendor\": " << quoted(vendor) << ",\n"
         << "    \"URL\": " << quoted(field(info.url)) << ",\n"
         << "    \"E-Mail\": " << quoted(field(info.email)) << ",\n"
         << "    \"Flags\": {\n"
         << "      \"Unicode\": " << ((info.flags & PFactoryInfo::kUnicode) ? "true" : "false")
         << ",\n"
         << "      \"Classes Discardable\": "
         << ((info.flags & PFactoryInfo::kClassesDiscardable) ? "true" : "false") << ",\n"
         << "      \"Component Non Discardable\": "
         << ((info.flags & PFactoryInfo::kComponentNonDiscardable) ? "true" : "false") << "\n"
         << "    }\n"
         << "  },\n"
         << "  \"Compatibility\": [],\n"
         << "  \"Classes\": [";
    const int32 count = factory.countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 c;
        if (factory.getClassInfo2(i, &c) != kResultOk)
            continue;
        // The class ID prints as 32 hexadecimal digits and a terminator, which fits in 40.
        char cid[40] = {};
        FUID::fromTUID(c.cid).toString(cid);
        // A class that names no vendor takes the factory's.
        const std::string classVendor = field(c.vendor).empty() ? vendor : field(c.vendor);
        json << (i ? ",\n" : "\n") << "    {\n"
             << "      \"CID\": " << quoted(cid) << ",\n"
             << "      \"Category\": " << quoted(field(c.category)) << ",\n"
             << "      \"Name\": " << quoted(field(c.name)) << ",\n"
             << "      \"Vendor\": " << quoted(classVendor) << ",\n"
             << "      \"Version\": " << quoted(field(c.version)) << ",\n"
             << "      \"SDKVersion\": " << quoted(field(c.sdkVersion)) << ",\n"
             << "      \"Sub Categories\": [";
        // The factory keeps the subcategories in one field, separated by bars: "Fx|Delay" becomes
        // two array entries.
        const auto subCategories = split(field(c.subCategories), '|');
        for (size_t s = 0; s < subCategories.size(); ++s)
            json << (s ? ", " : "") << quoted(subCategories[s]);
        // Class flags and cardinality are numbers in the JSON, so they are not quoted.
        json << "],\n"
             << "      \"Class Flags\": " << c.classFlags << ",\n"
             << "      \"Cardinality\": " << c.cardinality << ",\n"
             << "      \"Snapshots\": []\n"
             << "    }";
    }
    json << "\n  ]\n}\n";
    return json.str();
}
} // namespace

int main(int argc, char** argv)
{
    std::string version;
    std::string output;
    // Arguments are taken in pairs of option and value; an unknown option is skipped together with
    // its value.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string_view option = argv[i];
        if (option == "--version")
            version = argv[i + 1];
        else if (option == "--output")
            output = argv[i + 1];
    }
    // argc counts the program name, so complete pairs make it odd: two options with values give 5.
    // An even count means that a value is missing.
    if (version.empty() || output.empty() || argc % 2 == 0)
    {
        std::fprintf(stderr, "usage: korvane-moduleinfo --version X.Y.Z --output FILE\n");
        return 2;
    }
    PluginFactory* factory = Deva2DEV3::createKorvaneFactory();
    const std::string json = describe(*factory, version);
    // The JSON string holds its own copy of the text, so the factory can go before the file is
    // written.
    factory->release();
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << json;
    // Flushing pushes the buffered text out, so a failed write shows up here and not unnoticed in
    // the destructor. A file that could not be opened fails the same test.
    if (!file.flush())
    {
        std::fprintf(stderr, "korvane-moduleinfo: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
