// Command and answer exchanges on an open link, and how they fail.
#include "usb_link_fixture.h"

#include <cstring>
#include <thread>

namespace usbtest {
namespace {

using Clock = std::chrono::steady_clock;

// steady_clock keeps the measurement unaffected by changes to the wall clock.
long msSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Each test starts with one QZP7494DN plugged, default answers for both requests in place and the
// link aimed at it, but not yet opened.
class Exchange : public UsbLinkTest {
protected:
    void SetUp() override
    {
        printer = bus.plug(DeviceDescription::printer(kQZP7494DN));
        // "0001,00" is 7 bytes, which is where the reads of 7 in these tests come from.
        model().setDefault("Status?", "0001,00");
        model().setDefault("CheckIP?", addressAnswer());
        aim(kQZP7494DN);
    }
    printersim::PrinterModel &model() { return bus.model(printer); }
    printersim::usb::UsbfsPrinter &usbfs() { return bus.usbfs(printer); }
    // Read, change, write back: the printer's other behaviour fields keep their current values
    // when a test changes only one.
    void behave(const std::function<void(UsbBehaviour &)> &change)
    {
        UsbBehaviour b = bus.behaviour(printer);
        change(b);
        bus.setBehaviour(printer, b);
    }

    int printer = 0;
};

TEST_F(Exchange, StatusRequestGetsTheStatusAnswer)
{
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(send("Status?"), 0);
    std::string answer;
    EXPECT_EQ(read(answer), 7);
    EXPECT_EQ(answer, "0001,00");
    // The expected text matches the link's log exactly, spelling included.
    EXPECT_TRUE(log.contains("readCmdBulk lenght is :7"));
    EXPECT_EQ(link.releaseDevice(), 0);
    // A single write of "Status?" must be recorded as exactly one command.
    EXPECT_EQ(model().commands(), std::vector<std::string>{"Status?"});
}

TEST_F(Exchange, AddressRequestGetsTwelveRawBytes)
{
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(send("CheckIP?"), 0);
    std::string answer;
    EXPECT_EQ(read(answer), 12);
    EXPECT_EQ(answer, addressAnswer());
    EXPECT_EQ(link.releaseDevice(), 0);
}

TEST_F(Exchange, SeveralExchangesInOneOpening)
{
    // The scripted answers are given in order to successive Status? requests, so the loop expects
    // "0001,00" first and "3012,01" second.
    model().script("Status?", {"0001,00", "3012,01"});
    ASSERT_EQ(link.initDevice(), 0);
    std::string answer;
    for (const char *expected : {"0001,00", "3012,01"}) {
        ASSERT_EQ(send("Status?"), 0);
        ASSERT_GT(read(answer), 0);
        EXPECT_EQ(answer, expected);
    }
    ASSERT_EQ(send("CheckIP?"), 0);
    EXPECT_EQ(read(answer), 12);
    EXPECT_EQ(link.releaseDevice(), 0);
}

// A read takes at most the capacity it is given; the rest of the answer
// waits for the next read.
TEST_F(Exchange, ReadFillsAtMostTheGivenCapacity)
{
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(send("Status?"), 0);
    unsigned char buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(link.readCmdBulk(buffer, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "0001");
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "byte " << i << " written past the capacity";
    std::string rest;
    // The 3 bytes left over from the 7-byte answer after the 4-byte read arrive on the next read.
    EXPECT_EQ(read(rest), 3);
    EXPECT_EQ(rest, ",00");
}

TEST_F(Exchange, ShortWriteFailsAndClosesTheLink)
{
    // With 16 bytes accepted, the 20-byte send falls short by 4: the 16 bytes are two 7-byte
    // "Status?" requests plus "AB", and the model records only the two whole requests.
    behave([](UsbBehaviour &b) { b.acceptLimit = 16; });
    ASSERT_EQ(link.initDevice(), 0);
    const std::string twenty = "Status?Status?ABCDEF";
    ASSERT_EQ(twenty.size(), 20u);
    EXPECT_EQ(send(twenty), usb_communicate::kWriteFailed);
    EXPECT_TRUE(log.contains("Write Error"));
    EXPECT_TRUE(linkClosed());
    EXPECT_TRUE(usbfs().claimedInterfaces().empty());
    // The printer took the first 16 bytes: two whole requests.
    EXPECT_EQ(model().commands(), (std::vector<std::string>{"Status?", "Status?"}));

    // The link is already closed, so releasing it again must not log anything.
    log.clear();
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(Exchange, SilentPrinterTimesOutAfterAboutASecondAndTheLinkStaysOpen)
{
    model().goSilent();
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(send("Status?"), 0);
    std::string answer;
    const auto start = Clock::now();
    EXPECT_EQ(read(answer), usb_communicate::kReadFailed);
    const long elapsed = msSince(start);
    // A window of 900 to 3000 ms allows for scheduling delay around the roughly one-second read
    // timeout.
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 3000);
    EXPECT_TRUE(log.contains("readCmdBulk lenght is :0"));
    // Unlike a failed write, a timed-out read leaves the handle open for the next exchange.
    EXPECT_NE(link.dev_handle, nullptr);
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(linkClosed());
}

TEST_F(Exchange, AfterAMissedAnswerTheNextExchangeWorks)
{
    // Only the first request goes unanswered; the next one gets the default answer.
    model().silence(1);
    ASSERT_EQ(link.initDevice(), 0);
    std::string answer;
    ASSERT_EQ(send("Status?"), 0);
    EXPECT_EQ(read(answer), usb_communicate::kReadFailed);
    ASSERT_EQ(send("Status?"), 0);
    EXPECT_EQ(read(answer), 7);
    EXPECT_EQ(answer, "0001,00");
}

TEST_F(Exchange, WriteThatNeverCompletesTimesOutAndClosesTheLink)
{
    // The write never completes on the bus, so it must time out; the model then records no command
    // at all.
    behave([](UsbBehaviour &b) { b.writesHang = true; });
    ASSERT_EQ(link.initDevice(), 0);
    const auto start = Clock::now();
    EXPECT_EQ(send("Status?"), usb_communicate::kWriteFailed);
    const long elapsed = msSince(start);
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 3000);
    EXPECT_TRUE(linkClosed());
    EXPECT_TRUE(model().commands().empty());
}

TEST_F(Exchange, PrinterPulledOutAfterTakingTheCommand)
{
    behave([](UsbBehaviour &b) { b.unplugAfterWrite = true; });
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(send("Status?"), 0);
    std::string answer;
    EXPECT_EQ(read(answer), usb_communicate::kReadFailed);
    // The device vanished while the interface was claimed, so releasing it reports
    // kInterfaceFailed.
    EXPECT_EQ(link.releaseDevice(), usb_communicate::kInterfaceFailed);
    EXPECT_TRUE(linkClosed());
    bus.settle();
    // After the bus settles, the unplugged printer no longer appears among the connected devices,
    // and opening it again reports kNoDevice.
    EXPECT_TRUE(link.getConnectedDevices().isEmpty());
    EXPECT_EQ(link.initDevice(), usb_communicate::kNoDevice);
}

TEST_F(Exchange, PrinterPulledOutWhileTheAnswerIsAwaited)
{
    model().goSilent();
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(send("Status?"), 0);
    // Pulled out once the link's read is in flight on the emulated bus.
    bool pulledWhileReading = false;
    // The thread unplugs only once a read is waiting on the emulated bus, so the failure comes
    // from the unplug and not from the read timeout; the flag tells the two apart.
    std::thread puller([this, &pulledWhileReading] {
        pulledWhileReading = eventually([this] { return bus.usbfs(printer).readsWaiting() > 0; });
        bus.unplug(printer);
    });
    std::string answer;
    EXPECT_EQ(read(answer), usb_communicate::kReadFailed);
    // Joined before the flag is checked, because the thread writes it.
    puller.join();
    EXPECT_TRUE(pulledWhileReading);
    EXPECT_EQ(link.releaseDevice(), usb_communicate::kInterfaceFailed);
    EXPECT_TRUE(linkClosed());
}

TEST_F(Exchange, PrinterPulledOutBeforeTheCommandFailsTheWrite)
{
    ASSERT_EQ(link.initDevice(), 0);
    bus.unplug(printer);
    EXPECT_EQ(send("Status?"), usb_communicate::kWriteFailed);
    EXPECT_TRUE(linkClosed());
    // The failed write already closed the link, so releasing it afterwards succeeds.
    EXPECT_EQ(link.releaseDevice(), 0);
}

TEST_F(Exchange, ReplugGivesAWorkingPrinterAgain)
{
    bus.unplug(printer);
    bus.replug(printer);
    // After unplug and replug, the same printer id opens and answers as before.
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(send("Status?"), 0);
    std::string answer;
    EXPECT_EQ(read(answer), 7);
}

// Without a handle nothing is transferred: the write reports failure and
// the read reports no answer.
TEST_F(Exchange, TransfersWithoutAHandleFail)
{
    // initDevice is never called, so there is no handle to use.
    EXPECT_EQ(send("Status?"), usb_communicate::kWriteFailed);
    EXPECT_TRUE(log.contains("dev_handle is NULL"));
    std::string answer;
    EXPECT_EQ(read(answer), usb_communicate::kReadFailed);
    unsigned char buffer[16];
    EXPECT_EQ(link.readCmd(buffer, sizeof buffer, 0, 0x81), usb_communicate::kReadFailed);
    EXPECT_TRUE(linkClosed());
    EXPECT_TRUE(model().commands().empty());
    EXPECT_EQ(usbfs().openHandles(), 0);
}

TEST_F(Exchange, InterruptReadTakesTheAnswer)
{
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(send("Status?"), 0);
    unsigned char buffer[16] = {};
    // The interrupt read uses the interface and IN endpoint that discovery found.
    EXPECT_EQ(link.readCmd(buffer, sizeof buffer, link.interfaceNumber, link.readEndpoint), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 7), "0001,00");
}

TEST_F(Exchange, InterruptReadOnAnInterfaceThatCannotBeClaimedFails)
{
    ASSERT_EQ(link.initDevice(), 0);
    unsigned char buffer[16];
    // The printer has interface 0 only.
    EXPECT_EQ(link.readCmd(buffer, sizeof buffer, 1, 0x81), usb_communicate::kReadFailed);
    EXPECT_TRUE(log.contains("Cannot Claim Interface"));
}

}  // namespace
}  // namespace usbtest
