// Queue discovery against a private cupsd with real queues: which are
// listed, in which order, the "未添加" case and the "更新列表" button.
#include "cups_discovery.h"
#include "log_capture.h"
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace montest {

namespace {
PrivateCupsd *g_cupsd = nullptr;
std::string g_whyNot;
bool g_canRunHere = true;
}  // namespace

// Records the shared scheduler, the reason it is missing and whether this machine can run it at
// all. It only keeps the pointer and does not take ownership; each later sharedCupsd call hands
// the same three values back.
void setSharedCupsd(PrivateCupsd *cupsd, const std::string &whyNot, bool canRunHere)
{
    g_cupsd = cupsd;
    g_whyNot = whyNot;
    g_canRunHere = canRunHere;
}

// Copies the stored reason and flag into the out-parameters and returns the stored pointer. That
// pointer is null until setSharedCupsd has stored one, and g_canRunHere starts true.
PrivateCupsd *sharedCupsd(std::string &whyNot, bool &canRunHere)
{
    whyNot = g_whyNot;
    canRunHere = g_canRunHere;
    return g_cupsd;
}

}  // namespace montest

namespace {

using montest::env;

struct Queue {
    const char *name;
    const char *makeAndModel;
    const char *uri;
    bool listed;
};

class QueueDiscovery : public ::testing::Test {
protected:
    // The order matters: fetch the scheduler, skip or fail, then empty it of queues so each test
    // starts with none, and only then write the flag file.
    void SetUp() override
    {
        std::string why;
        bool canRunHere = true;
        cupsd = montest::sharedCupsd(why, canRunHere);
        // A test is skipped only when there is no scheduler and the machine cannot run one. A null
        // scheduler while canRunHere is true fails at the next assertion instead.
        if (!cupsd && !canRunHere)
            GTEST_SKIP() << why;
        ASSERT_NE(cupsd, nullptr) << "the private cupsd did not start: " << why;
        ASSERT_TRUE(cupsd->removeAllQueues(why)) << why;
        // A fresh flag file with a line of every queue that these tests
        // choose: their polls ask no printer.
        std::string lines;
        // Job numbers count up from 1, so the first line is "1->Q01_usb749->CODE=1" and the ninth
        // is "9->Long_uri->CODE=1". Every queue that some test expects to be listed gets a line.
        int job = 1;
        for (const char *queue : {"Q01_usb749", "Q03_socket847", "Q05_prefixed", "Q08_ippnamed", "Q09_usb847",
                                  "A_first", "B_second", "C_third", "Long_uri"})
            lines += std::to_string(job++) + "->" + queue + "->CODE=1\n";
        montest::writeFile(env().flagFile(), lines);
    }
    // A failed ASSERT here returns from this helper only; the caller carries on, though the
    // failure is still recorded.
    void add(const Queue &q)
    {
        std::string why;
        ASSERT_TRUE(cupsd->addQueue(q.name, q.makeAndModel, q.uri, why)) << why;
    }
    std::unique_ptr<PrintStateMonitor> window()
    {
        auto w = std::make_unique<PrintStateMonitor>();
        // The queue list is read while the window is built. Stopping the timer at once means only
        // the test's own calls poll.
        w->statusTimer->stop();
        return w;
    }
    // Collects the combo box's texts in index order.
    static QStringList boxEntries(const PrintStateMonitor &w)
    {
        QStringList entries;
        for (int i = 0; i < w.ui->ccb_printerName->count(); ++i)
            entries << w.ui->ccb_printerName->itemText(i);
        return entries;
    }

    montest::PrivateCupsd *cupsd = nullptr;
};

TEST_F(QueueDiscovery, NoDestinationsAtAll)
{
    auto w = window();
    EXPECT_EQ(boxEntries(*w), QStringList{QString::fromUtf8("未添加")});
    EXPECT_EQ(w->ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
    EXPECT_EQ(w->ui->printer_state->styleSheet(), "color:red");
    EXPECT_TRUE(w->printers.isEmpty());
    EXPECT_EQ(w->printer, nullptr);
}

TEST_F(QueueDiscovery, OnlyQueuesOfTheFamiliesWithAFittingUriAreListed)
{
    // The names sort in the order the rows are added, so the expected list keeps table order. Only
    // rows marked listed enter it.
    const Queue queues[] = {
        {"Q01_usb749", "QZP7494DN", "usb://MORV/QZP7494DN?serial=1", true},
        {"Q02_ipp749", "QZP7494DN", "ipp://127.0.0.1:1/ipp/print", false},
        {"Q03_socket847", "MORV QZP8477DN", "socket://10.255.255.1:9100", true},
        {"Q04_lowercase", "qzp7494dn", "usb://MORV/qzp7494dn", false},
        {"Q05_prefixed", "MORV Printer QZP749 Series", "usb://MORV/QZP7497DN?serial=5", true},
        {"Q06_other", "Generic PostScript Printer", "socket://10.255.255.2:9100", false},
        {"Q07_otherfamily", "QZP7494DN", "usb://MORV/QZP847DN", false},
        {"Q08_ippnamed", "QZP7494DN", "ipp://127.0.0.1:1/printers/QZP7494DN", true},
        {"Q09_usb847", "QZP847DN", "usb://MORV/QZP847DN?serial=9", true},
    };
    QStringList expected;
    for (const Queue &q : queues) {
        add(q);
        if (q.listed)
            expected << q.name;
    }
    auto w = window();
    EXPECT_EQ(boxEntries(*w), expected);
    EXPECT_EQ(w->printerNames, expected);
    ASSERT_EQ(w->printers.size(), expected.size());
    // The records carry what CUPS has for each queue.
    int i = 0;
    for (const Queue &q : queues) {
        if (!q.listed)
            continue;
        SCOPED_TRACE(q.name);
        EXPECT_STREQ(w->printers[i].name, q.name);
        EXPECT_STREQ(w->printers[i].makeAndModel, q.makeAndModel);
        EXPECT_STREQ(w->printers[i].deviceUri, q.uri);
        ++i;
    }
    // The first entry is chosen and watched.
    EXPECT_EQ(w->ui->ccb_printerName->currentText(), "Q01_usb749");
    ASSERT_NE(w->printer, nullptr);
    EXPECT_EQ(w->printer->printerName, "Q01_usb749");
    EXPECT_EQ(w->printer->PID, 0x0159);

    // A listed queue that no model serves: no model, the red no-device
    // text, and polls do nothing.
    w->ui->ccb_printerName->setCurrentText("Q08_ippnamed");
    EXPECT_EQ(w->printer, nullptr);
    EXPECT_EQ(w->ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
    w->printerStateCheck();
    EXPECT_EQ(w->printer, nullptr);
    w->ui->ccb_printerName->setCurrentText("Q09_usb847");
    ASSERT_NE(w->printer, nullptr);
    EXPECT_EQ(w->printer->PID, 0x0042);
}

TEST_F(QueueDiscovery, UpdateListRefillsAndSelectsTheFirstEntry)
{
    add({"A_first", "QZP7494DN", "usb://MORV/QZP7494DN?serial=1", true});
    add({"B_second", "QZP847DN-P", "socket://10.255.255.3:9100", true});
    auto w = window();
    ASSERT_EQ(boxEntries(*w), (QStringList{"A_first", "B_second"}));
    // Picking index 1 first shows that the refresh goes back to index 0 rather than keeping the
    // choice.
    w->ui->ccb_printerName->setCurrentIndex(1);
    ASSERT_EQ(w->printer->printerName, "B_second");

    add({"C_third", "QZP7497DN", "usb://MORV/QZP7497DN?serial=3", true});
    // The click re-reads CUPS: C_third, added after the window was built, appears only now.
    w->ui->pushButton->click();
    EXPECT_EQ(boxEntries(*w), (QStringList{"A_first", "B_second", "C_third"}));
    EXPECT_EQ(w->ui->ccb_printerName->currentIndex(), 0);
    ASSERT_NE(w->printer, nullptr);
    EXPECT_EQ(w->printer->printerName, "A_first");
    // The refresh starts the status timer again even though window() stopped it.
    EXPECT_TRUE(w->statusTimer->isActive());

    // All gone: back to "未添加".
    std::string why;
    // The queues go only in CUPS; the window keeps its old list until the next click.
    ASSERT_TRUE(cupsd->removeAllQueues(why)) << why;
    w->ui->pushButton->click();
    EXPECT_EQ(boxEntries(*w), QStringList{QString::fromUtf8("未添加")});
    EXPECT_EQ(w->ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
}

TEST_F(QueueDiscovery, OverlongDestinationTextsAreCutWithALogLine)
{
    // The URI is 28 prefix bytes plus 300 bytes, 328 in all. The record keeps the first 255, and
    // those still hold the host and port.
    const std::string longUri = "socket://10.255.255.4:9100/?" + std::string(300, 'a');
    add({"Long_uri", "QZP7494DN", longUri.c_str(), true});
    LogCapture log;
    auto w = window();
    ASSERT_EQ(w->printers.size(), 1);
    EXPECT_EQ(std::strlen(w->printers[0].deviceUri), 255u);
    EXPECT_EQ(std::string(w->printers[0].deviceUri), longUri.substr(0, 255));
    EXPECT_TRUE(log.containsText("device-uri"));
    // The cut URI still reaches its printer.
    ASSERT_NE(w->printer, nullptr);
    EXPECT_EQ(w->printer->printerIP, "10.255.255.4");
    EXPECT_EQ(w->printer->printertcpPort, 9100);
}

}  // namespace
