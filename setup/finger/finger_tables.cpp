/*
 * Holds the answer tables of the fingerprint flows and the lookup that picks a row from them.
 * match() returns the first row whose code begins the answer, so the rows are tested in order and
 * the catch-all row with a nullptr code goes last. Each Flow sets a cycle budget, a wait added to
 * every continuing cycle, and a cap on cycles that spend nothing. runPolling spends that budget
 * one row at a time. The "Waiting"/"UnderWay" tables match each poll answer, while the "Refused"
 * tables match the start answer on every cycle.
 */
#include "finger_tables.h"

namespace fingertables {

namespace {
// These short aliases keep each row on one line so its fields line up under the column header.
constexpr Box N = Box::None;
constexpr Box I = Box::Info;
constexpr Box E = Box::Error;
constexpr Next END = Next::End;
constexpr Next GO = Next::Continue;
constexpr Effect NONE = Effect::None;
}  // namespace

// A nullptr code matches any answer, and a prefix test means "6002xyz" picks the "6002" row.
const Row &match(const Table &table, const QByteArray &answer)
{
    for (const Row &row : table.rows)
        if (!row.code || answer.startsWith(row.code))
            return row;
    // This line is reached only when no row matched, which cannot happen while the last row's code
    // is nullptr. Table.rows must not be empty.
    return table.rows.back();
}

// A sensor that keeps answering "6244" (finger still on it) spends nothing,
// so such cycles are capped: after 60 of them the registration ends as
// timed out instead of holding the window for ever.
const Flow kRegisterFlow = {12, 1000, 60, "指纹操作超时！"};

//                    code    status line                      box  box text                  box first  effect  next  wait  spend
const Table kRegisterWaiting = {true, "请放手指", "请稍候……", {
    {"6002", "请放手指！",                 N, nullptr,                      false, NONE, GO,  1000, 1},
    {"6177", "%1 的指纹添加成功！",         I, "%1 的指纹添加成功！",         true,  Effect::RefreshList, END, 0, 0},
    {"6033", "图像质量不好，请调整！",       I, "图像质量不好，请重新注册！",   false, NONE, END, 0, 0},
    {"0001", "请稍候……",                   N, nullptr,                      false, NONE, GO,  1000, 1},
    {"6025", "该指纹已存在！",               I, "该指纹已存在!",              true,  NONE, END, 0, 0},
    {"6022", "指纹数量达到上限！",           I, "打印机中指纹数达到上限！",     true,  NONE, END, 0, 0},
    {"6244", "请离开手指！",                N, nullptr,                      false, NONE, GO,  1000, 0},
    {"6035", "指纹操作超时！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6065", "取消指纹操作！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, END, 0, 0},
    {nullptr, nullptr,                     I, "添加指纹失败！",              true,  NONE, END, 0, 0},
}};

// Only "6245" continues: it spends 1 with a wait of 0 + 1000 ms. Because the start answer is
// matched again each cycle, its line is shown for all 12 cycles before the budget runs out.
const Table kRegisterRefused = {false, "请放手指", nullptr, {
    {"6245", "指纹模块通讯错误！",           N, nullptr,                      false, NONE, GO,  0, 1},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6022", "打印机中指纹数达到上限！",      I, "打印机中指纹数达到上限！",     false, NONE, END, 0, 0},
    {nullptr, "添加指纹指令错误，请重试",      N, nullptr,                      false, NONE, END, 0, 0},
}};

// Verification has no common wait and no cap, so every continuing row must spend at least 1 or set
// its own wait.
const Flow kVerifyFlow = {10, 0, 0, nullptr};

// The catch-all row continues with spend 1 and no wait, so an unknown answer is polled again at
// once and uses up the 10 cycles quickly. A "6176" answer carries the name shown in its texts.
const Table kVerifyWaiting = {true, nullptr, nullptr, {
    {"6176", "%1指纹验证成功 !",            I, "%1指纹验证成功 !",           true,  Effect::NameFromAnswer, END, 0, 0},
    {"6002", "请放手指!",                  N, nullptr,                      false, NONE, GO,  2000, 1},
    {"6018", "该指纹尚未注册",              I, "该指纹尚未注册",              true,  NONE, END, 0, 0},
    {"6033", "指纹识别错误",                I, "图像质量不好",               true,  NONE, END, 0, 0},
    {"6021", "无存储指纹!",                 N, nullptr,                      false, NONE, END, 0, 0},
    {"6035", "指纹操作超时!",               N, nullptr,                      false, NONE, END, 0, 0},
    {"0001", "请稍候……",                   N, nullptr,                      false, NONE, GO,  1000, 1},
    {"6245", "指纹模块通信异常!",            I, "指纹模块通信异常",            true,  NONE, END, 0, 0},
    {nullptr, nullptr,                     N, nullptr,                      false, NONE, GO,  0, 1},
}};

// Applied once to the start answer; "6245" waits its second before the end.
const Table kVerifyRefused = {false, nullptr, nullptr, {
    {"6245", "指纹模块通讯异常！",           N, nullptr,                      false, NONE, END, 1000, 0},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, END, 0, 0},
    {nullptr, "验证指令错误！",              N, nullptr,                      false, NONE, END, 0, 0},
}};

// Deleting one fingerprint waits 1000 ms at the end of every continuing cycle, and has no cap
// because every continuing row spends.
const Flow kDeleteOneFlow = {10, 1000, 0, nullptr};

// The "%1" in the "6178" box is the name passed to runPolling. After the box, RefreshList asks the
// printer for the current names.
const Table kDeleteOneUnderWay = {true, "请稍候……", nullptr, {
    {"6178", "删除完成！",                  I, "删除%1成功!!!",              true,  Effect::RefreshList, END, 0, 0},
    {"6021", "指纹存储为空！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6245", "指纹模块通讯错误！",           N, nullptr,                      false, NONE, END, 0, 0},
    {"6096", "删除失败，列表为空！",          E, "指纹列表空或者未选中指纹！",   true,  NONE, END, 0, 0},
    {"0001", "请稍候……",                   N, nullptr,                      false, NONE, GO,  0, 1},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, END, 0, 0},
    {nullptr, nullptr,                     N, nullptr,                      false, NONE, GO,  0, 1},
}};

// Every row continues and spends 1, so a refused start repeats its line for all 10 cycles, about
// 10 s with the common wait, and the flow ends only when the budget is gone.
const Table kDeleteOneRefused = {false, nullptr, nullptr, {
    {"6245", "指纹模块通讯错误！",           N, nullptr,                      false, NONE, GO,  0, 1},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, GO,  0, 1},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, GO,  0, 1},
    {nullptr, "删除失败，请重试！",           N, nullptr,                      false, NONE, GO,  0, 1},
}};

// This has the same budget and wait as deleting one, but the rows below spend differently.
const Flow kDeleteAllFlow = {10, 1000, 0, nullptr};

// "0001" spends 2 and waits 1000 + 1000 ms, so at most 5 busy answers are polled before the flow
// ends.
const Table kDeleteAllUnderWay = {true, "请稍候……", nullptr, {
    {"6179", "全部删除完成！",               I, "删除成功",                   true,  Effect::ClearLists, END, 0, 0},
    {"6245", "指纹模块通讯错误！",           N, nullptr,                      false, NONE, END, 0, 0},
    {"6021", "无存储指纹！",                N, nullptr,                      false, NONE, END, 0, 0},
    {"0001", "请稍候……",                   N, nullptr,                      false, NONE, GO,  1000, 2},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, END, 0, 0},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, END, 0, 0},
    {nullptr, nullptr,                     N, nullptr,                      false, NONE, GO,  0, 1},
}};

// "6245" and "6021" end at once. Any other start answer repeats for 10 cycles, and the catch-all
// row shows its box again on each of them.
const Table kDeleteAllRefused = {false, nullptr, nullptr, {
    {"6245", "指纹模块通讯错误！",           N, nullptr,                      false, NONE, END, 0, 0},
    {"6021", "无存储指纹！",                N, nullptr,                      false, NONE, END, 0, 0},
    {"6000", "指纹操作成功！",               N, nullptr,                      false, NONE, GO,  0, 1},
    {"6001", "指纹操作失败！",               N, nullptr,                      false, NONE, GO,  0, 1},
    {nullptr, nullptr,                     I, "删除失败请重试！",            true,  NONE, GO,  0, 1},
}};

}  // namespace fingertables
