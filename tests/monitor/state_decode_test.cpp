// State codes to level, state code and message, for both families; the
// rule that only a new code changes the state; the QZP847 ready delay.
#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    int code;
    const char *level;
    const char *stateCode;
    const char *message;
};

const DecodeCase k749Cases[] = {
    {1, "1", "1", "打印机准备就绪，等待打印任务"},
    {20, "1", "1", "打印机准备就绪，等待打印任务"},
    {2, "1", "2", "打印机已锁定"},
    {1005, "1", "1001", "打印正在进行……"},
    {8, "3", "8", "请检查所有电缆连接\n并确定打印机已经打开"},
    {1012, "2", "1012", "请安装新硒鼓"},
    {2008, "3", "3026", "纸张尺寸不正确"},
    {2010, "3", "3069", "纸张尺寸不正确"},
    {3068, "3", "3066", "打印中断\n关闭打印机等待几分钟再开启"},
    {3004, "3", "3004", "打印机顶盖打开"},
    {3019, "3", "3020", "纸盒取纸失败"},
    {3038, "2", "3038", "内存不足\n请稍后……"},
    {3063, "3", "3064", "严重错误\n关闭打印机等待几分钟再开启"},
    {3070, "3", "3070", "请打开打印机顶盖！\n并移除被卡纸张"},
    {3079, "3", "3079", "请检查纸盒中的纸！\n然后打开并关闭顶盖"},
    {3078, "3", "3078", "请检查纸盒中的纸！\n然后打开并关闭顶盖"},
    {3171, "3", "3171", "红色LSU错误002！\n关闭打印机等待几分钟再开启"},
    {4444, "1", "4444", "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！"},
    {4477, "1", "4477", "长边翻转：请将打印机出纸托盘中的纸\n【按长边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！"},
    {6002, "2", "6002", "请录入指纹"},
    {6096, "3", "6096", "选中的指纹不存在"},
    {6245, "3", "6245", "指纹模块通信错误"},
    {7777, "1", "7777", "正在打印第二面，请稍后……"},
};

const DecodeCase k847Cases[] = {
    {0, "1", "1", "打印机准备就绪，等待打印任务"},
    {2, "1", "2", "正在打印"},
    {5, "3", "8", "请检查所有电缆连接\n并确定打印机已经打开"},
    {9, "1", "9", "错误清除！"},
    {1001, "1", "1003", "打印机正在预热，请稍后……"},
    {1005, "1", "1005", "正在取消作业……"},
    {2006, "3", "2006", "墨粉不足！请更换黑色硒鼓"},
    {2014, "2", "2014", "纸盒2未到位\n请放好纸盒"},
    {3004, "3", "3004", "前盖打开！\n请合上前盖！"},
    {3030, "2", "3030", "墨粉量少！\n黑色墨粉少！"},
    {3065, "3", "3068", "打印中断\n关闭打印机等待几分钟再开启"},
    {3074, "2", "3074", "过热！\n请等待散热"},
    {3084, "3", "3084", "纸盒2搓纸失败！\n请检查纸！"},
    {3174, "3", "3174", "黑色LSU错误001！\n关闭打印机等待几分钟再开启"},
    {4002, "3", "4002", "激光单元错误！\n请重启打印机"},
    {6179, "1", "6179", "删除所有指纹成功"},
};

template <typename Model>
void expectTable(const DecodeCase *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const DecodeCase &c = cases[i];
        SCOPED_TRACE(c.code);
        Model m;
        m.processStateInfo(QString("%1,00").arg(c.code, 4, 10, QChar('0')));
        EXPECT_EQ(m.stateLevel, c.level);
        EXPECT_EQ(m.stateCode, c.stateCode);
        EXPECT_EQ(m.stateMessage, QString::fromUtf8(c.message));
    }
}

TEST(StateDecoding, QZP749Table)
{
    expectTable<PrinterQZP7494DN>(k749Cases, std::size(k749Cases));
}

TEST(StateDecoding, QZP847Table)
{
    expectTable<PrinterQZP8474DN>(k847Cases, std::size(k847Cases));
}

TEST(StateDecoding, CodesWithoutARowLeaveTheState)
{
    struct Case { Printer *m; int code; };
    PrinterQZP7494DN a;
    PrinterQZP8474DN b;
    // 0 is no QZP749 code; the turn-over codes are none of the QZP847's.
    const Case cases[] = {{&a, 0}, {&a, 9999}, {&b, 4444}, {&b, 7777}, {&b, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        c.m->stateLevel = "x";
        c.m->stateMessage = "kept";
        c.m->stateCode = "y";
        c.m->processStateInfo(QString("%1,01").arg(c.code));
        EXPECT_EQ(c.m->stateLevel, "x");
        EXPECT_EQ(c.m->stateMessage, "kept");
        EXPECT_EQ(c.m->stateCode, "y");
    }
}

TEST(StateDecoding, AnswersThatCarryNoCode)
{
    // The code is the first of at least two comma-separated fields.
    const char *answers[] = {"3004", "", "3004\n", "garbage"};
    for (const char *a : answers) {
        SCOPED_TRACE(a);
        PrinterQZP7494DN m;
        m.stateMessage = "before";
        m.processStateInfo(a);
        EXPECT_EQ(m.stateMessage, "before");
    }
    // A first field that is no number reads as code 0: ready on a QZP847.
    PrinterQZP8474DN m;
    m.processStateInfo("abc,1");
    EXPECT_EQ(m.stateCode, "1");
}

TEST(StateDecoding, OnlyANewCodeChangesTheState)
{
    PrinterQZP7494DN m;
    m.processStateInfo("3070,00");
    ASSERT_EQ(m.stateCode, "3070");
    // Someone else wrote into the fields: the same answer again is no news.
    m.stateLevel = "1";
    m.stateMessage = "other";
    m.processStateInfo("3070,00");
    EXPECT_EQ(m.stateMessage, "other");
    // Another code is.
    m.processStateInfo("0001,00");
    EXPECT_EQ(m.stateCode, "1");
    m.processStateInfo("3070,00");
    EXPECT_EQ(m.stateCode, "3070");
    EXPECT_EQ(m.stateLevel, "3");
}

TEST(StateDecoding, AStateOfTheWindowMakesTheNextAnswerNews)
{
    // A lasting jam: after the window's own "waiting" state the same code
    // shows again at level 3.
    PrinterQZP7494DN a;
    PrinterQZP8474DN b;
    for (Printer *m : {static_cast<Printer *>(&a), static_cast<Printer *>(&b)}) {
        m->processStateInfo("3070,00");
        for (const char *own : {"等待打印机状态", "设备连接断开"}) {
            m->setOwnState("1", QString::fromUtf8(own));
            EXPECT_EQ(m->stateCode, "");
            m->processStateInfo("3070,00");
            EXPECT_EQ(m->stateLevel, "3");
            EXPECT_EQ(m->stateCode, "3070");
        }
    }
}

TEST(StateDecoding, QZP847ReadyDelay)
{
    struct Case { std::vector<int> codes; const char *message; int delay; };
    const Case cases[] = {
        // After "printing" the ready report is held back; each ready report
        // counts, a repeated one too.
        {{2, 20, 20}, "正在打印", 3},
        {{2, 20}, "正在打印", 2},
        // Code 3 resets the delay: ready shows at once.
        {{2, 3, 20}, "打印机准备就绪，等待打印任务", 0},
        // Without a printing report ready shows at once.
        {{20}, "打印机准备就绪，等待打印任务", 0},
        // Alternating codes count the delay up, one per new 20.
        {{2, 20, 1, 20}, "打印机准备就绪，等待打印任务", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.codes));
        PrinterQZP8474DN m;
        for (int code : c.codes)
            m.decodeStateCode(code);
        EXPECT_EQ(m.stateMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(m.readyDelay(), c.delay);
    }
    // At the end of the delay the ready report shows.
    PrinterQZP8474DN m;
    m.decodeStateCode(2);
    for (int i = 0; i < 40 && m.readyDelay() != PrinterQZP8474DN::kReadyDelayEnd; ++i) {
        m.decodeStateCode(20);
        m.decodeStateCode(6244);   // another code in between makes the next 20 news
    }
    ASSERT_EQ(m.readyDelay(), PrinterQZP8474DN::kReadyDelayEnd);
    m.decodeStateCode(20);
    EXPECT_EQ(m.stateMessage, QString::fromUtf8("打印机准备就绪，等待打印任务"));
}

// A printer that has finished answers "ready" and nothing else: the
// repeated answers run the delay out, and the ready message then stays
// (later repeats are no news).
TEST(StateDecoding, QZP847RepeatedReadyAnswersEndTheDelay)
{
    struct Case { int readyAnswers; const char *message; };
    const Case cases[] = {
        {2, "正在打印"},
        {28, "正在打印"},
        {29, "正在打印"},
        {30, "打印机准备就绪，等待打印任务"},
        {31, "打印机准备就绪，等待打印任务"},
        {100, "打印机准备就绪，等待打印任务"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readyAnswers);
        PrinterQZP8474DN m;
        m.processStateInfo("0002,00");
        ASSERT_EQ(m.stateMessage, QString::fromUtf8("正在打印"));
        for (int i = 0; i < c.readyAnswers; ++i)
            m.processStateInfo("0020,00");
        EXPECT_EQ(m.stateMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(m.stateLevel, "1");
    }
    // Once shown, the ready message is like any other state: the same
    // answer again changes nothing; a new job starts the delay again.
    PrinterQZP8474DN m;
    m.processStateInfo("0002,00");
    for (int i = 0; i < 30; ++i)
        m.processStateInfo("0020,00");
    ASSERT_EQ(m.stateCode, "1");
    m.stateMessage = "other";
    m.processStateInfo("0020,00");
    EXPECT_EQ(m.stateMessage, "other");
    m.processStateInfo("0002,00");
    EXPECT_EQ(m.stateMessage, QString::fromUtf8("正在打印"));
    m.processStateInfo("0020,00");
    EXPECT_EQ(m.stateMessage, QString::fromUtf8("正在打印"));
}

}  // namespace
