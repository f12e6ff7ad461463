// The hand-off channel on its own: slots, values and the two start orders.
#include "channel.h"
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cstdlib>
#include <string>

namespace {

// Pairs the two ends of one channel on a key parsed with atol from a fresh job id, so each test
// builds its own semaphore set and segment instead of reusing another test's objects.
struct Channels {
    key_t key = static_cast<key_t>(std::atol(uniqueJobId().c_str()));
    channel::Channel producer, consumer;
    // The consumer is torn down unconditionally, while unlinkshm runs only when the producer
    // actually got a shared-memory pointer from a successful init.
    ~Channels()
    {
        channel::teardown(consumer, "[test]");
        if (producer.shm_send_receve)
            channel::unlinkshm(producer.shm_send_receve);
    }
};

}  // namespace

// As the cases show, a name ending in "jbg<n>.jbg" yields n, for example "…jbg1000.jbg" gives
// 1000. A name without that tail, including the empty string, yields 0.
TEST(Channel, PageNumbersComeFromTheLastTenCharacters)
{
    struct Case { const char *name; int page; };
    const Case cases[] = {
        {"/opt/x/57-outredelsejbg12.jbg", 12},
        {"/opt/x/57-outredelsejbg3.jbg", 3},
        {"/opt/x/1234567890-outredelsejbg1000.jbg", 1000},
        {"convert-end", 0},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channel::getpageNumber(c.name), c.page) << c.name;
}

// The cases show that page p lands in slot (p - 1) mod 500: 1→0, 501→0, 1000→499, 2→1. Page 501
// can only use slot 0 because page 1 was consumed just before it, so the case order matters.
TEST(Channel, NamesLandInTheirPagesSlot)
{
    Channels ch;
    ASSERT_EQ(channel::initsender_jid(ch.producer, "[p]", ch.key), 1);
    ASSERT_EQ(channel::initreceiver_jid(ch.consumer, "[c]", ch.key), 1);
    struct Case { int page; int slot; };
    for (const Case c : {Case{1, 0}, Case{501, 0}, Case{1000, 499}, Case{2, 1}}) {
        std::string name = "/d/5-outredelsejbg" + std::to_string(c.page) + ".jbg";
        ASSERT_EQ(channel::produce(ch.producer, name.c_str(), channel::ITEM_FILENAME, "[p]"), 0);
        // Reading the slot straight from shared memory checks where the name was placed, not only
        // that consume finds it.
        EXPECT_STREQ(ch.consumer.shm_send_receve->slots[c.slot], name.c_str());
        EXPECT_STREQ(channel::consume_jid(ch.consumer, channel::ITEM_FILENAME, name.c_str(), "[c]"), name.c_str());
        // Consuming empties the slot, which is what leaves it free for the later page that maps to
        // the same slot.
        EXPECT_EQ(ch.consumer.shm_send_receve->slots[c.slot][0], '\0');
    }
}

TEST(Channel, AnotherPagesNameIsLeftInPlace)
{
    Channels ch;
    ASSERT_EQ(channel::initsender_jid(ch.producer, "[p]", ch.key), 1);
    ASSERT_EQ(channel::initreceiver_jid(ch.consumer, "[c]", ch.key), 1);
    ASSERT_EQ(channel::produce(ch.producer, "/d/5-outredelsejbg1.jbg", channel::ITEM_FILENAME, "[p]"), 0);
    // Page 2 is not there yet: the token goes back.
    EXPECT_STREQ(channel::consume_jid(ch.consumer, channel::ITEM_FILENAME, "/d/5-outredelsejbg2.jbg", "[c]"), "");
    // Semaphore 1 still counts the one unconsumed item, and semaphore 0 still shows one occupied
    // slot. So a miss changes neither count.
    EXPECT_EQ(semctl(ch.consumer.semid, 1, GETVAL), 1);
    EXPECT_EQ(semctl(ch.consumer.semid, 0, GETVAL), channel::N_BUFFER - 1);
    EXPECT_STREQ(channel::consume_jid(ch.consumer, channel::ITEM_FILENAME, "/d/5-outredelsejbg1.jbg", "[c]"),
                 "/d/5-outredelsejbg1.jbg");
}

// A copies value of "0" posts successfully, but consume gives an empty string, so the filter falls
// back to its own value. Non-zero copies and page counts pass through unchanged.
TEST(Channel, ValuesOfZeroAreDiscarded)
{
    Channels ch;
    ASSERT_EQ(channel::initsender_jid(ch.producer, "[p]", ch.key), 1);
    ASSERT_EQ(channel::initreceiver_jid(ch.consumer, "[c]", ch.key), 1);
    ASSERT_EQ(channel::produce(ch.producer, "0", channel::ITEM_COPIES, "[p]"), 0);
    EXPECT_STREQ(channel::consume(ch.consumer, channel::ITEM_COPIES, "[c]"), "");
    ASSERT_EQ(channel::produce(ch.producer, "3", channel::ITEM_COPIES, "[p]"), 0);
    EXPECT_STREQ(channel::consume(ch.consumer, channel::ITEM_COPIES, "[c]"), "3");
    ASSERT_EQ(channel::produce(ch.producer, "12", channel::ITEM_PAGESCOUNT, "[p]"), 0);
    EXPECT_STREQ(channel::consume(ch.consumer, channel::ITEM_PAGESCOUNT, "[c]"), "12");
}

// Both ends call the sender-side init here, so the second call must attach to the set already
// made.
TEST(Channel, TheSecondSideAttachesWithoutResettingTheFirst)
{
    Channels ch;
    // The converter came first and already posted the copies value.
    ASSERT_EQ(channel::initsender_jid(ch.producer, "[p]", ch.key), 1);
    ASSERT_EQ(channel::produce(ch.producer, "4", channel::ITEM_COPIES, "[p]"), 0);
    // The filter, not finding it by attaching first, still must not reset it.
    ASSERT_EQ(channel::initsender_jid(ch.consumer, "[c]", ch.key), 1);
    // An equal semid shows the second side joined the existing set rather than creating a fresh
    // one.
    EXPECT_EQ(ch.consumer.semid, ch.producer.semid);
    EXPECT_STREQ(channel::consume(ch.consumer, channel::ITEM_COPIES, "[c]"), "4");
}

// After teardown, semget and shmget with no flags fail for the key, so both objects are gone. The
// semid is set to -1.
TEST(Channel, TeardownRemovesBothObjectsOnce)
{
    Channels ch;
    ASSERT_EQ(channel::initsender_jid(ch.consumer, "[c]", ch.key), 1);
    channel::teardown(ch.consumer, "[c]");
    EXPECT_LT(semget(ch.key, 0, 0), 0);
    EXPECT_LT(shmget(ch.key, 0, 0), 0);
    EXPECT_EQ(ch.consumer.semid, -1);
    channel::teardown(ch.consumer, "[c]");   // nothing left to do
}
