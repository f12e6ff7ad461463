// The network address window as the user drives it: real widgets
// (offscreen), real libusb and the USB link against the emulated printer,
// message boxes caught and answered as they show.
// The emulated bus brings glib, whose headers must come before Qt's
// "signals" keyword exists.
#include "usb_bus.h"

#include "control_commands.h"
#include "eventually.h"
#include "log_capture.h"
#include "mainwindow.h"
#include "message_box_catcher.h"
#include "printer.h"
#include "printer_model.h"
#include "qt_printers.h"
#include "ui_mainwindow.h"
#include "usb_communicate.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testutil::eventually;

using printersim::usb::UsbBehaviour;

// These texts are compared exactly against the status line and the caught boxes. Any change to the
// window's wording must be repeated here.
const QString kNoDevice = QString::fromUtf8("没有连接的MORV设备");
const QString kUnsupported = QString::fromUtf8("未适配的打印机");
const QString kShown = QString::fromUtf8("当前IP信息如下所示");
const QString kReadFailed = QString::fromUtf8("获取当前打印机IP出错，请稍后重试");
const QString kWriteFailed = QString::fromUtf8("写入新IP出错，请稍后重试");
const QString kAddressSet = QString::fromUtf8("打印机IP已设置");
const QString kErrorTitle = QString::fromUtf8("错误信息");
const QString kInfoTitle = QString::fromUtf8("提示信息");
// Every box the window raises is expected to offer exactly this one button; expectOneBox checks
// it.
const QStringList kOkOnly = {QString::fromUtf8("确定")};

std::string raw(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

// 192.168.1.160, 255.255.255.0, 192.168.1.1
const std::string kAddress = raw({0xC0, 0xA8, 0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01});
// The dotted form of kAddress, in the order fields() returns the three edits.
const QStringList kAddressTexts = {"192.168.1.160", "255.255.255.0", "192.168.1.1"};
// The QZP749 family's printer interface is interface 1.
const char kQZP7494DN[] = "pid=0159,layout=ff:01,81|07:03,83";

// Each test gets a fresh emulated bus, box catcher and log capture. Printers must be plugged
// before open(), because the tests show the window searching and reading while it is being
// constructed.
class NetworkWindow : public ::testing::Test {
protected:
    // Plugs a printer from a description and sets its default CheckIP? answer to address. Every
    // query then returns that address unless the test changes the model. Returns the bus id that
    // the other helpers take.
    int plug(const std::string &description, const std::string &address = kAddress)
    {
        const auto device = printersim::usb::parsePrinterDescription(description);
        EXPECT_TRUE(device) << description;
        const int id = bus.plug(*device);
        bus.model(id).setDefault("CheckIP?", address);
        return id;
    }
    // The new window is fully built, including its search and read, before any earlier window in w
    // is freed.
    void open() { w = std::make_unique<MainWindow>(); }
    // Counts every command the model received, queries and settings alike. Tests compare it before
    // and after a step to prove the step sent nothing, or exactly one query.
    size_t traffic(int id) const { return bus.model(id).commands().size(); }
    // Nothing of the window holds the printer: no claimed interface, no
    // open device (the emulated kernel side learns of a close on its own
    // thread).
    bool released(int id)
    {
        // The two immediate checks run first and short-circuit. Only the open-handle count, which
        // another thread updates, is polled.
        return w->usb->dev_handle == nullptr && bus.usbfs(id).claimedInterfaces().empty() &&
               eventually([&] { return bus.usbfs(id).openHandles() == 0; });
    }
    QString status() const { return w->ui->label_errorMessage->text(); }
    QStringList fields() const
    {
        return {w->ui->le_ip->text(), w->ui->le_mask->text(), w->ui->le_gateway->text()};
    }
    void type(const QString &ip, const QString &mask, const QString &gateway)
    {
        w->ui->le_ip->setText(ip);
        w->ui->le_mask->setText(mask);
        w->ui->le_gateway->setText(gateway);
    }
    // Asserts that exactly one box was caught and that it has the window's usual form: one OK
    // button, modal, no parent, fixed size. On failure it prints every caught text joined by " |
    // ". A failed ASSERT here returns only from this helper.
    void expectOneBox(QMessageBox::Icon icon, const QString &title, const QString &text)
    {
        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.texts().join(" | ").toStdString();
        const setuptest::CaughtBox &box = boxes.boxes.front();
        EXPECT_EQ(box.icon, icon);
        EXPECT_EQ(box.title, title);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.buttons, kOkOnly);
        EXPECT_TRUE(box.modal);
        EXPECT_FALSE(box.hasParent);
        EXPECT_TRUE(box.fixedSize);
    }

    // Nothing to talk to: a read fails, and so does a save, with its box.
    void expectReadAndSaveFail()
    {
        // Cleared first, so the single box expected afterwards must come from the save. The failed
        // read therefore raises no box and only sets the status line.
        boxes.clear();
        w->ui->btn_getCurrentIP->click();
        EXPECT_EQ(status(), kReadFailed);
        type("10.0.0.7", "255.0.0.0", "10.0.0.1");
        w->ui->btn_save->click();
        expectOneBox(QMessageBox::Critical, kErrorTitle, kWriteFailed);
    }

    // Declared first among the members, so it is destroyed last.
    printersim::usb::EmulatedUsbBus bus;
    // Its filter is active for the whole fixture, so boxes raised during open() are caught as
    // well.
    setuptest::MessageBoxCatcher boxes;
    LogCapture log;
    std::unique_ptr<MainWindow> w;   // after the bus: gone before it
};

// Besides texts and size, the test requires that the three edits carry no input mask and no
// validator. Any text can therefore be typed, and only the checks run at save time refuse bad
// input.
TEST_F(NetworkWindow, FormAsBuilt)
{
    open();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("MORV A4打印机IP设置工具"));
    EXPECT_EQ(w->size(), QSize(480, 354));
    EXPECT_EQ(w->ui->label->text(), QString::fromUtf8("打印机"));
    EXPECT_EQ(w->ui->btn_searchPrinter->text(), QString::fromUtf8("查找打印机"));
    EXPECT_EQ(w->ui->label_2->text(), "IP");
    EXPECT_EQ(w->ui->label_3->text(), QString::fromUtf8("子网掩码"));
    EXPECT_EQ(w->ui->label_4->text(), QString::fromUtf8("网关"));
    EXPECT_EQ(w->ui->ckb_addPrinter->text(), QString::fromUtf8("保存IP时添加网络打印机"));
    EXPECT_FALSE(w->ui->ckb_addPrinter->isChecked());
    EXPECT_TRUE(w->ui->ckb_addPrinter->isHidden());
    EXPECT_EQ(w->ui->btn_getCurrentIP->text(), QString::fromUtf8("获取当前IP"));
    EXPECT_EQ(w->ui->btn_save->text(), QString::fromUtf8("保存修改"));
    EXPECT_EQ(w->ui->btn_cancel->text(), QString::fromUtf8("取消"));
    EXPECT_TRUE(w->ui->groupBox->title().isEmpty());
    EXPECT_EQ(w->ui->label->maximumWidth(), 60);
    EXPECT_EQ(w->ui->btn_searchPrinter->maximumWidth(), 120);
    for (QLineEdit *edit : {w->ui->le_ip, w->ui->le_mask, w->ui->le_gateway}) {
        EXPECT_TRUE(edit->inputMask().isEmpty());
        EXPECT_EQ(edit->validator(), nullptr);
    }
}

TEST_F(NetworkWindow, ReadsTheFirstPrintersAddressAtOpening)
{
    struct Case { const char *description; const char *name; std::uint16_t pid; int iface; int out; int in; };
    const Case cases[] = {
        {kQZP7494DN, "QZP7494DN", 0x0159, 1, 0x03, 0x83},
        {"QZP847DN-P", "QZP847DN-P", 0x0167, 0, 0x01, 0x81},
    };
    // Each case plugs one printer, opens the window, then frees the window and unplugs the
    // printer. The next case's window thus finds only its own printer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = plug(c.description);
        // Cleared after plugging, so the log checks see only what the window writes while opening.
        log.clear();
        open();
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(w->ui->ccb_printer->count(), 1);
        EXPECT_EQ(w->ui->ccb_printer->currentText(), c.name);
        EXPECT_EQ(fields(), kAddressTexts);
        EXPECT_EQ(status(), kShown);
        // Opening sends exactly one query and no setting.
        EXPECT_EQ(bus.model(id).commands(), std::vector<std::string>{"CheckIP?"});
        ASSERT_NE(w->printer, nullptr);
        EXPECT_EQ(w->printer->PID, c.pid);
        EXPECT_EQ(w->usb->VID, 0x0EFD);
        EXPECT_EQ(w->usb->PID, c.pid);
        EXPECT_EQ(w->usb->interfaceNumber, c.iface);
        EXPECT_EQ(w->usb->writeEndpoint, c.out);
        EXPECT_EQ(w->usb->readEndpoint, c.in);
        // The read at opening leaves nothing claimed and no device open.
        EXPECT_TRUE(released(id));
        EXPECT_TRUE(log.containsText("device list size is :"));
        EXPECT_TRUE(log.containsText(QString("printer is : \"%1\"").arg(c.name)));
        EXPECT_TRUE(log.containsText("printername is :"));
        EXPECT_TRUE(log.containsText(QString("printer->PID is : %1").arg(c.pid)));
        // The window is freed first, while its device is still on the bus.
        w.reset();
        bus.unplug(id);
    }
}

// The notice box shows after the setting is sent but before the read-back. onShow takes a snapshot
// at that moment of the commands, the fields, and whether the link is still held.
TEST_F(NetworkWindow, SaveShowsTheNoticeFirstThenReadsBack)
{
    const int id = plug(kQZP7494DN);
    open();
    ASSERT_EQ(status(), kShown);
    // Leading zeros: the fields then show what the printer reports, not
    // what was typed.
    type("010.000.000.007", "255.0.0.0", "10.0.0.1");
    std::vector<std::string> commandsAtBox;
    QStringList fieldsAtBox;
    bool heldAtBox = true;
    boxes.onShow = [&](const setuptest::CaughtBox &) {
        commandsAtBox = bus.model(id).commands();
        fieldsAtBox = fields();
        // True if the window still has a device handle, or any interface is claimed, while the box
        // is up.
        heldAtBox = w->usb->dev_handle != nullptr || !bus.usbfs(id).claimedInterfaces().empty();
    };
    w->ui->btn_save->click();

    expectOneBox(QMessageBox::Information, kInfoTitle, kAddressSet);
    // The "SetIP=" prefix, the 12 raw bytes and ";": 19 bytes in all, with "010" sent as 10.
    const std::string set = "SetIP=" + raw({10, 0, 0, 7, 255, 0, 0, 0, 10, 0, 0, 1}) + ";";
    EXPECT_EQ(commandsAtBox, (std::vector<std::string>{"CheckIP?", set}));
    EXPECT_EQ(fieldsAtBox, (QStringList{"010.000.000.007", "255.0.0.0", "10.0.0.1"}));
    EXPECT_FALSE(heldAtBox) << "the printer stays claimed while the box waits for the user";

    EXPECT_EQ(bus.model(id).commands(), (std::vector<std::string>{"CheckIP?", set, "CheckIP?"}));
    EXPECT_EQ(bus.model(id).address(), raw({10, 0, 0, 7, 255, 0, 0, 0, 10, 0, 0, 1}));
    EXPECT_EQ(fields(), (QStringList{"10.0.0.7", "255.0.0.0", "10.0.0.1"}));
    EXPECT_EQ(status(), kShown);
    EXPECT_TRUE(bus.model(id).errors().empty());
    EXPECT_TRUE(released(id));
}

// The IP is checked before the mask, and the mask before the gateway. Within each field, emptiness
// is checked before format. A bad IP therefore hides empty later fields: "192.168.1" with both
// others empty still gets the IP message. Each save raises exactly one box.
TEST_F(NetworkWindow, EveryValidationMessageInItsOrder)
{
    const char *ip = "192.168.1.160", *mask = "255.255.255.0", *gw = "192.168.1.1";
    struct Case { const char *ip, *mask, *gateway, *message; };
    const Case cases[] = {
        {"", "", "", "请输入IP地址"},
        {"", "x", "x", "请输入IP地址"},
        {"192.168.1", mask, gw, "请检查IP地址是否正确"},
        {"300.1.1.1", mask, gw, "请检查IP地址是否正确"},
        {"192.168.1.-1", mask, gw, "请检查IP地址是否正确"},
        {"192.168.x.1", mask, gw, "请检查IP地址是否正确"},
        {"192.168.1.1.1", mask, gw, "请检查IP地址是否正确"},
        {"192..1.1", mask, gw, "请检查IP地址是否正确"},
        {"192.168.1.0160", mask, gw, "请检查IP地址是否正确"},
        {"192.168.1.+1", mask, gw, "请检查IP地址是否正确"},
        {" 192.168.1.1", mask, gw, "请检查IP地址是否正确"},
        {"192.168.1", "", "", "请检查IP地址是否正确"},
        {ip, "", "", "请输入子网掩码"},
        {ip, "", gw, "请输入子网掩码"},
        {ip, "255.255.256.0", gw, "请检查子网掩码是否正确"},
        {ip, "255.255.255.-0", gw, "请检查子网掩码是否正确"},
        {ip, "255.255.255", "", "请检查子网掩码是否正确"},
        {ip, mask, "", "请输入默认网关"},
        {ip, mask, "192.168.1.a", "请检查默认网关是否正确"},
        {ip, mask, "192.168.1.1.", "请检查默认网关是否正确"},
        {ip, mask, "-192.168.1.1", "请检查默认网关是否正确"},
    };
    const int id = plug(kQZP7494DN);
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " / " + c.mask + " / " + c.gateway);
        type(QString::fromUtf8(c.ip), QString::fromUtf8(c.mask), QString::fromUtf8(c.gateway));
        boxes.clear();
        w->ui->btn_save->click();
        expectOneBox(QMessageBox::Critical, kErrorTitle, QString::fromUtf8(c.message));
    }
    // Nothing was sent but the read at opening.
    EXPECT_EQ(bus.model(id).commands(), std::vector<std::string>{"CheckIP?"});
    EXPECT_EQ(bus.model(id).address(), kAddress);
}

// checkIp accepts four dot-separated parts of one to three ASCII digits, each from 0 to 255,
// leading zeros allowed. It refuses signs, blanks, "0x", a fourth digit, empty parts, other
// separators, and full-width or Arabic-Indic digits.
TEST_F(NetworkWindow, AddressCheckIsStrict)
{
    open();
    for (const char *good : {"0.0.0.0", "255.255.255.255", "192.168.1.160", "001.02.3.004", "10.0.0.1"})
        EXPECT_TRUE(w->checkIp(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "...", "1.2.3", "1.2.3.4.5", "1.2.3.", ".1.2.3", "256.0.0.0", "1.2.3.-1",
                            "1.2.3.x", "1.2.3.0x1", "1.2.3.1000", "1.2.3.4 ", "1.2.3.+4", "1,2,3,4",
                            "１.2.3.4", "١.2.3.4"})
        EXPECT_FALSE(w->checkIp(QString::fromUtf8(bad))) << bad;
}

// With no printer, opening raises the no-device box and leaves no printer chosen. After that, a
// read fails with only the status line, while a save fails with its own box.
TEST_F(NetworkWindow, NoPrinterAtOpening)
{
    open();
    expectOneBox(QMessageBox::Critical, kErrorTitle, kNoDevice);
    EXPECT_EQ(status(), kNoDevice);
    EXPECT_EQ(fields(), (QStringList{"", "", ""}));
    EXPECT_EQ(w->ui->ccb_printer->count(), 0);
    EXPECT_EQ(w->printer, nullptr);

    boxes.clear();
    w->ui->btn_getCurrentIP->click();
    EXPECT_EQ(status(), kReadFailed);
    EXPECT_TRUE(boxes.boxes.empty());
    type("192.168.1.160", "255.255.255.0", "192.168.1.1");
    w->ui->btn_save->click();
    expectOneBox(QMessageBox::Critical, kErrorTitle, kWriteFailed);
}

// A search that finds no printer leaves no chosen printer: the model of the
// earlier one is not used, even when that printer is back on the bus.
TEST_F(NetworkWindow, PrinterGoneAtTheNextSearch)
{
    const int id = plug(kQZP7494DN);
    open();
    ASSERT_EQ(fields(), kAddressTexts);
    bus.unplug(id);
    w->ui->btn_searchPrinter->click();
    expectOneBox(QMessageBox::Critical, kErrorTitle, kNoDevice);
    EXPECT_EQ(status(), kNoDevice);
    EXPECT_EQ(fields(), (QStringList{"", "", ""}));
    EXPECT_EQ(w->printer, nullptr);

    // Only the replug happens; nothing searches again. The window therefore still has no printer,
    // and traffic stays at the single query sent at opening.
    bus.replug(id);
    expectReadAndSaveFail();
    EXPECT_EQ(traffic(id), 1u);
    EXPECT_EQ(bus.model(id).address(), kAddress);
}

// A name with no model class is listed and selected, but the window sends that printer nothing,
// not even the query at opening.
TEST_F(NetworkWindow, UnknownModelIsRefusedWithoutTraffic)
{
    const int id = plug("QZP844DN");
    open();
    expectOneBox(QMessageBox::Critical, kErrorTitle, kUnsupported);
    EXPECT_EQ(w->ui->ccb_printer->currentText(), "QZP844DN");
    EXPECT_EQ(w->printer, nullptr);
    EXPECT_EQ(fields(), (QStringList{"", "", ""}));

    expectReadAndSaveFail();
    EXPECT_EQ(traffic(id), 0u);
    EXPECT_EQ(bus.model(id).address(), kAddress);
}

// Choosing another printer replaces the model object (the replaced one is
// freed: the sanitizer build's leak check sees it otherwise).
TEST_F(NetworkWindow, ChoosingAnotherPrinter)
{
    // One printer of each family plus one with no class. The third answers with its own address,
    // so a read from it can be told apart by the fields.
    const int known = plug(kQZP7494DN);
    const int unknown = plug("QZP844DN");
    const int other = plug("QZP847DN", raw({10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1}));
    const QStringList otherTexts = {"10.1.2.3", "255.255.0.0", "10.1.0.1"};
    open();
    QComboBox *box = w->ui->ccb_printer;
    ASSERT_EQ(box->count(), 3);
    // The list is in bus order: start from the known QZP749.
    box->setCurrentIndex(box->findText("QZP7494DN"));
    ASSERT_EQ(fields(), kAddressTexts);
    // Baselines are taken after the selection above, which may itself have read the known printer.
    const size_t knownReads = traffic(known), otherReads = traffic(other);

    boxes.clear();
    box->setCurrentIndex(box->findText("QZP844DN"));
    expectOneBox(QMessageBox::Critical, kErrorTitle, kUnsupported);
    EXPECT_EQ(w->printer, nullptr);
    EXPECT_EQ(fields(), kAddressTexts);   // the fields keep their contents
    EXPECT_EQ(traffic(unknown), 0u);

    boxes.clear();
    box->setCurrentIndex(box->findText("QZP847DN"));
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_NE(w->printer, nullptr);
    // The model object reports its class's own name, not the name in the list. Its PID is still
    // the one the factory picked for the listed name.
    EXPECT_EQ(w->printer->name, "QZP8474DN");
    EXPECT_EQ(w->usb->PID, 0x0042);
    EXPECT_EQ(fields(), otherTexts);
    // Selecting a printer with a class reads its address exactly once.
    EXPECT_EQ(traffic(other), otherReads + 1);

    box->setCurrentIndex(box->findText("QZP7494DN"));
    EXPECT_EQ(w->printer->name, "QZP7494DN");
    EXPECT_EQ(fields(), kAddressTexts);
    EXPECT_EQ(traffic(known), knownReads + 1);
    EXPECT_EQ(traffic(unknown), 0u);
}

// While the interface cannot be claimed, neither the query nor the setting reaches the printer:
// traffic stays at 1, the opening read. The fields keep their contents and the device ends up
// released. Once the behaviour is cleared, a read works again and adds exactly one query.
TEST_F(NetworkWindow, BusyInterface)
{
    const int id = plug(kQZP7494DN);
    open();
    ASSERT_EQ(status(), kShown);
    UsbBehaviour busy;
    busy.interfaceBusy = true;
    bus.setBehaviour(id, busy);

    w->ui->btn_getCurrentIP->click();
    EXPECT_EQ(status(), kReadFailed);
    EXPECT_EQ(fields(), kAddressTexts);
    EXPECT_TRUE(released(id));

    type("10.0.0.7", "255.0.0.0", "10.0.0.1");
    bool heldAtBox = true;
    boxes.onShow = [&](const setuptest::CaughtBox &) { heldAtBox = w->usb->dev_handle != nullptr; };
    w->ui->btn_save->click();
    expectOneBox(QMessageBox::Critical, kErrorTitle, kWriteFailed);
    EXPECT_FALSE(heldAtBox);
    EXPECT_TRUE(released(id));
    EXPECT_EQ(traffic(id), 1u);
    EXPECT_TRUE(log.contains("initDevice Cannot Claim Interface"));

    // Free again: the window works as before.
    bus.setBehaviour(id, UsbBehaviour{});
    w->ui->btn_getCurrentIP->click();
    EXPECT_EQ(status(), kShown);
    EXPECT_EQ(fields(), kAddressTexts);
    EXPECT_EQ(traffic(id), 2u);
}

// A printer that takes the query but never answers: the read fails after
// the link's one-second time-out and the fields keep their contents.
TEST_F(NetworkWindow, SilentPrinter)
{
    const int id = plug(kQZP7494DN);
    open();
    type("1.2.3.4", "255.0.0.0", "1.2.3.1");
    bus.model(id).goSilent();
    w->ui->btn_getCurrentIP->click();
    EXPECT_EQ(status(), kReadFailed);
    // A failed read leaves the fields exactly as typed, not cleared and not partly filled.
    EXPECT_EQ(fields(), (QStringList{"1.2.3.4", "255.0.0.0", "1.2.3.1"}));
    EXPECT_TRUE(released(id));
}

TEST_F(NetworkWindow, TypingClearsTheStatusLine)
{
    plug(kQZP7494DN);
    open();
    // Each edit in turn: a read first restores the shown status, then inserting one character must
    // empty the status line.
    for (QLineEdit *edit : {w->ui->le_ip, w->ui->le_mask, w->ui->le_gateway}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        w->ui->btn_getCurrentIP->click();
        ASSERT_EQ(status(), kShown);
        edit->insert("9");
        EXPECT_TRUE(status().isEmpty());
    }
}

// The window opened on an empty bus is kept. The search button alone finds the later printer,
// selects it and reads it once, without raising any box.
TEST_F(NetworkWindow, SearchFindsAPrinterPluggedInLater)
{
    open();
    ASSERT_EQ(status(), kNoDevice);
    const int id = plug("QZP7490DN");
    boxes.clear();
    w->ui->btn_searchPrinter->click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(w->ui->ccb_printer->currentText(), "QZP7490DN");
    // The PID is the factory's choice for the listed name.
    EXPECT_EQ(w->usb->PID, 0x0165);
    EXPECT_EQ(fields(), kAddressTexts);
    EXPECT_EQ(status(), kShown);
    EXPECT_EQ(traffic(id), 1u);
}

// As the launcher opens it: application-modal, freed when it closes, the
// printer released.
TEST_F(NetworkWindow, FreedWhenClosedWithDeleteOnClose)
{
    // No fixture window here: the window is built bare as the launcher does. The QPointer shows
    // whether Cancel led to its deletion.
    const int id = plug(kQZP7494DN);
    auto *window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QPointer<MainWindow> alive(window);
    window->ui->btn_getCurrentIP->click();
    EXPECT_EQ(window->ui->label_errorMessage->text(), kShown);
    window->ui->btn_cancel->click();
    // Delivers the deferred deletion that WA_DeleteOnClose posts on close, so the window is freed
    // before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty());
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; }));
    // Two queries: one at opening and one from the read button.
    EXPECT_EQ(traffic(id), 2u);
}

}  // namespace
