// The polling flows of the fingerprint window, one table of cases per flow
// and start answer, a row of the window's answer table each: what the
// printer received, the status line at the end (and on the way), and the
// message boxes.  After every case the USB link is free again.
#include "finger_fixture.h"

#include <QLabel>

#include <functional>

namespace setuptest {
namespace {

// A message box a case expects; both strings are compared as UTF-8 against the caught box.
struct Box {
    const char *title;
    const char *text;
};

// One row of a flow's table: how the module and the printer are prepared, how many Status? polls
// the flow should send, and what the window shows. The optional parts are set by chaining, e.g.
// Case(...).see({...}).asksList().
struct Case {
    Case(const char *label, std::vector<std::string> sensor, std::string start, std::vector<std::string> polls,
         int pollCount, const char *line, std::vector<Box> boxes = {})
        : label(label), sensor(std::move(sensor)), start(std::move(start)), polls(std::move(polls)),
          pollCount(pollCount), line(line), boxes(std::move(boxes))
    {
    }
    Case &see(std::vector<const char *> lines) { seen = std::move(lines); return *this; }
    Case &asksList() { listAsked = true; return *this; }
    Case &nothingStored() { emptyStore = true; return *this; }
    Case &storeOf(std::size_t n) { capacity = n; return *this; }
    Case &fingerOf(const char *name) { owner = name; return *this; }

    const char *label;
    std::vector<std::string> sensor;      // sensor steps; empty: {"ok"}
    std::string start;                    // start answer instead of the printer's own
    std::vector<std::string> polls;       // "Status?" answers after the ready one, the last kept
    int pollCount;                        // "Status?" polls of the flow
    const char *line;                     // status line at the end
    std::vector<Box> boxes;
    std::vector<const char *> seen;       // status lines shown on the way
    bool listAsked = false;               // "FingerName?" after the polls
    bool emptyStore = false;
    // With the two default names, storeOf(2) makes the store full from the start.
    std::size_t capacity = 100;
    const char *owner = nullptr;          // whose finger; "stranger" for none stored
};

// Replays a table of cases, opening a fresh unlocked window for each, so that nothing carries over
// from one case to the next.
class FingerPolling : public FingerWindow {
protected:
    // Runs `press` on an unlocked window for each case and checks it.
    void run(const std::vector<Case> &cases, int tab, QLabel *Ui::Finger::*line,
             const std::vector<std::string> &opening, const std::function<void(Finger &)> &press)
    {
        // Every case resets the module's names, capacity, sensor steps and finger owner, cancels
        // any pending operation and clears the Status? script before the window opens.
        for (const Case &c : cases) {
            SCOPED_TRACE(c.label);
            module().setNames(c.emptyStore ? std::vector<std::string>{} : std::vector<std::string>{"A", "B"});
            module().setCapacity(c.capacity);
            module().setSensor(c.sensor.empty() ? std::vector<std::string>{"ok"} : c.sensor);
            // "stranger" is passed as an empty string, any other name as itself, and no owner as
            // nullopt.
            module().setFingerOwner(c.owner ? std::optional<std::string>(std::string(c.owner) == "stranger" ? "" : c.owner)
                                            : std::nullopt);
            module().cancelOperation();
            printer().script("Status?", {});
            Finger &w = openUnlocked();
            w.ui->regist->setCurrentIndex(tab);
            ASSERT_EQ(w.ui->regist->currentIndex(), tab);
            if (!c.start.empty())
                module().setStartAnswer(c.start);
            // The case's answers follow a leading "0001" and the last answer is kept. For example,
            // polls {"9999"} gives the script {"0001", "9999"}, and every later poll gets "9999".
            if (!c.polls.empty()) {
                std::vector<std::string> answers{"0001"};
                answers.insert(answers.end(), c.polls.begin(), c.polls.end());
                printer().script("Status?", answers, true);
            }
            // Records every text the line takes during the flow, for the see() checks.
            LineRecorder recorder(w.ui->*line);
            // The marks are taken after the window is open, so only the commands and boxes caused
            // by `press` are compared.
            const std::size_t mark = commandCount();
            const std::size_t boxMark = catcher.boxes.size();

            press(w);

            // For example, registration with pollCount 2 and asksList expects: the flow's opening
            // commands, then Status?, Status?, FingerName?.
            std::vector<std::string> expected = opening;
            expected.insert(expected.end(), c.pollCount, "Status?");
            if (c.listAsked)
                expected.push_back("FingerName?");
            EXPECT_EQ(commandsFrom(mark), expected);
            EXPECT_EQ((w.ui->*line)->text(), u(c.line));
            // The deletion's question is not part of the answer tables.
            std::vector<CaughtBox> boxes;
            for (std::size_t i = boxMark; i < catcher.boxes.size(); ++i)
                if (catcher.boxes[i].title != u("删除指纹确认"))
                    boxes.push_back(catcher.boxes[i]);
            // ASSERT rather than EXPECT, because the loop below indexes both vectors up to
            // boxes.size().
            ASSERT_EQ(boxes.size(), c.boxes.size());
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_EQ(boxes[i].title, u(c.boxes[i].title));
                EXPECT_EQ(boxes[i].text, u(c.boxes[i].text));
            }
            // Lines given to see() need only appear at some point during the flow, in any order;
            // the final text is checked separately.
            for (const char *text : c.seen)
                EXPECT_TRUE(recorder.texts.contains(u(text))) << text << " not among " << recorder.texts.join(" | ").toStdString();
            // Both the window's own flag and the emulated usbfs must show the link released;
            // linkFree waits for the usbfs side.
            EXPECT_FALSE(w.linkOpen);
            EXPECT_TRUE(linkFree());
            // Destroyed before the next case, so that case builds its window from scratch.
            window.reset();
        }
    }
};

// Used both in the RegisterFinger= command and in the expected status lines and boxes.
const char kName[] = "李雷";

// Only the sensor steps vary here. In "6244 spends nothing", three 6244 answers and then 6002
// repeated give 15 polls, i.e. 3 + 12. So 6244 polls do not count toward the 12-cycle limit, but
// 60 of them end the flow.
TEST_F(FingerPolling, RegistrationWhileThePrinterWaitsForTheFinger)
{
    const std::vector<Case> cases = {
        Case("6177 success", {"ok"}, "", {}, 1, "李雷 的指纹添加成功！", {{"提示", "李雷 的指纹添加成功！"}}).asksList(),
        Case("6002 then success", {"6002", "ok"}, "", {}, 2, "李雷 的指纹添加成功！", {{"提示", "李雷 的指纹添加成功！"}})
            .see({"请放手指", "请稍候……", "请放手指！"})
            .asksList(),
        Case("6002 for ever: 12 cycles", {"6002"}, "", {}, 12, "请放手指！", {}),
        Case("0001 for ever: 12 cycles", {"0001"}, "", {}, 12, "请稍候……", {}),
        Case("6244 spends nothing", {"6244", "6244", "6244", "6002"}, "", {}, 15, "请放手指！").see({"请离开手指！"}),
        Case("6244 for ever ends after 60", {"6244"}, "", {}, 60, "指纹操作超时！").see({"请离开手指！"}),
        Case("6033 poor image", {"6033"}, "", {}, 1, "图像质量不好，请调整！", {{"提示", "图像质量不好，请重新注册！"}}),
        Case("6025 already registered", {"6025"}, "", {}, 1, "该指纹已存在！", {{"提示", "该指纹已存在!"}}),
        Case("6022 store full", {"6022"}, "", {}, 1, "指纹数量达到上限！", {{"提示", "打印机中指纹数达到上限！"}}),
        Case("6035 time-out", {"6035"}, "", {}, 1, "指纹操作超时！", {}),
        Case("6065 cancelled", {"6065"}, "", {}, 1, "取消指纹操作！", {}),
        Case("6000", {"6000"}, "", {}, 1, "指纹操作成功！", {}),
        Case("6001", {"6001"}, "", {}, 1, "指纹操作失败！", {}),
        Case("6245 module error", {"6245"}, "", {}, 1, "请稍候……", {{"提示", "添加指纹失败！"}}),
        Case("empty answer", {}, "", {std::string(1, '\0')}, 1, "请稍候……", {{"提示", "添加指纹失败！"}}),
    };
    // Opening commands: a Status?, the name list, then the registration command with the name and
    // a trailing semicolon.
    run(cases, 1, &Ui::Finger::information,
        {"Status?", "FingerName?", std::string("RegisterFinger=") + kName + ";"},
        [](Finger &w) {
            w.ui->addName->setText(u(kName));
            w.ui->addFinger->click();
        });
}

// The start answer replaces the module's own, except for "6022 store full", where a store of 2
// makes the module refuse by itself.
TEST_F(FingerPolling, RegistrationRefusedAtTheStart)
{
    const std::vector<Case> cases = {
        Case("6245 module error: 12 cycles", {}, "6245", {}, 12, "指纹模块通讯错误！", {}),
        Case("6000", {}, "6000", {}, 1, "指纹操作成功！", {}),
        Case("6001", {}, "6001", {}, 1, "指纹操作失败！", {}),
        Case("6022 store full", {}, "", {}, 1, "打印机中指纹数达到上限！", {{"提示", "打印机中指纹数达到上限！"}}).storeOf(2),
        Case("anything else", {}, "0003", {}, 1, "添加指纹指令错误，请重试", {}),
    };
    run(cases, 1, &Ui::Finger::information,
        {"Status?", "FingerName?", std::string("RegisterFinger=") + kName + ";"},
        [](Finger &w) {
            w.ui->addName->setText(u(kName));
            w.ui->addFinger->click();
        });
    // After all cases the store still holds only A and B, so no refused start added the name.
    EXPECT_EQ(module().names(), (std::vector<std::string>{"A", "B"}));
}

// Verification takes no name. fingerOf chooses whose finger the module reports; "B" gives B's
// success text.
TEST_F(FingerPolling, Verification)
{
    const std::vector<Case> cases = {
        Case("6176 identified", {"ok"}, "", {}, 1, "B指纹验证成功 !", {{"提示", "B指纹验证成功 !"}}).fingerOf("B"),
        Case("6002 then 6176", {"6002", "ok"}, "", {}, 2, "A指纹验证成功 !", {{"提示", "A指纹验证成功 !"}}).see({"请放手指!"}),
        Case("6002 for ever: 10 cycles", {"6002"}, "", {}, 10, "请放手指!", {}),
        Case("6018 not registered", {"ok"}, "", {}, 1, "该指纹尚未注册", {{"提示", "该指纹尚未注册"}}).fingerOf("stranger"),
        Case("6033 poor image", {"6033"}, "", {}, 1, "指纹识别错误", {{"提示", "图像质量不好"}}),
        Case("6021 nothing stored", {"ok"}, "", {}, 1, "无存储指纹!").nothingStored(),
        Case("6035 time-out", {"6035"}, "", {}, 1, "指纹操作超时!", {}),
        Case("0001 for ever: 10 cycles", {"0001"}, "", {}, 10, "请稍候……", {}),
        Case("6245 module error", {"6245"}, "", {}, 1, "指纹模块通信异常!", {{"提示", "指纹模块通信异常"}}),
        Case("anything else spends a cycle", {}, "", {"9999"}, 10, "请放手指", {}),
        Case("empty answers spend a cycle each", {}, "", {std::string(1, '\0')}, 10, "请放手指", {}),
    };
    run(cases, 1, &Ui::Finger::information, {"Status?", "IdentifyFinger?"},
        [](Finger &w) { w.ui->ensureFinger->click(); });
}

// pollCount 0: a refused verification sends no Status? poll at all, unlike refused registrations.
TEST_F(FingerPolling, VerificationRefusedAtTheStart)
{
    const std::vector<Case> cases = {
        Case("6245", {}, "6245", {}, 0, "指纹模块通讯异常！", {}),
        Case("6000", {}, "6000", {}, 0, "指纹操作成功！", {}),
        Case("6001", {}, "6001", {}, 0, "指纹操作失败！", {}),
        Case("anything else", {}, "6180", {}, 0, "验证指令错误！", {}),
    };
    run(cases, 1, &Ui::Finger::information, {"Status?", "IdentifyFinger?"},
        [](Finger &w) { w.ui->ensureFinger->click(); });
}

TEST_F(FingerPolling, DeletingOne)
{
    const std::vector<Case> cases = {
        Case("6178 deleted", {"ok"}, "", {}, 1, "删除完成！", {{"提示", "删除B成功!!!"}}).asksList(),
        Case("0001 then deleted", {"0001", "ok"}, "", {}, 2, "删除完成！", {{"提示", "删除B成功!!!"}}).see({"请稍候……"}).asksList(),
        Case("6021 store empty", {"6021"}, "", {}, 1, "指纹存储为空！", {}),
        Case("6245 module error", {"6245"}, "", {}, 1, "指纹模块通讯错误！", {}),
        Case("6096 nothing selected", {"6096"}, "", {}, 1, "删除失败，列表为空！", {{"错误", "指纹列表空或者未选中指纹！"}}),
        Case("0001 for ever: 10 cycles", {"0001"}, "", {}, 10, "请稍候……", {}),
        Case("6000", {"6000"}, "", {}, 1, "指纹操作成功！", {}),
        Case("6001", {"6001"}, "", {}, 1, "指纹操作失败！", {}),
        Case("anything else: next cycle", {}, "", {"9999"}, 10, "请稍候……", {}),
    };
    run(cases, 2, &Ui::Finger::information2, {"Status?", "DeleteSingleFinger=B;"}, [](Finger &w) {
        // Index 1 of listName_2 is B among the default names, hence DeleteSingleFinger=B;.
        w.ui->listName_2->setCurrentIndex(1);
        w.ui->delFinger->click();
    });
}

// Here every refused start still polls 10 times.
TEST_F(FingerPolling, DeletingOneRefusedAtTheStart)
{
    const std::vector<Case> cases = {
        Case("6245", {}, "6245", {}, 10, "指纹模块通讯错误！", {}),
        Case("6000", {}, "6000", {}, 10, "指纹操作成功！", {}),
        Case("6001", {}, "6001", {}, 10, "指纹操作失败！", {}),
        Case("anything else", {}, "6002", {}, 10, "删除失败，请重试！", {}),
    };
    run(cases, 2, &Ui::Finger::information2, {"Status?", "DeleteSingleFinger=B;"}, [](Finger &w) {
        w.ui->listName_2->setCurrentIndex(1);
        w.ui->delFinger->click();
    });
    // No refused deletion removed B.
    EXPECT_EQ(module().names(), (std::vector<std::string>{"A", "B"}));
}

// In "0001 spends two", per its label, each 0001 uses up two of the 10 cycles, so the flow ends
// after 5 polls.
TEST_F(FingerPolling, DeletingAll)
{
    const std::vector<Case> cases = {
        Case("6179 all deleted", {"ok"}, "", {}, 1, "全部删除完成！", {{"提示", "删除成功"}}),
        Case("6245 module error", {"6245"}, "", {}, 1, "指纹模块通讯错误！", {}),
        Case("6021 store empty", {"6021"}, "", {}, 1, "无存储指纹！", {}),
        Case("0001 spends two: 5 cycles", {"0001"}, "", {}, 5, "请稍候……", {}),
        Case("6000", {"6000"}, "", {}, 1, "指纹操作成功！", {}),
        Case("6001", {"6001"}, "", {}, 1, "指纹操作失败！", {}),
        Case("anything else: next cycle", {}, "", {"9999"}, 10, "请稍候……", {}),
    };
    run(cases, 2, &Ui::Finger::information2, {"Status?", "DeleteAllFinger?"},
        [](Finger &w) { w.ui->delAllFingers->click(); });
}

TEST_F(FingerPolling, DeletingAllRefusedAtTheStart)
{
    // The same retry box is expected once per cycle, ten in all.
    const Box retry{"提示", "删除失败请重试！"};
    const std::vector<Case> cases = {
        Case("6245", {}, "6245", {}, 1, "指纹模块通讯错误！", {}),
        Case("6021 nothing stored", {}, "", {}, 1, "无存储指纹！").nothingStored(),
        Case("6000: next cycle", {}, "6000", {}, 10, "指纹操作成功！", {}),
        Case("6001: next cycle", {}, "6001", {}, 10, "指纹操作失败！", {}),
        Case("anything else: a box each cycle", {}, "6002", {}, 10, "指纹删除", std::vector<Box>(10, retry)),
    };
    run(cases, 2, &Ui::Finger::information2, {"Status?", "DeleteAllFinger?"},
        [](Finger &w) { w.ui->delAllFingers->click(); });
}

// One window with no reset in between. The three successful flows are chained, and each step
// checks the module's store, both name lists and both counters.
TEST_F(FingerPolling, SuccessChangesTheStoreAndTheLists)
{
    module().setNames({"A", "B"});
    Finger &w = openUnlocked();
    w.ui->regist->setCurrentIndex(1);
    w.ui->addName->setText(u(kName));
    w.ui->addFinger->click();
    // A registration appends the new name at the end.
    EXPECT_EQ(module().names(), (std::vector<std::string>{"A", "B", kName}));
    EXPECT_EQ(w.ui->listName->count(), 3);
    EXPECT_EQ(w.ui->listName_2->itemText(2), u(kName));
    EXPECT_EQ(w.ui->lcdNumber->intValue(), 3);

    w.ui->regist->setCurrentIndex(2);
    // Index 0 is A, so deleting it leaves B and the new name.
    w.ui->listName_2->setCurrentIndex(0);
    w.ui->delFinger->click();
    EXPECT_EQ(module().names(), (std::vector<std::string>{"B", kName}));
    EXPECT_EQ(w.ui->lcdNumber_2->intValue(), 2);

    // Still on the delete tab; deleting all empties the store and both lists.
    w.ui->delAllFingers->click();
    EXPECT_TRUE(module().names().empty());
    EXPECT_EQ(w.ui->listName->count(), 0);
    EXPECT_EQ(w.ui->listName_2->count(), 0);
}

}  // namespace
}  // namespace setuptest
