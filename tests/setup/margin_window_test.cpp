// The margin calibration window on an emulated QZP7494DN printer: the
// opening check and the offsets it reads, the six adjustments with their
// command texts, the printer refusing or missing, and the sample sheet.
// The emulated bus brings glib, whose headers must come before Qt's
// "signals" keyword exists.
#include "usb_bus.h"

#include "margin_adjustment.h"
#include "message_box_catcher.h"
#include "printer_model.h"
#include "qt_printers.h"
#include "ui_margin_adjustment.h"
#include "setup_test_env.h"
#include "usb_window_support.h"

#include <QFile>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace setuptest {
namespace {

using Offset = MarginAdjustment::Offset;
using Offsets = std::array<double, MarginAdjustment::OffsetCount>;

// Builds a QString from a UTF-8 literal, so the expected Chinese texts compare exactly with the
// window's texts.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The line the window shows when it has no usable printer: none plugged, an unsupported model, or
// the printer gone at an adjustment.
const QString kLinkFailed = u("查找打印机失败，请检查打印机USB连接状况");

// Each test gets a fresh emulated bus with one printer plugged, and a catcher that records and
// answers every message box; TearDown resets the window before the bus and catcher go, so its
// closing still finds them.
class MarginWindow : public ::testing::Test {
protected:
    // The id is what printer() and linkFree() use to reach this printer's model and usbfs, also
    // after it is unplugged.
    void SetUp() override { id = bus.plug(printersim::usb::DeviceDescription::printer(0x0159)); }
    void TearDown() override { window.reset(); }

    printersim::PrinterModel &printer() { return bus.model(id); }

    // Replaces any earlier window; the constructor already runs the opening check, so commands and
    // offsets can be inspected as soon as this returns.
    MarginAdjustment &open()
    {
        window = std::make_unique<MarginAdjustment>();
        return *window;
    }
    // Polls until no interface is claimed and no handle is open, i.e. the window gave the device
    // back after its exchange.
    bool linkFree()
    {
        return eventually([this] {
            auto &usbfs = bus.usbfs(id);
            return usbfs.claimedInterfaces().empty() && usbfs.openHandles() == 0;
        });
    }
    // Same order as the Offset values (A4 top, A4 left, B5 top, B5 left, C16K top, C16K left), so
    // buttons(w)[offset] and w.offsets[i] refer to the same adjustment.
    std::vector<QPushButton *> buttons(MarginAdjustment &w)
    {
        return {w.ui->btn_red_A4_top, w.ui->btn_red_A4_left, w.ui->btn_red_B5_top,
                w.ui->btn_red_B5_left, w.ui->btn_red_c16k_top, w.ui->btn_red_c16k_left};
    }
    std::vector<QComboBox *> steps(MarginAdjustment &w)
    {
        return {w.ui->red_A4_top, w.ui->red_A4_left, w.ui->red_B5_top,
                w.ui->red_B5_left, w.ui->red_c16k_top, w.ui->red_c16k_left};
    }
    // True only when every adjustment button's enabled state equals on, so allEnabled(w, false)
    // checks that all are disabled.
    bool allEnabled(MarginAdjustment &w, bool on)
    {
        for (QPushButton *b : buttons(w))
            if (b->isEnabled() != on)
                return false;
        return true;
    }

    printersim::usb::EmulatedUsbBus bus;
    int id = 0;
    MessageBoxCatcher catcher;
    std::unique_ptr<MarginAdjustment> window;
};

TEST_F(MarginWindow, OpensAndReadsTheOffsets)
{
    // Only redtopclip, redleftclip, B5redtopclip and B5redleftclip are read: fusertemp and
    // C16Kclip:7 leave nothing behind, hence the two trailing zeros.
    printer().redOffsets().setReport(
        std::string("0001,fusertemp:180,redtopclip:5,redleftclip:-3,B5redtopclip:0,B5redleftclip:2,C16Kclip:7"));
    MarginAdjustment &w = open();
    EXPECT_EQ(printer().commands(), (std::vector<std::string>{"Status?", "monitor?"}));
    EXPECT_EQ(w.offsets, (Offsets{5, -3, 0, 2, 0, 0}));
    EXPECT_EQ(w.ui->informationAdmin->text(), u("连接成功！"));
    EXPECT_TRUE(allEnabled(w, true));
    // The link is open only during an exchange, not between them.
    EXPECT_FALSE(w.linkOpen);
    EXPECT_TRUE(linkFree());
    EXPECT_EQ(w.windowTitle(), "MarginAdjustment");
    EXPECT_EQ(w.ui->comboBox_printerList->currentText(), "QZP7494DN");
    for (QComboBox *box : steps(w)) {
        EXPECT_EQ(box->currentText(), "+0.0");
        EXPECT_EQ(box->count(), 5);
    }
    EXPECT_EQ(w.ui->label_2->text(), u("A4 红色顶边距：    "));
    EXPECT_EQ(w.ui->label_8->text(), u("C16K红色左边距："));

    // The example: A4 top at 5, "-0.2" gives +3.
    w.ui->red_A4_top->setCurrentText("-0.2");
    w.ui->btn_red_A4_top->click();
    // The command carries an explicit sign and a closing ";", and the emulated printer stores the
    // new sum 3.
    EXPECT_EQ(printer().commands().back(), "RedFeedOffSet=+3;");
    EXPECT_EQ(printer().redOffsets().value("RedFeedOffSet="), std::optional<double>(3));
    EXPECT_EQ(w.ui->informationAdmin->text(), u("设置A4红色顶边距成功！"));
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, u("提示"));
    EXPECT_EQ(catcher.boxes[0].text, u("设置A4红色顶边距成功！"));
    EXPECT_TRUE(linkFree());
}

// Each row starts at 0: two "+0.1" clicks send +1 then +2, then two refused "-0.2" clicks send +0
// and -2; every click shows one box.
TEST_F(MarginWindow, EveryButtonAcceptedAndRefused)
{
    struct Row {
        const char *prefix;
        const char *done;
        const char *failed;
    };
    const Row rows[] = {
        {"RedFeedOffSet=", "设置A4红色顶边距成功！", "设置A4红色顶边距失败！"},
        {"RedScanOffSet=", "设置A4红色左边距成功！", "设置A4红色左边距失败！"},
        {"B5RedFeedOffSet=", "设置B5红色顶边距成功！", "设置B5红色顶边距失败！"},
        {"B5RedScanOffSet=", "设置B5红色左边距成功！", "设置B5红色左边距失败！"},
        {"C16KRedFeedOffSet=", "设置C16K红色顶边距成功！", "设置C16K红色顶边距失败！"},
        {"C16KRedScanOffSet=", "设置C16K红色左边距成功！", "设置C16K红色左边距失败！"},
    };
    MarginAdjustment &w = open();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].prefix);
        const std::string prefix = rows[i].prefix;
        // "+0.1" twice: the box keeps its choice, the offset moves two steps.
        steps(w)[i]->setCurrentText("+0.1");
        printer().redOffsets().refuse(false);
        buttons(w)[i]->click();
        buttons(w)[i]->click();
        EXPECT_EQ(printer().count(prefix + "+1;"), 1u);
        EXPECT_EQ(printer().count(prefix + "+2;"), 1u);
        EXPECT_EQ(w.ui->informationAdmin->text(), u(rows[i].done));
        EXPECT_EQ(catcher.boxes.back().text, u(rows[i].done));
        // Refused: the failure text, and the window keeps the new sum.
        printer().redOffsets().refuse(true);
        steps(w)[i]->setCurrentText("-0.2");
        buttons(w)[i]->click();
        EXPECT_EQ(printer().commands().back(), prefix + "+0;");
        EXPECT_EQ(w.ui->informationAdmin->text(), u(rows[i].failed));
        EXPECT_EQ(catcher.boxes.back().title, u("提示"));
        EXPECT_EQ(catcher.boxes.back().text, u(rows[i].failed));
        EXPECT_EQ(w.offsets[i], 0);
        // Still refused: the window goes on from its own 0 to -2, while the printer keeps the +2
        // it last accepted.
        buttons(w)[i]->click();
        EXPECT_EQ(printer().commands().back(), prefix + "-2;");
        EXPECT_EQ(printer().redOffsets().value(prefix), std::optional<double>(2));
        EXPECT_TRUE(linkFree());
    }
    EXPECT_EQ(catcher.boxes.size(), 6u * 4u);
}

TEST_F(MarginWindow, NumberFormat)
{
    struct Case {
        const char *report;   // "monitor?" answer
        Offset offset;
        const char *step;
        const char *command;
    };
    // Steps count in tenths: -1 with "-0.1" gives -2, -1 with "+0.1" gives +0 (zero keeps a "+"),
    // 2.5 with "+0.2" gives +4.5; numbers keep six significant digits, so 1234567 is sent as
    // +1.23457e+06.
    const Case cases[] = {
        {"redleftclip:-1", MarginAdjustment::A4Left, "-0.1", "RedScanOffSet=-2;"},
        {"redtopclip:0", MarginAdjustment::A4Top, "+0.0", "RedFeedOffSet=+0;"},
        {"redleftclip:-1", MarginAdjustment::A4Left, "+0.1", "RedScanOffSet=+0;"},
        {"B5redtopclip:2.5", MarginAdjustment::B5Top, "+0.2", "B5RedFeedOffSet=+4.5;"},
        {"B5redleftclip:123456", MarginAdjustment::B5Left, "+0.1", "B5RedScanOffSet=+123457;"},
        {"B5redleftclip:1234567", MarginAdjustment::B5Left, "+0.0", "B5RedScanOffSet=+1.23457e+06;"},
        // The 16K offsets are never reported: they count from 0.
        {"redtopclip:9", MarginAdjustment::C16KTop, "-0.1", "C16KRedFeedOffSet=-1;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        printer().redOffsets().setReport(std::string(c.report));
        MarginAdjustment &w = open();
        steps(w)[c.offset]->setCurrentText(c.step);
        buttons(w)[c.offset]->click();
        EXPECT_EQ(printer().commands().back(), c.command);
        // offsetCommand builds the same text without a printer, so the format is checked both
        // ways.
        EXPECT_EQ(MarginAdjustment::offsetCommand(c.offset, w.offsets[c.offset]).toStdString(), c.command);
        // A fresh window per case, so each opening reads that case's report.
        window.reset();
    }
}

TEST_F(MarginWindow, ReportFields)
{
    struct Case {
        const char *report;
        Offsets expected;
    };
    const Case cases[] = {
        {"redtopclip:5,redleftclip:-3,B5redtopclip:0,B5redleftclip:2", {5, -3, 0, 2, 0, 0}},
        // Other names, the same name again (the later wins), a text that
        // is no number (0), a third ":" part.
        {"xredtopclip:9,C16Kredtopclip:4,redtopclip:abc,redleftclip:7:8,B5redleftclip:1,B5redleftclip:-4",
         {0, 7, 0, -4, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"0001", {0, 0, 0, 0, 0, 0}},
        // No finite number: 0, never a "nan" or "inf" sent back.
        {"redtopclip:nan,redleftclip:inf,B5redtopclip:-inf,B5redleftclip:1e999", {0, 0, 0, 0, 0, 0}},
        {"redtopclip:-1e400,redleftclip:NaN,B5redtopclip:2.5", {0, 0, 2.5, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        // Starts from zeros, so any slot the report does not set reads 0.
        Offsets offsets{};
        MarginAdjustment::readReport(c.report, offsets);
        EXPECT_EQ(offsets, c.expected);
    }
}

TEST_F(MarginWindow, OpeningStatusCheck)
{
    struct Case {
        const char *label;
        std::vector<std::string> status;   // the last one kept
        std::size_t asked;
        bool ready;
    };
    // A status starting "0001" counts as ready, "0001,00" too; any other answer, an empty one
    // included, makes the window ask again, five times at most.
    const Case cases[] = {
        {"paper jam, then ready", {"3070", "0001"}, 2, true},
        {"warming up twice, then ready", {"1003", "1003", "0001,00"}, 3, true},
        {"empty answer, then ready", {std::string(1, '\0'), "0001"}, 2, true},
        {"busy for ever", {"0003"}, 5, false},
        {"an error for ever", {"3004"}, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        printer().script("Status?", c.status, true);
        // The model's command log lasts over all cases, so the counts are taken as differences.
        const std::size_t before = printer().count("Status?");
        const std::size_t monitors = printer().count("monitor?");
        MarginAdjustment &w = open();
        EXPECT_EQ(printer().count("Status?") - before, c.asked);
        // "monitor?" follows only a ready status; after five failed checks the offsets are not
        // asked for and the buttons stay disabled.
        EXPECT_EQ(printer().count("monitor?") - monitors, c.ready ? 1u : 0u);
        EXPECT_EQ(w.ui->informationAdmin->text(), u(c.ready ? "连接成功！" : "打印机连接异常！"));
        EXPECT_TRUE(allEnabled(w, c.ready));
        EXPECT_TRUE(linkFree());
        window.reset();
    }
}

TEST_F(MarginWindow, StatusCheckLines)
{
    struct Case {
        std::vector<std::string> status;
        const char *line;
        bool ready;
    };
    const Case cases[] = {
        {{"3070", "0001"}, "打印卡纸，请清除卡纸", true},
        {{"1003", "0001"}, "打印机正在预热请稍候！", true},
        {{"0003", "0001"}, "打印机忙，请稍候……", true},
        {{std::string(1, '\0'), "0001"}, "正在连接打印机……", true},
        {{"3004", "0001"}, "打印机错误，请清除错误", true},
        {{"3004"}, "打印机连接失败", false},
    };
    MarginAdjustment &w = open();
    w.show();
    ASSERT_TRUE(eventually([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LineRecorder recorder(w.ui->informationAdmin);
        printer().script("Status?", c.status, true);
        // checkStatus works on a link that is already open, so the test opens it (0 is success)
        // and releases it afterwards.
        ASSERT_EQ(w.usb.initDevice(), 0);
        EXPECT_EQ(w.checkStatus(), c.ready);
        w.usb.releaseDevice();
        // A line can be replaced quickly by the next one, so it may be found among the recorded
        // texts or as the final text.
        EXPECT_TRUE(recorder.texts.contains(u(c.line)) || w.ui->informationAdmin->text() == u(c.line))
            << recorder.texts.join(" | ").toStdString();
    }
}

TEST_F(MarginWindow, MonitorTries)
{
    const std::string empty(1, '\0');
    // Empty answers make the window ask again; the third answer gives A4 top 4.
    printer().script("monitor?", {empty, empty, "redtopclip:4"});
    MarginAdjustment &w = open();
    EXPECT_EQ(printer().count("monitor?"), 3u);
    EXPECT_EQ(w.offsets[MarginAdjustment::A4Top], 4);
    window.reset();

    printer().script("monitor?", {empty}, true);
    MarginAdjustment &again = open();
    // The count includes the first window's three: the second asks five times, keeps all zeros,
    // yet still reports success and enables the buttons.
    EXPECT_EQ(printer().count("monitor?"), 3u + 5u);
    EXPECT_EQ(again.offsets, Offsets{});
    EXPECT_EQ(again.ui->informationAdmin->text(), u("连接成功！"));
    EXPECT_TRUE(allEnabled(again, true));
}

TEST_F(MarginWindow, NoPrinter)
{
    // Unplugged before opening: the list stays empty and no command reaches the model.
    bus.unplug(id);
    MarginAdjustment &w = open();
    EXPECT_EQ(w.ui->comboBox_printerList->count(), 0);
    EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
    EXPECT_TRUE(allEnabled(w, false));
    EXPECT_TRUE(printer().commands().empty());
}

TEST_F(MarginWindow, PrinterGoneOrSilentAtAnAdjustment)
{
    MarginAdjustment &w = open();
    // No answer within the read time-out: a failure.
    printer().silence(1);
    w.ui->btn_red_B5_top->click();
    EXPECT_EQ(w.ui->informationAdmin->text(), u("设置B5红色顶边距失败！"));
    EXPECT_EQ(catcher.boxes.back().text, u("设置B5红色顶边距失败！"));
    EXPECT_TRUE(linkFree());

    // With the printer gone, an adjustment shows kLinkFailed, disables every button and adds no
    // box.
    bus.unplug(id);
    const std::size_t boxes = catcher.boxes.size();
    w.ui->btn_red_A4_left->click();
    EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
    EXPECT_TRUE(allEnabled(w, false));
    EXPECT_EQ(catcher.boxes.size(), boxes);
    EXPECT_FALSE(w.linkOpen);
}

TEST_F(MarginWindow, UnsupportedModel)
{
    bus.unplug(id);
    bus.plug(printersim::usb::DeviceDescription::printer(0x0169));   // QZP844DN
    MarginAdjustment &w = open();
    EXPECT_EQ(w.ui->comboBox_printerList->currentText(), "QZP844DN");
    // The model is listed but has no printer support, so the window treats it like a missing
    // printer.
    EXPECT_EQ(w.printer, nullptr);
    EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
    EXPECT_TRUE(allEnabled(w, false));
}

TEST_F(MarginWindow, SampleSheetOpensInTheViewer)
{
    const std::string bin = env().bin;
    const std::string seen = bin + "viewer-args";
    {
        std::ofstream viewer(bin + "pdfReader");
        // Writes to a temporary file and renames it, so the file the test waits for appears
        // complete at once.
        viewer << "#!/bin/sh\necho \"$#:$1\" > " << seen << ".tmp && mv " << seen << ".tmp " << seen << "\n";
    }
    chmod((bin + "pdfReader").c_str(), 0755);
    MarginAdjustment &w = open();
    const std::size_t sent = printer().commands().size();
    w.ui->pushButton->click();
    ASSERT_TRUE(eventually([&] { return QFile::exists(QString::fromStdString(seen)); }));
    std::ifstream in(seen);
    std::string line;
    std::getline(in, line);
    // The viewer gets exactly one argument, the sample sheet next to the program, and no printer
    // command is sent.
    EXPECT_EQ(line, "1:" + bin + "QZP749D_MarginAdjustment.pdf");
    EXPECT_EQ(printer().commands().size(), sent);
    // A missing viewer shows nothing.
    std::remove((bin + "pdfReader").c_str());
    w.ui->pushButton->click();
    EXPECT_TRUE(catcher.boxes.empty());
}

TEST_F(MarginWindow, ClosingReleasesTheLink)
{
    MarginAdjustment &w = open();
    ASSERT_EQ(w.usb.initDevice(), 0);
    // Marks an open link as if an exchange were under way when the window closes.
    w.linkOpen = true;
    w.close();
    EXPECT_FALSE(w.linkOpen);
    // Closing releases the device and clears the flag.
    EXPECT_TRUE(linkFree());
}

}  // namespace
}  // namespace setuptest
