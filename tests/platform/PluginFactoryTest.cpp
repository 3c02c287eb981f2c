// The plug-in factory as a host sees it: descriptions in all three forms and instance creation.

#include "platform/vst3/PluginFactory.h"
#include "TestEffect.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

using namespace Steinberg;
using korvane::test::TestEffect;

// The fixture registers the first two ids. The third stays unregistered, even after a test offers
// it with a null create function.
const TUID kEffectId = INLINE_UID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const TUID kNullId = INLINE_UID(0x55555555, 0x66666666, 0x77777777, 0x88888888);
const TUID kUnknownId = INLINE_UID(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);

// Stands for a class whose construction fails; createInstance must turn this null into
// kOutOfMemory.
FUnknown* createNothing(void* /*context*/)
{
    return nullptr;
}

// Copies up to the first zero unit, so the field must be terminated. The result compares directly
// with u"" literals.
std::u16string toU16(const char16* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Gives each test a fresh factory with two classes: index 0 creates working effects, index 1 fails
// on creation. Tests rely on that order and on the count of 2.
class PluginFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_factory->registerClass(
            PClassInfo2(kEffectId, PClassInfo::kManyInstances, "Audio Module Class", "Test Effect",
                        0, "Fx|Delay", "Test Vendor", "1.2.3.4", "VST 3.6.6"),
            TestEffect::create));
        // Cardinality 1, flags 3 and the empty vendor differ from the first class, so a mix-up
        // between the two records shows in the description test.
        ASSERT_TRUE(m_factory->registerClass(
            PClassInfo2(kNullId, 1, "Other Class", "Failing", 3, "", "", "0.1", ""),
            createNothing));
    }

    // The count is static and outlives each fixture, so an instance left by one test would also
    // upset the counts in the next.
    void TearDown() override { EXPECT_EQ(TestEffect::s_liveCount, 0) << "an instance leaked"; }

    // owned() takes over the reference a new object starts with instead of adding one, so the
    // factory is deleted when the fixture lets go of it.
    IPtr<PluginFactory> m_factory = owned(new PluginFactory(
        PFactoryInfo("Vendor", "https://example.org", "mail@example.org", PFactoryInfo::kUnicode)));
};

TEST_F(PluginFactoryTest, DescribesItsVendor)
{
    PFactoryInfo info;
    ASSERT_EQ(m_factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vendor");
    EXPECT_STREQ(info.url, "https://example.org");
    EXPECT_STREQ(info.email, "mail@example.org");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    // A null record is refused with an error code rather than written to.
    EXPECT_EQ(m_factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, DescribesEachClassInAllThreeForms)
{
    // Classes are numbered from 0 in the order they were registered, so index 0 below is the
    // effect and index 1 the failing class.
    ASSERT_EQ(m_factory->countClasses(), 2);

    PClassInfo info1;
    ASSERT_EQ(m_factory->getClassInfo(0, &info1), kResultOk);
    EXPECT_EQ(std::memcmp(info1.cid, kEffectId, sizeof(TUID)), 0);
    EXPECT_EQ(info1.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info1.category, "Audio Module Class");
    EXPECT_STREQ(info1.name, "Test Effect");

    PClassInfo2 info2;
    ASSERT_EQ(m_factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, kEffectId, sizeof(TUID)), 0);
    EXPECT_STREQ(info2.subCategories, "Fx|Delay");
    EXPECT_STREQ(info2.vendor, "Test Vendor");
    EXPECT_STREQ(info2.version, "1.2.3.4");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.6");
    // Zero is the flags value given at registration; the second class checks a value other than
    // zero.
    EXPECT_EQ(info2.classFlags, 0u);

    PClassInfoW infoW;
    ASSERT_EQ(m_factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(infoW.cid, kEffectId, sizeof(TUID)), 0);
    EXPECT_EQ(infoW.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(infoW.category, "Audio Module Class");
    EXPECT_EQ(toU16(infoW.name), u"Test Effect");
    EXPECT_STREQ(infoW.subCategories, "Fx|Delay");
    EXPECT_EQ(toU16(infoW.vendor), u"Test Vendor");
    EXPECT_EQ(toU16(infoW.version), u"1.2.3.4");
    EXPECT_EQ(toU16(infoW.sdkVersion), u"VST 3.6.6");

    // The second class keeps its own description.
    ASSERT_EQ(m_factory->getClassInfoUnicode(1, &infoW), kResultOk);
    // infoW still holds the first class's texts here, so the call has to overwrite them. The empty
    // vendor below shows that "Test Vendor" does not linger.
    EXPECT_EQ(std::memcmp(infoW.cid, kNullId, sizeof(TUID)), 0);
    EXPECT_EQ(infoW.cardinality, 1);
    EXPECT_EQ(infoW.classFlags, 3u);
    EXPECT_EQ(toU16(infoW.name), u"Failing");
    EXPECT_EQ(toU16(infoW.vendor), u"");
}

TEST_F(PluginFactoryTest, RefusesBadClassIndicesAndNullRecords)
{
    // With two classes the valid indices are 0 and 1. The values tried are just below, just above,
    // and the largest int32.
    for (int32 index : {-1, 2, 0x7FFFFFFF})
    {
        SCOPED_TRACE(index);
        PClassInfo info1;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ(m_factory->getClassInfo(index, &info1), kInvalidArgument);
        EXPECT_EQ(m_factory->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(m_factory->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    // Index 0 is valid, so the null record is the sole reason for refusal.
    EXPECT_EQ(m_factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(m_factory->getClassInfo2(0, nullptr), kInvalidArgument);
    EXPECT_EQ(m_factory->getClassInfoUnicode(0, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, RegistersEachClassIdOnce)
{
    // The name "Twin" is new but the id is taken, and the id decides.
    EXPECT_FALSE(m_factory->registerClass(
        PClassInfo2(kEffectId, 1, "Audio Module Class", "Twin", 0, "", "", "", ""),
        TestEffect::create));
    EXPECT_FALSE(m_factory->registerClass(
        PClassInfo2(kUnknownId, 1, "Audio Module Class", "No Maker", 0, "", "", "", ""), nullptr));
    // Neither refused call may leave a trace: the count stays at 2, and the id offered without a
    // create function stays unknown.
    EXPECT_EQ(m_factory->countClasses(), 2);
    EXPECT_TRUE(m_factory->isRegistered(kEffectId));
    EXPECT_FALSE(m_factory->isRegistered(kUnknownId));
}

TEST_F(PluginFactoryTest, CreatesARegisteredClassForEachInterface)
{
    struct Case
    {
        const char* name;
        // TUID is a char array; the reference binds to the interface's own static id without
        // copying its 16 bytes.
        const TUID& iid;
    };
    const Case cases[] = {
        {"IComponent", Vst::IComponent::iid},
        {"IAudioProcessor", Vst::IAudioProcessor::iid},
        {"FUnknown", FUnknown::iid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* obj = nullptr;
        ASSERT_EQ(m_factory->createInstance(kEffectId, c.iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // One live object here and none after the release shows that each round creates an
        // instance of its own.
        EXPECT_EQ(TestEffect::s_liveCount, 1);
        // The host's reference is the only one: releasing it deletes the instance.
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
        EXPECT_EQ(TestEffect::s_liveCount, 0);
    }
}

TEST_F(PluginFactoryTest, CreatedInstancesAreIndependent)
{
    // Typed pointers are passed as void**, which is sound because the id requested is that of the
    // same interface.
    Vst::IComponent* first = nullptr;
    Vst::IComponent* second = nullptr;
    ASSERT_EQ(m_factory->createInstance(kEffectId, Vst::IComponent::iid,
                                        reinterpret_cast<void**>(&first)),
              kResultOk);
    ASSERT_EQ(m_factory->createInstance(kEffectId, Vst::IComponent::iid,
                                        reinterpret_cast<void**>(&second)),
              kResultOk);
    EXPECT_NE(first, second);
    // Only the first instance is initialized, which gives it its one output bus. The second still
    // reports 0, so the two share no bus state.
    ASSERT_EQ(first->initialize(nullptr), kResultOk);
    EXPECT_EQ(first->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(second->getBusCount(Vst::kAudio, Vst::kOutput), 0);
    first->terminate();
    // Both references belong to the test; keeping either would trip the live-count check in
    // TearDown.
    first->release();
    second->release();
}

TEST_F(PluginFactoryTest, FailedCreationsHandOutNothingAndLeakNothing)
{
    struct Case
    {
        const char* label;
        // Plain pointers rather than TUID references, so that the table can also hold null ids.
        const char* cid;
        const char* iid;
        tresult expected;
    };
    // Each row spoils one part of an otherwise good request, so the expected code can be tied to
    // that part.
    const Case cases[] = {
        {"unknown class id", kUnknownId, Vst::IComponent::iid, kNoInterface},
        {"interface the class lacks", kEffectId, Vst::IUnitInfo::iid, kNoInterface},
        {"create function fails", kNullId, FUnknown::iid, kOutOfMemory},
        {"null class id", nullptr, Vst::IComponent::iid, kInvalidArgument},
        {"null interface id", kEffectId, nullptr, kInvalidArgument},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Starts as a non-null value, so the null check below proves that the factory cleared the
        // pointer and did not merely leave it alone.
        void* obj = &obj;
        EXPECT_EQ(m_factory->createInstance(c.cid, c.iid, &obj), c.expected);
        EXPECT_EQ(obj, nullptr);
        // This matters most for the missing interface: an effect made before the interface is
        // asked for must be destroyed again.
        EXPECT_EQ(TestEffect::s_liveCount, 0);
    }
    // Kept out of the table because the loop always passes a valid place for the result.
    EXPECT_EQ(m_factory->createInstance(kEffectId, Vst::IComponent::iid, nullptr),
              kInvalidArgument);
}

TEST_F(PluginFactoryTest, AcceptsIdsAtAnyAddress)
{
    // Hosts pass ids from their own buffers: nothing guarantees 8-byte alignment.
    alignas(8) char buffer[2 * sizeof(TUID) + 1];
    // The buffer is 8-byte aligned, so the ids start at offsets 1 and 17, both one byte past an
    // 8-byte boundary. The two 16-byte ids and the skipped byte fill its 33 bytes.
    char* cid = buffer + 1;
    std::memcpy(cid, kEffectId, sizeof(TUID));
    char* iid = cid + sizeof(TUID);
    std::memcpy(iid, Vst::IComponent::iid, sizeof(TUID));

    void* obj = nullptr;
    ASSERT_EQ(m_factory->createInstance(cid, iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();

    // Reuses the same misaligned slot to put queryInterface, which compares ids too, to the same
    // test.
    std::memcpy(iid, IPluginFactory3::iid, sizeof(TUID));
    ASSERT_EQ(m_factory->queryInterface(iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
}

TEST_F(PluginFactoryTest, AnswersForEveryFactoryVersion)
{
    struct Case
    {
        const char* name;
        const TUID& iid;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid},
        {"IPluginFactory", IPluginFactory::iid},
        {"IPluginFactory2", IPluginFactory2::iid},
        {"IPluginFactory3", IPluginFactory3::iid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* obj = nullptr;
        ASSERT_EQ(m_factory->queryInterface(c.iid, &obj), kResultOk);
        // The factory interfaces form a single inheritance chain from FUnknown, so one pointer
        // type serves for each row. Calling through it shows that the pointer really leads to this
        // factory.
        auto* factory = static_cast<IPluginFactory*>(obj);
        EXPECT_EQ(factory->countClasses(), 2);
        // Gives back the reference that queryInterface added; the fixture's own keeps the factory
        // alive.
        factory->release();
    }
    // Asks for an interface that belongs to components, again from a non-null start to show that
    // the result is cleared.
    void* obj = &obj;
    EXPECT_EQ(m_factory->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(m_factory->setHostContext(nullptr), kResultOk);
}

// Class texts are UTF-8; the unicode record must carry the same characters in UTF-16.
TEST(PluginFactoryUnicodeTest, ConvertsClassTextsFromUtf8)
{
    struct Case
    {
        const char* label;
        const char* utf8;
        std::u16string utf16;
    };
    // A broken sequence yields one U+FFFD, not one per byte: E2 82 before "z" gives a single sign
    // and "z" survives. The four-byte symbol becomes the surrogate pair D834 DD1E. When adding
    // rows, do not follow a \x escape with a letter from a to f or a digit, which would be read as
    // part of it.
    const Case cases[] = {
        {"ASCII", "Korvane", u"Korvane"},
        {"two-byte letters", "K\xC3\xB6rv\xC3\xA4ne", u"K\u00F6rv\u00E4ne"},
        {"three-byte sign", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"four-byte symbol", "G\xF0\x9D\x84\x9E", u"G\U0001D11E"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut sequence", "a\xE2\x82z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"surrogate code point", "\xED\xA0\x80", u"\uFFFD"},
        {"sequence cut by the end", "ab\xF0\x9D", u"ab\uFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // An id can be registered once per factory, so each row needs a new one; its class is then
        // at index 0.
        IPtr<PluginFactory> factory = owned(new PluginFactory(PFactoryInfo("", "", "", 0)));
        ASSERT_TRUE(factory->registerClass(
            PClassInfo2(kEffectId, 1, "Audio Module Class", c.utf8, 0, "", c.utf8, "", ""),
            TestEffect::create));
        PClassInfoW info;
        ASSERT_EQ(factory->getClassInfoUnicode(0, &info), kResultOk);
        EXPECT_EQ(toU16(info.name), c.utf16);
        EXPECT_EQ(toU16(info.vendor), c.utf16);
    }
}

TEST(PluginFactoryUnicodeTest, FullFieldsStayTerminated)
{
    // A class record whose name fills its field has no terminator; the copy must stop at the
    // field's end and still end in one.
    const std::string fullName(PClassInfo::kNameSize, 'x');
    // With a 64-byte name field this is 62 letters and a four-byte symbol, 66 bytes in all. Only
    // F0 9D fit, so the result is 62 letters and one U+FFFD, leaving room for the terminator.
    const std::string cutAtEnd = std::string(PClassInfo::kNameSize - 2, 'y') + "\xF0\x9D\x84\x9E";
    struct Case
    {
        const char* label;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"full field", fullName, std::u16string(PClassInfo::kNameSize - 1, u'x')},
        {"sequence cut by the field end", cutAtEnd,
         std::u16string(PClassInfo::kNameSize - 2, u'y') + u"\uFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The name starts empty and is filled below. The copy is capped at the field size, so a
        // 64-byte text overwrites the last byte and leaves no terminator.
        PClassInfo2 source(kEffectId, 1, "Audio Module Class", "", 0, "", "", "", "");
        // Written directly: the record's constructor would terminate the text.
        std::memcpy(source.name, c.utf8.data(), std::min(c.utf8.size(), sizeof(source.name)));
        IPtr<PluginFactory> factory = owned(new PluginFactory(PFactoryInfo("", "", "", 0)));
        ASSERT_TRUE(factory->registerClass(source, TestEffect::create));
        PClassInfoW info;
        ASSERT_EQ(factory->getClassInfoUnicode(0, &info), kResultOk);
        EXPECT_EQ(toU16(info.name), c.utf16);
    }
}

TEST(PluginFactoryModuleTest, ModuleInstanceLastsAsLongAsTheFactory)
{
    // The module instance is static, so this test needs a process in which none is set. The
    // factories in the other tests are never passed to setModuleInstance().
    ASSERT_EQ(PluginFactory::moduleInstance(), nullptr);
    // A raw pointer instead of IPtr, so that the test decides when each reference goes. The count
    // runs 1, 2 after addRef(), 1, then 0.
    auto* factory = new PluginFactory(PFactoryInfo("", "", "", 0));
    // Setting the instance must not add a reference: otherwise the second release below would
    // leave the factory alive and still reachable.
    PluginFactory::setModuleInstance(factory);
    EXPECT_EQ(PluginFactory::moduleInstance(), factory);
    factory->addRef();
    factory->release();
    EXPECT_EQ(PluginFactory::moduleInstance(), factory) << "still referenced";
    // Drops the last reference and deletes the factory, so the pointer must not be used after
    // this; only the static accessor is asked.
    factory->release();
    EXPECT_EQ(PluginFactory::moduleInstance(), nullptr)
        << "a released factory must not stay reachable";
}

} // namespace
