// The fingerprint window outside its polling loops: opening, the
// administrator check, the tab gate, the name lists, the refresh, the
// checks before a registration, the switch, and the link released on every
// early end.
#include "finger_fixture.h"

#include "ediepwd.h"

#include <QLCDNumber>

namespace setuptest {
namespace {

// The admin line shows this text whenever a flow or the tab gate finds no printer on the bus.
const QString kLinkFailed = u("查找打印机失败，请检查打印机USB连接!");

TEST_F(FingerWindow, OpensLockedWithThePrinterListed)
{
    Finger &w = open();
    EXPECT_EQ(w.windowTitle(), u("指纹管理"));
    EXPECT_EQ(w.ui->comboBox_printer->currentText(), "QZP7494DN");
    EXPECT_EQ(w.ui->informationAdmin->text(), u("请验证管理员身份"));
    // The USB product id taken on opening belongs to the listed printer.
    EXPECT_EQ(w.usb.PID, 0x0159);
    EXPECT_EQ(w.ui->regist->currentIndex(), 0);
    EXPECT_TRUE(w.ui->adminButton->isEnabled());
    // Before the administrator check, all six of these controls stay disabled.
    for (QWidget *locked : {static_cast<QWidget *>(w.ui->addFinger), static_cast<QWidget *>(w.ui->addName),
                            static_cast<QWidget *>(w.ui->editpass), static_cast<QWidget *>(w.ui->open),
                            static_cast<QWidget *>(w.ui->identifySwitch), static_cast<QWidget *>(w.ui->delAllFingers)})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    // Opening the window sends no command to the printer.
    EXPECT_TRUE(printer().commands().empty());
}

TEST_F(FingerWindow, NoPrinterConnected)
{
    bus.unplug(id);
    Finger &w = open();
    EXPECT_EQ(w.ui->comboBox_printer->count(), 0);
    EXPECT_EQ(w.ui->informationAdmin->text(), u("请验证管理员身份"));
    // With no printer listed, the administrator check can't even start, because its button and the
    // password field are disabled.
    EXPECT_FALSE(w.ui->adminButton->isEnabled());
    EXPECT_FALSE(w.ui->pssd->isEnabled());
}

TEST_F(FingerWindow, AdministratorPassword)
{
    Finger &w = open();
    w.ui->pssd->setText("6390");
    w.ui->adminButton->click();
    // A wrong password raises exactly one error box, clears the field and keeps the flows locked.
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, u("错误"));
    EXPECT_EQ(catcher.boxes[0].text, u("密码错误!"));
    EXPECT_FALSE(w.adminVerified);
    EXPECT_TRUE(w.ui->pssd->text().isEmpty());
    EXPECT_FALSE(w.ui->addFinger->isEnabled());

    w.ui->pssd->setText("6391");
    w.ui->adminButton->click();
    // The accepted password raises no box, so the count stays at the one from the first attempt.
    EXPECT_EQ(catcher.boxes.size(), 1u);
    EXPECT_TRUE(w.adminVerified);
    EXPECT_TRUE(w.ui->pssd->text().isEmpty());
    EXPECT_EQ(w.ui->informationAdmin->text(), u("管理员认证成功"));
    // Success enables all twelve of these controls at once.
    for (QWidget *open : {static_cast<QWidget *>(w.ui->addFinger), static_cast<QWidget *>(w.ui->addName),
                          static_cast<QWidget *>(w.ui->delAllFingers), static_cast<QWidget *>(w.ui->delFinger),
                          static_cast<QWidget *>(w.ui->identifySwitch), static_cast<QWidget *>(w.ui->ensureFinger),
                          static_cast<QWidget *>(w.ui->modFinger), static_cast<QWidget *>(w.ui->listName),
                          static_cast<QWidget *>(w.ui->listName_2), static_cast<QWidget *>(w.ui->editpass),
                          static_cast<QWidget *>(w.ui->open), static_cast<QWidget *>(w.ui->close)})
        EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();

    // A wrong password locks the tabs again; the buttons stay enabled.
    w.ui->pssd->setText("x");
    w.ui->adminButton->click();
    EXPECT_FALSE(w.adminVerified);
    EXPECT_TRUE(w.ui->addFinger->isEnabled());
    // The lock acts on the tab change itself: moving to tab 1 snaps back to tab 0.
    w.ui->regist->setCurrentIndex(1);
    EXPECT_EQ(w.ui->regist->currentIndex(), 0);
    // The password is checked on this computer only.
    EXPECT_TRUE(printer().commands().empty());
}

TEST_F(FingerWindow, AdministratorCheckWithoutThePrinter)
{
    Finger &w = open();
    // The printer is unplugged after opening, so it is still listed. Even the accepted password
    // then fails, and the reason goes to the admin line, not to a box.
    bus.unplug(id);
    w.ui->pssd->setText("6391");
    w.ui->adminButton->click();
    EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
    EXPECT_FALSE(w.adminVerified);
    EXPECT_TRUE(catcher.boxes.empty());
}

TEST_F(FingerWindow, TabGate)
{
    // Names are set on the module so that a query would return something, yet none is sent while
    // the window is locked.
    module().setNames({"A", "B"});
    Finger &w = open();
    // Locked: every tab but the first falls back to it, and nothing is sent.
    for (int tab : {1, 2, 3}) {
        w.ui->regist->setCurrentIndex(tab);
        EXPECT_EQ(w.ui->regist->currentIndex(), 0) << tab;
    }
    EXPECT_TRUE(printer().commands().empty());

    // Without a printer the tab stays and the admin line says why.
    bus.unplug(id);
    w.ui->regist->setCurrentIndex(2);
    // With the printer gone, the tab change is not undone even though the window is still locked.
    EXPECT_EQ(w.ui->regist->currentIndex(), 2);
    EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
}

TEST_F(FingerWindow, UnlockedTabsLoadTheList)
{
    module().setNames({"A", "B"});
    Finger &w = openUnlocked();
    w.ui->regist->setCurrentIndex(1);
    // Tab 1 sends only the name query, with no status check first, and fills the list and the
    // counter from the answer.
    EXPECT_EQ(printer().commands(), std::vector<std::string>{"FingerName?"});
    EXPECT_EQ(w.ui->information->text(), u("指纹注册与验证"));
    EXPECT_EQ(w.ui->listName->count(), 2);
    EXPECT_EQ(w.ui->lcdNumber->intValue(), 2);
    // After the query the link is released again.
    EXPECT_TRUE(linkFree());

    // Changing the module's names between tab switches proves that tab 2 asks again instead of
    // reusing tab 1's list.
    module().setNames({"C"});
    w.ui->regist->setCurrentIndex(2);
    EXPECT_EQ(w.ui->information2->text(), u("指纹删除"));
    EXPECT_EQ(w.ui->listName_2->currentText(), "C");
    EXPECT_EQ(w.ui->lcdNumber_2->intValue(), 1);

    w.ui->regist->setCurrentIndex(3);
    EXPECT_EQ(w.ui->regist->currentIndex(), 3);
    // Tab 3 opens without a name query: the count stays at the two from tabs 1 and 2.
    EXPECT_EQ(printer().count("FingerName?"), 2u);
    EXPECT_TRUE(linkFree());
}

TEST_F(FingerWindow, RefreshListFromAnswers)
{
    struct Case {
        const char *answer;
        std::vector<const char *> names;
        int count;
    };
    const Case cases[] = {
        {"6007:A-B;", {"A", "B"}, 2},
        {"6007:;", {""}, 0},                  // no names: one empty entry, count 0
        {"6007:张三-李四-X;", {"张三", "李四", "X"}, 3},
        {"6007:Solo;", {"Solo"}, 1},
    };
    Finger &w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // refreshList parses an answer without the printer. The text between "6007:" and ";" is
        // split on "-", and both lists and both counters get the same result.
        w.refreshList(QByteArray(c.answer));
        ASSERT_EQ(w.ui->listName->count(), static_cast<int>(c.names.size()));
        ASSERT_EQ(w.ui->listName_2->count(), static_cast<int>(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(w.ui->listName->itemText(static_cast<int>(i)), u(c.names[i]));
            EXPECT_EQ(w.ui->listName_2->itemText(static_cast<int>(i)), u(c.names[i]));
        }
        EXPECT_EQ(w.ui->lcdNumber->intValue(), c.count);
        EXPECT_EQ(w.ui->lcdNumber_2->intValue(), c.count);
    }
    // Not a list: both lines say so and the lists stay.
    w.refreshList("6245");
    EXPECT_EQ(w.ui->information->text(), u("刷新失败"));
    EXPECT_EQ(w.ui->information2->text(), u("刷新失败"));
    // The lists keep the single entry left by the last case, "Solo".
    EXPECT_EQ(w.ui->listName->count(), 1);
}

TEST_F(FingerWindow, RefreshRetries)
{
    struct Case {
        const char *label;
        std::vector<std::string> answers;   // "FingerName?", the last kept
        std::size_t asked;
        const char *line;
        int count;
    };
    const Case cases[] = {
        {"at once", {"6007:A;"}, 1, "刷新成功！", 1},
        {"after two failures", {"6245", "", "6007:A-B;"}, 3, "刷新成功！", 2},
        {"never: ten tries", {"0003"}, 10, "刷新失败！", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Finger &w = openUnlocked();
        w.ui->addName->setText("typed");
        // An empty answer in the table is scripted as a single NUL byte, the same form
        // StatusCheckLines uses.
        std::vector<std::string> answers = c.answers;
        for (std::string &a : answers)
            if (a.empty())
                a = std::string(1, '\0');
        // The true argument keeps the last answer for every later query, so the ten-try case gets
        // 0003 each time.
        printer().script("FingerName?", answers, true);
        const std::size_t mark = commandCount();
        w.ui->modFinger->click();
        const auto sent = commandsFrom(mark);
        // Each refresh makes one status check and then asks for names until a list comes back, ten
        // times at most. That gives 1, 3 and 10 queries in the three cases.
        std::vector<std::string> expected{"Status?"};
        expected.insert(expected.end(), c.asked, "FingerName?");
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(w.ui->information->text(), u(c.line));
        EXPECT_EQ(w.ui->lcdNumber->intValue(), c.count);
        // The typed name is cleared only when the refresh succeeds, and no case raises a box.
        EXPECT_EQ(w.ui->addName->text().isEmpty(), c.count > 0);
        EXPECT_TRUE(catcher.boxes.empty());
        EXPECT_TRUE(linkFree());
        // Resetting the window between cases lets openUnlocked build a fresh one.
        window.reset();
    }
}

TEST_F(FingerWindow, RefreshWithABusyPrinter)
{
    Finger &w = openUnlocked();
    // When every status answer is busy, the refresh stops after five status checks and never sends
    // the name query.
    printer().setDefault("Status?", "0003");
    w.ui->modFinger->click();
    EXPECT_EQ(printer().commands(), std::vector<std::string>(5, "Status?"));
    EXPECT_EQ(w.ui->informationAdmin->text(), u("打印机连接失败"));
    EXPECT_EQ(w.ui->information->text(), u("打印机错误"));
    // The refresh raises one box, while the two status lines carry the printer's state.
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].text, u("刷新失败，请重试!"));
    EXPECT_TRUE(linkFree());
}

TEST_F(FingerWindow, StatusCheckLines)
{
    struct Case {
        const char *label;
        std::vector<std::string> answers;
        std::vector<const char *> seen;
        std::size_t asked;
    };
    const Case cases[] = {
        {"warming up, then ready", {"1003", "0001"}, {"打印机正在预热请稍候！", "打印机连接成功！"}, 2},
        {"busy, then ready", {"0003", "0003", "0001"}, {"打印机忙，请稍候……", "打印机连接成功！"}, 3},
        {"empty answer", {std::string(1, '\0'), "0001"}, {"正在连接打印机……", "打印机连接成功！"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Finger &w = openUnlocked();
        // LineRecorder keeps each text the admin line takes, so a message that is shown and then
        // replaced during the click can still be checked.
        LineRecorder recorder(w.ui->informationAdmin);
        printer().script("Status?", c.answers);
        const std::size_t mark = commandCount();
        w.ui->modFinger->click();
        // Each status answer costs one query, and once 0001 comes back the single name query
        // follows.
        EXPECT_EQ(commandsFrom(mark).size(), c.asked + 1);   // and one "FingerName?"
        for (const char *text : c.seen)
            EXPECT_TRUE(recorder.texts.contains(u(text)) || w.ui->informationAdmin->text() == u(text)) << text;
        window.reset();
    }
}

// Names that would break the command stream or the list, and names of a
// wrong length, are refused before anything is sent; the link is free.
TEST_F(FingerWindow, RegistrationRefusesBadNames)
{
    const QString refused = u("请输入正确的名称！");
    // The refused names are empty, contain ";", "?", "=" or "-", or run to 21 characters.
    const char *const names[] = {"", "a;DeleteAllFinger?", "what?", "a=b", "Zhang-San", "a;",
                                 "ABCDEFGHIJKLMNOPQRSTU" /* 21 */};
    module().setNames({"A"});
    Finger &w = openUnlocked();
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const std::size_t mark = commandCount();
        const std::size_t boxes = catcher.boxes.size();
        w.ui->addName->setText(u(name));
        w.ui->addFinger->click();
        // Each refusal happens before any command: nothing is sent, one hint box is added and the
        // link stays free.
        EXPECT_TRUE(commandsFrom(mark).empty());
        ASSERT_EQ(catcher.boxes.size(), boxes + 1);
        EXPECT_EQ(catcher.boxes.back().title, u("提示"));
        EXPECT_EQ(catcher.boxes.back().text, refused);
        EXPECT_TRUE(linkFree());
    }
    // The embedded command never reaches the printer, so the stored names are untouched.
    EXPECT_EQ(module().names(), std::vector<std::string>{"A"});
    EXPECT_EQ(printer().count("DeleteAllFinger?"), 0u);

    // 20 characters, Chinese ones counted as one each, are fine.
    const std::size_t mark = commandCount();
    // Two Chinese characters and eighteen Latin ones make 20, the most that is accepted.
    w.ui->addName->setText(u("张三ABCDEFGHIJKLMNOPQR"));
    w.ui->addFinger->click();
    EXPECT_EQ(printer().count(std::string("RegisterFinger=") + "张三ABCDEFGHIJKLMNOPQR;"), 1u);
    // More than three commands go out, so the registration goes on past its own register command.
    EXPECT_GT(commandsFrom(mark).size(), 3u);
}

// A name that the printer lists with ";" in it is not sent back in a
// deletion, where it would carry another command.
TEST_F(FingerWindow, DeletionRefusesANameThatWouldBreakTheCommand)
{
    module().setNames({"a;DeleteAllFinger?", "B"});
    Finger &w = openUnlocked();
    w.ui->regist->setCurrentIndex(2);
    // The list shows the name just as the printer gave it, ";" included.
    ASSERT_EQ(w.ui->listName_2->currentText(), "a;DeleteAllFinger?");
    const std::size_t mark = commandCount();
    w.ui->delFinger->click();
    EXPECT_TRUE(commandsFrom(mark).empty());
    // The confirmation comes first, with the name in it, and only then is the name refused;
    // nothing is sent.
    EXPECT_EQ(catcher.texts(), (QStringList{u("您是否要删除a;DeleteAllFinger?的指纹？"), u("请输入正确的名称！")}));
    EXPECT_EQ(module().names().size(), 2u);
    EXPECT_TRUE(linkFree());
}

TEST_F(FingerWindow, RegistrationOfAListedName)
{
    module().setNames({"A", "Bob"});
    Finger &w = openUnlocked();
    w.ui->addName->setText("Bob");
    w.ui->addFinger->click();
    // A duplicate is found from a fresh name query after the status check, before any register
    // command goes out.
    EXPECT_EQ(printer().commands(), (std::vector<std::string>{"Status?", "FingerName?"}));
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].text, u("名称Bob已存在！"));
    // The typed name is cleared, and the info line goes back to its registration prompt.
    EXPECT_TRUE(w.ui->addName->text().isEmpty());
    EXPECT_EQ(w.ui->information->text(), u("注册请输入姓名"));
    EXPECT_TRUE(linkFree());
}

// Every flow's early ends release the link.
TEST_F(FingerWindow, EarlyEndsReleaseTheLink)
{
    module().setNames({"A"});
    Finger &w = openUnlocked();
    w.ui->regist->setCurrentIndex(2);

    // Questions cancelled: nothing sent.
    for (QPushButton *button : {w.ui->delFinger, w.ui->delAllFingers}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const std::size_t mark = commandCount();
        // catcher.answers is set before each click, so the confirmation box returns Cancel.
        catcher.answers = {QMessageBox::Cancel};
        button->click();
        EXPECT_TRUE(commandsFrom(mark).empty());
        EXPECT_EQ(catcher.boxes.back().title, u("删除指纹确认"));
        // Both the window's own flag and the bus show the link released after the cancel.
        EXPECT_FALSE(w.linkOpen);
        EXPECT_TRUE(linkFree());
    }
    // The first two boxes are the two confirmations, one naming the chosen entry and one for all
    // entries.
    EXPECT_EQ(catcher.boxes[0].text, u("您是否要删除A的指纹？"));
    EXPECT_EQ(catcher.boxes[1].text, u("您是否要删除全部的指纹？"));
    EXPECT_EQ(module().names(), std::vector<std::string>{"A"});

    // A busy printer: five status cycles, the flow's message, no command.
    printer().setDefault("Status?", "0003");
    struct Busy {
        QPushButton *button;
        const char *box;    // nullptr: the status line only
    };
    const Busy busy[] = {
        {w.ui->addFinger, nullptr},
        {w.ui->ensureFinger, "打印机忙，请稍候重试"},
        {w.ui->delFinger, "打印机忙，请稍候重试"},
        {w.ui->delAllFingers, "打印机忙，请稍候重试！"},
        {w.ui->modFinger, "刷新失败，请重试!"},
        {w.ui->identifySwitch, "打印机忙，请稍候……"},
    };
    // A valid name lets the registration pass its name check and reach the busy status check.
    w.ui->addName->setText("New");
    for (const Busy &b : busy) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        const std::size_t mark = commandCount();
        const std::size_t boxes = catcher.boxes.size();
        b.button->click();
        const auto sent = commandsFrom(mark);
        // Each flow tries the status five times and, when every answer is busy, sends nothing
        // else.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "Status?"), 5);
        for (const std::string &c : sent)
            EXPECT_TRUE(c == "Status?") << c;
        EXPECT_EQ(w.ui->informationAdmin->text(), u("打印机连接失败"));
        if (b.box)
            EXPECT_TRUE(catcher.texts().mid(static_cast<int>(boxes)).contains(u(b.box)));
        else
            EXPECT_EQ(w.ui->information->text(), u("打印机链接忙，请重试"));
        EXPECT_FALSE(w.linkOpen);
        EXPECT_TRUE(linkFree());
    }
}

// With the printer gone every flow says so in the admin line and sends nothing.
TEST_F(FingerWindow, FlowsWithoutThePrinter)
{
    Finger &w = openUnlocked();
    bus.unplug(id);
    for (QAbstractButton *button :
         {static_cast<QAbstractButton *>(w.ui->addFinger), static_cast<QAbstractButton *>(w.ui->ensureFinger),
          static_cast<QAbstractButton *>(w.ui->delFinger), static_cast<QAbstractButton *>(w.ui->delAllFingers),
          static_cast<QAbstractButton *>(w.ui->modFinger), static_cast<QAbstractButton *>(w.ui->identifySwitch),
          static_cast<QAbstractButton *>(w.ui->open)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The admin line is cleared before each click, so the check below proves that this click
        // wrote it.
        w.ui->informationAdmin->clear();
        button->click();
        EXPECT_EQ(w.ui->informationAdmin->text(), kLinkFailed);
        EXPECT_FALSE(w.linkOpen);
    }
    // No flow raises a box or sends a command while the printer is gone.
    EXPECT_TRUE(catcher.boxes.empty());
    EXPECT_TRUE(printer().commands().empty());
}

TEST_F(FingerWindow, FingerprintSwitch)
{
    Finger &w = openUnlocked();
    w.ui->regist->setCurrentIndex(3);

    // Neither chosen.
    w.ui->identifySwitch->click();
    // With neither radio button checked, the switch only asks for a choice and leaves the module's
    // switch unset.
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].text, u("请选择操作!"));
    EXPECT_FALSE(module().functionOn().has_value());

    // On: the radio buttons swap, the command goes without an answer read.
    w.ui->open->click();
    EXPECT_TRUE(w.ui->open->isChecked());
    EXPECT_FALSE(w.ui->open->isEnabled());
    EXPECT_TRUE(w.ui->close->isEnabled());
    EXPECT_TRUE(w.ui->identifySwitch->isEnabled());
    // Choosing a radio button sends nothing; only the switch button talks to the printer.
    EXPECT_TRUE(linkFree());
    std::size_t mark = commandCount();
    w.ui->identifySwitch->click();
    // The switch makes one status check, then sends its command without reading an answer.
    EXPECT_EQ(commandsFrom(mark), (std::vector<std::string>{"Status?", "StartFinger=On;"}));
    EXPECT_EQ(module().functionOn(), std::optional<bool>(true));
    EXPECT_EQ(catcher.boxes.back().title, u("提示"));
    EXPECT_EQ(catcher.boxes.back().text, u("打印机指纹识别功能已打开!"));
    // After a switch the button is disabled, and choosing the other radio button makes it usable
    // again.
    EXPECT_FALSE(w.ui->identifySwitch->isEnabled());
    EXPECT_TRUE(linkFree());

    // Off.
    w.ui->close->click();
    EXPECT_FALSE(w.ui->close->isEnabled());
    EXPECT_TRUE(w.ui->open->isEnabled());
    mark = commandCount();
    w.ui->identifySwitch->click();
    EXPECT_EQ(commandsFrom(mark), (std::vector<std::string>{"Status?", "StartFinger=Off;"}));
    EXPECT_EQ(module().functionOn(), std::optional<bool>(false));
    EXPECT_EQ(catcher.boxes.back().text, u("打印机指纹识别功能已关闭!"));
    EXPECT_TRUE(linkFree());
    // No answer was read: nothing is left waiting on the printer's side.
    EXPECT_FALSE(printer().hasOutput());
}

TEST_F(FingerWindow, SwitchCommandRefusedByTheLink)
{
    Finger &w = openUnlocked();
    w.ui->open->click();
    printersim::usb::UsbBehaviour shortWrites;
    shortWrites.acceptLimit = 10;   // "StartFinger=On;" is longer
    // Writes longer than ten bytes are cut short. "Status?" at seven bytes still gets through, but
    // the 15-byte switch command fails.
    bus.setBehaviour(id, shortWrites);
    w.ui->identifySwitch->click();
    ASSERT_FALSE(catcher.boxes.empty());
    EXPECT_EQ(catcher.boxes.back().title, u("错误"));
    EXPECT_EQ(catcher.boxes.back().text, u("打印机被占用请稍候再试!"));
    EXPECT_TRUE(linkFree());
}

TEST_F(FingerWindow, PasswordWindowAndClosing)
{
    Finger &w = openUnlocked();
    w.ui->editpass->click();
    EXPECT_TRUE(w.pwd->isVisible());
    // The password window is created as a child of this window.
    EXPECT_EQ(w.pwd->parent(), &w);
    w.ui->exit->click();
    // Exit hides the window and leaves the link released.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.linkOpen);
    EXPECT_TRUE(linkFree());
}

}  // namespace
}  // namespace setuptest
