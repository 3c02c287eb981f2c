/*
 * Keeps a list of class descriptions, each with a create function, and answers the host's queries
 * from it. The plug-in registers its classes first; the host then counts them, reads their
 * descriptions by index and asks for an instance by class id. Descriptions are stored in their
 * 8-bit form and widened to UTF-16 on request by the helpers at the top. A file-level pointer lets
 * the module find its current factory again without owning it.
 */
#include "platform/vst3/PluginFactory.h"

#include <algorithm>
#include <cstring>

namespace Steinberg
{
namespace
{

PluginFactory* g_moduleFactory = nullptr;

constexpr char16 kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at `text`; returns its length in bytes (at least 1) and the code
// point, or U+FFFD for a malformed, overlong or truncated sequence.
size_t decodeUtf8(const unsigned char* text, uint32& codePoint)
{
    const unsigned char lead = text[0];
    size_t length = 0;
    // Smallest code point that needs a sequence of this length. A lower result is overlong: C0 80
    // would decode to 0, below the two-byte minimum of 0x80.
    uint32 minimum = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    }
    else
    {
        codePoint = kReplacementCharacter;
        return 1;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    for (size_t i = 1; i < length; ++i)
    {
        // A terminating zero is not a continuation byte, so this never reads past the string.
        if ((text[i] & 0xC0) != 0x80)
        {
            codePoint = kReplacementCharacter;
            // Consumes just the bytes before the offending one, so decoding resumes there: E2 41
            // gives U+FFFD and then a normal A.
            return i;
        }
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Values from 0xD800 to 0xDFFF are reserved for UTF-16 surrogates and would come out as half a
    // pair. The full length is still consumed, so such a sequence yields one replacement
    // character.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
        codePoint = kReplacementCharacter;
    return length;
}

// Copies a UTF-8 field of at most `sourceSize` bytes into a UTF-16 field of `destSize` units,
// always terminated, never splitting a surrogate pair.
void utf8ToUtf16(char16* dest, size_t destSize, const char8* source, size_t sourceSize)
{
    const auto* text = reinterpret_cast<const unsigned char*>(source);
    // Bounds the scan to the field, so text that fills it to the last byte without a terminator is
    // not read beyond it.
    const size_t sourceLength = strnlen(source, sourceSize);
    size_t in = 0;
    size_t out = 0;
    while (in < sourceLength)
    {
        uint32 codePoint = 0;
        // The field may lack a terminator: decode from a terminated copy of the tail.
        unsigned char sequence[5] = {};
        std::memcpy(sequence, text + in, std::min<size_t>(4, sourceLength - in));
        in += decodeUtf8(sequence, codePoint);
        const size_t units = codePoint >= 0x10000 ? 2 : 1;
        // Keeps one unit free for the terminator. With destSize 64 and 62 units written, a single
        // unit still fits at index 62, but a pair would take 62 and 63 and is dropped whole. The
        // destination needs room for at least one unit.
        if (out + units >= destSize)
            break;
        if (units == 2)
        {
            // Splits the 20-bit offset into two halves: U+1F600 gives 0xF600, stored as D83D and
            // DE00.
            const uint32 offset = codePoint - 0x10000;
            dest[out++] = static_cast<char16>(0xD800 + (offset >> 10));
            dest[out++] = static_cast<char16>(0xDC00 + (offset & 0x3FF));
        }
        else
        {
            dest[out++] = static_cast<char16>(codePoint);
        }
    }
    dest[out] = 0;
}

} // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info)
    : m_factoryInfo(info){FUNKNOWN_CTOR}

      PluginFactory::~PluginFactory()
{
    // Another factory may have been set since; destroying this one must not clear that pointer.
    if (g_moduleFactory == this)
        g_moduleFactory = nullptr;
}

IMPLEMENT_REFCOUNT(PluginFactory)

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (iid == nullptr)
    {
        *obj = nullptr;
        return kInvalidArgument;
    }
    // The host's id may sit at any address; the SDK's comparison reads it in 64-bit words.
    TUID id;
    std::memcpy(id, iid, sizeof(TUID));
    // A matching line adds a reference, stores the pointer and returns at once, so the code after
    // these four runs when no id matched.
    QUERY_INTERFACE(id, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(id, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(id, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(id, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

PluginFactory* PluginFactory::moduleInstance()
{
    return g_moduleFactory;
}

void PluginFactory::setModuleInstance(PluginFactory* factory)
{
    g_moduleFactory = factory;
}

bool PluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    // Refusing duplicates keeps ids unique, so the search in createInstance has at most one match.
    if (create == nullptr || isRegistered(info.cid))
        return false;
    // The context pointer is stored as it is and handed to create for each instance; whatever
    // create reads through it must live as long as the factory can be used.
    m_classes.push_back({info, create, context});
    return true;
}

bool PluginFactory::isRegistered(const TUID classId) const
{
    return std::any_of(m_classes.begin(), m_classes.end(),
                       [classId](const ClassEntry& entry)
                       { return std::memcmp(entry.info.cid, classId, sizeof(TUID)) == 0; });
}

const PluginFactory::ClassEntry* PluginFactory::entryAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_classes.size())
        return nullptr;
    // Points into the vector, so a later registerClass may invalidate it; callers use it at once
    // and do not keep it.
    return &m_classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = m_factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses()
{
    return static_cast<int32>(m_classes.size());
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category,
                       entry->info.name);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    const PClassInfo2& source = entry->info;
    PClassInfoW result;
    std::memcpy(result.cid, source.cid, sizeof(TUID));
    result.cardinality = source.cardinality;
    // Category and subcategories stay 8-bit in the wide structure and are copied as bytes; name,
    // vendor and the two versions are converted.
    std::memcpy(result.category, source.category, sizeof(result.category));
    utf8ToUtf16(result.name, PClassInfo::kNameSize, source.name, sizeof(source.name));
    result.classFlags = source.classFlags;
    std::memcpy(result.subCategories, source.subCategories, sizeof(result.subCategories));
    utf8ToUtf16(result.vendor, PClassInfoW::kVendorSize, source.vendor, sizeof(source.vendor));
    utf8ToUtf16(result.version, PClassInfoW::kVersionSize, source.version, sizeof(source.version));
    utf8ToUtf16(result.sdkVersion, PClassInfoW::kVersionSize, source.sdkVersion,
                sizeof(source.sdkVersion));
    *info = result;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;

    const auto found = std::find_if(m_classes.begin(), m_classes.end(),
                                    [cid](const ClassEntry& entry) {
                                        // Despite its string type, the id is raw bytes that may
                                        // include zeros, so it is compared over its full size and
                                        // not as text.
                                        return std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0;
                                    });
    if (found == m_classes.end())
        return kNoInterface;

    FUnknown* instance = found->create(found->context);
    if (instance == nullptr)
        return kOutOfMemory;

    // Aligned copy, as in queryInterface.
    TUID interfaceId;
    std::memcpy(interfaceId, iid, sizeof(TUID));
    // Create returned one reference. A successful query makes it two and the release leaves the
    // caller's one; after a failed query the release drops the last one, and the unused object
    // goes with it.
    const tresult result = instance->queryInterface(interfaceId, obj);
    // The query added the reference the caller owns; drop the creation one.
    instance->release();
    if (result != kResultOk)
        *obj = nullptr;
    return result;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* /*context*/)
{
    // The context is ignored and no reference to it is kept.
    return kResultOk;
}

} // namespace Steinberg
