// The host library's parameter changes and event lists, as a processor reads and fills them.

#include "platform/vst3/host/HostEventList.h"
#include "platform/vst3/host/HostParameterChanges.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::vst3host::HostEventList;
using korvane::vst3host::HostParameterChanges;
using Points = std::vector<std::pair<int32, ParamValue>>;

// Reads the queue back through its interface alone. Offset and value start at -1, so a read that
// succeeds without writing them shows up as a wrong pair. A failed read is reported without
// stopping, as an ASSERT cannot be used in a function that returns a value.
Points pointsOf(IParamValueQueue& queue)
{
    Points points;
    for (int32 i = 0; i < queue.getPointCount(); ++i)
    {
        int32 offset = -1;
        ParamValue value = -1.0;
        EXPECT_EQ(queue.getPoint(i, offset, value), kResultOk) << "point " << i;
        points.emplace_back(offset, value);
    }
    return points;
}

TEST(HostParamValueQueueTest, KeepsPointsInOffsetOrderWithinItsCapacity)
{
    // The result and index are those expected at the moment of the add. A later insert in front
    // may move the point: in the out-of-order case offset 5 lands at index 0 and ends at index 2,
    // after 0 and 3 were sorted in before it.
    struct Add
    {
        int32 offset;
        ParamValue value;
        tresult result;
        int32 index; // where the point lands, when it does
    };
    struct Case
    {
        const char* name;
        // The number of points one queue may hold.
        int32 capacity;
        std::vector<Add> adds;
        Points expected;
    };
    const Case cases[] = {
        {"in order", 4, {{0, 0.1, kResultOk, 0}, {5, 0.2, kResultOk, 1}}, {{0, 0.1}, {5, 0.2}}},
        {"out of order: sorted in",
         4,
         {{5, 0.2, kResultOk, 0}, {0, 0.1, kResultOk, 0}, {3, 0.3, kResultOk, 1}},
         {{0, 0.1}, {3, 0.3}, {5, 0.2}}},
        {"the same offset: the newer value replaces",
         4,
         {{0, 0.1, kResultOk, 0}, {7, 0.2, kResultOk, 1}, {0, 0.9, kResultOk, 0}},
         {{0, 0.9}, {7, 0.2}}},
        {"full: a new offset is refused",
         2,
         {{0, 0.1, kResultOk, 0},
          {1, 0.2, kResultOk, 1},
          {2, 0.3, kResultFalse, -1},
          {-4, 0.4, kResultFalse, -1}},
         {{0, 0.1}, {1, 0.2}}},
        {"full: an offset it holds still takes a value",
         2,
         {{0, 0.1, kResultOk, 0}, {1, 0.2, kResultOk, 1}, {1, 0.5, kResultOk, 1}},
         {{0, 0.1}, {1, 0.5}}},
        {"no room", 0, {{0, 0.1, kResultFalse, -1}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that no points carry over from the case before.
        HostParameterChanges changes(1, c.capacity);
        int32 index = -1;
        IParamValueQueue* queue = changes.addParameterData(42, index);
        ASSERT_NE(queue, nullptr);
        for (const Add& a : c.adds)
        {
            // Put back to -1 before each add, as the index of the last successful add would
            // otherwise still stand there when a refused add is expected to show -1.
            index = -1;
            EXPECT_EQ(queue->addPoint(a.offset, a.value, index), a.result) << "at " << a.offset;
            EXPECT_EQ(index, a.index) << "at " << a.offset;
        }
        EXPECT_EQ(queue->getParameterId(), 42u);
        EXPECT_EQ(pointsOf(*queue), c.expected);
    }
}

TEST(HostParameterChangesTest, OneQueueAParameterUpToTheCapacity)
{
    // Room for two parameters with four points each.
    HostParameterChanges changes(2, 4);
    int32 index = -1;
    // The ids come in falling order, 7 then 3, so the indices 0 and 1 prove that queues stand in
    // the order they were first asked for, not by id.
    IParamValueQueue* first = changes.addParameterData(7, index);
    EXPECT_EQ(index, 0);
    IParamValueQueue* second = changes.addParameterData(3, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(changes.addParameterData(7, index), first) << "the same parameter, the same queue";
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.addParameterData(9, index), nullptr) << "a third parameter does not fit";
    // The short form finds or makes the queue and adds the point in one call. It fails for
    // parameter 9, which has no queue and no room for one, and succeeds for 3, which has its queue
    // already.
    EXPECT_FALSE(changes.add(9, 0, 0.5));
    EXPECT_TRUE(changes.add(3, 2, 0.25));

    EXPECT_EQ(changes.getParameterCount(), 2);
    EXPECT_EQ(changes.getParameterData(0), first);
    EXPECT_EQ(changes.getParameterData(1), second);
    // With two queues the valid indices are 0 and 1, so these are the nearest ones outside.
    for (int32 outside : {-1, 2})
        EXPECT_EQ(changes.getParameterData(outside), nullptr) << outside;
    EXPECT_EQ(pointsOf(*second), (Points{{2, 0.25}}));

    // The next block starts empty, its queues too.
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    // Parameter 9 was refused before the clear. Now it gets a queue, which must carry its id and
    // no points.
    IParamValueQueue* reused = changes.addParameterData(9, index);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->getParameterId(), 9u);
    EXPECT_EQ(reused->getPointCount(), 0);
}

TEST(HostParameterChangesTest, ReadsOutsideThePointsAreRefused)
{
    HostParameterChanges changes(1, 2);
    // One point in a queue with room for two: index 1 is within the capacity but past the count,
    // so the refusal has to go by the count.
    changes.add(1, 0, 0.5);
    IParamValueQueue* queue = changes.getParameterData(0);
    for (int32 index : {-1, 1, 2})
    {
        // These differ from the stored point (0, 0.5), so a refused read that wrote its answer
        // would be noticed.
        int32 offset = 11;
        ParamValue value = 0.75;
        EXPECT_EQ(queue->getPoint(index, offset, value), kInvalidArgument) << index;
        EXPECT_EQ(std::make_pair(offset, value), std::make_pair(11, 0.75)) << "left as it was";
    }
}

Event noteOn(int32 offset, int16 pitch)
{
    // Zeroed first, so the fields not set here, such as channel and velocity, have defined values.
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.pitch = pitch;
    return e;
}

TEST(HostEventListTest, KeepsEventsInTheOrderAddedWithinItsCapacity)
{
    // Three events fit, and the loop below adds exactly three.
    HostEventList events(3);
    // A host's order stands, even out of time order.
    for (const auto& [offset, pitch] : {std::pair{9, 60}, {2, 61}, {2, 62}})
    {
        // addEvent takes a reference that is not const, so the event needs a variable of its own.
        Event e = noteOn(offset, static_cast<int16>(pitch));
        EXPECT_EQ(events.addEvent(e), kResultOk);
    }
    Event extra = noteOn(0, 63);
    EXPECT_EQ(events.addEvent(extra), kResultFalse) << "a fourth event does not fit";

    ASSERT_EQ(events.getEventCount(), 3);
    std::vector<std::pair<int32, int16>> read;
    for (int32 i = 0; i < events.getEventCount(); ++i)
    {
        Event e{};
        ASSERT_EQ(events.getEvent(i, e), kResultOk);
        read.emplace_back(e.sampleOffset, e.noteOn.pitch);
    }
    // Unlike the points of a value queue, events are not sorted, and two at the same offset both
    // stay.
    EXPECT_EQ(read, (std::vector<std::pair<int32, int16>>{{9, 60}, {2, 61}, {2, 62}}));
    Event e{};
    for (int32 outside : {-1, 3})
        EXPECT_EQ(events.getEvent(outside, e), kInvalidArgument) << outside;

    events.clear();
    EXPECT_EQ(events.getEventCount(), 0);
    EXPECT_EQ(events.addEvent(extra), kResultOk) << "the room is free again";
}

TEST(HostListsTest, FillingAndReadingABlockAllocatesNothing)
{
    // Smaller than what a block offers. Parameters 0 to 7 get queues, 8 and 9 are refused. Offsets
    // come falling, so 6, 5, 4 and 3 fill a queue, each sorted in before the last, and 2, 1 and 0
    // are refused.
    HostParameterChanges changes(8, 4);
    HostEventList events(16);
    // Made after the lists, so that the memory they take when constructed is not counted.
    korvane::test::AllocationCounter counter;
    // Several rounds, so that refilling after a clear is measured as well as the first fill.
    for (int block = 0; block < 3; ++block)
    {
        changes.clear();
        events.clear();
        // More than fits, so the refusals are counted too.
        for (ParamID id = 0; id < 10; ++id)
            for (int32 offset = 6; offset >= 0; --offset)
                changes.add(id, offset, 0.5);
        // Sixteen of these fit and four are refused.
        for (int32 k = 0; k < 20; ++k)
        {
            Event e = noteOn(k, 60);
            events.addEvent(e);
        }
        int32 offset = 0;
        ParamValue value = 0.0;
        // The last point of the last queue, and below the last event: both lists are full here, so
        // these reads are in range.
        changes.getParameterData(7)->getPoint(3, offset, value);
        Event e{};
        events.getEvent(15, e);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(HostListsTest, EachListAnswersForItsOwnInterfaceOnly)
{
    HostParameterChanges changes(1, 1);
    int32 index = 0;
    // The queue belongs to the parameter changes and is reached through them.
    IParamValueQueue* queue = changes.addParameterData(1, index);
    HostEventList events(1);
    struct Case
    {
        const char* name;
        FUnknown* object;
        const FUID& own;
        const FUID& other;
    };
    const Case cases[] = {
        {"parameter changes", &changes, IParameterChanges::iid, IEventList::iid},
        {"value queue", queue, IParamValueQueue::iid, IParameterChanges::iid},
        {"event list", &events, IEventList::iid, IParamValueQueue::iid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as some other address, so the comparison below holds just when the query wrote
        // the pointer.
        void* obj = &index;
        EXPECT_EQ(c.object->queryInterface(c.own, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<void*>(c.object));
        EXPECT_EQ(c.object->queryInterface(FUnknown::iid, &obj), kResultOk);
        // obj still holds the pointer from the query before, so finding null afterwards proves
        // that a refusal clears it.
        EXPECT_EQ(c.object->queryInterface(c.other, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        // The interface is the right one here, so the refusal comes from the missing place for the
        // answer.
        EXPECT_EQ(c.object->queryInterface(c.own, nullptr), kInvalidArgument);
    }
}

} // namespace
