// The answer tables of the fingerprint window's polling flows, as data: for
// each answer code of the printer, what the status line and a message box
// show and how the flow goes on.  finger_polling.cpp runs them.
#pragma once

#include <QByteArray>

#include <vector>

namespace fingertables {

enum class Next { End, Continue };
enum class Box { None, Info, Error };   // titled "提示" / "错误", one "确定" button
// What a row does besides its texts.
enum class Effect {
    None,
    RefreshList,     // ask "FingerName?" and show the list
    ClearLists,      // empty both name lists
    NameFromAnswer,  // "%1" in the texts is the name that the answer carries
};

struct Row {
    const char *code;      // beginning of the answer; nullptr: any other answer
    const char *line;      // status line, nullptr: unchanged; "%1" is the name
    Box box;
    const char *boxText;   // "%1" is the name
    bool boxFirst;         // the box before the status line
    Effect effect;
    Next next;
    int waitMs;            // wait of a continuing cycle, on top of the flow's own
    int spend;             // cycles of the budget that a continuing cycle spends
};

struct Table {
    bool examinesPoll;         // rows matched on each poll answer; else on the start answer
    const char *cycleText;     // status line at the start of each cycle, or nullptr
    const char *examineText;   // status line once the poll answer is in, or nullptr
    std::vector<Row> rows;     // tested in order; the last one has code nullptr
};

struct Flow {
    int budget;          // cycles
    int commonWaitMs;    // wait that closes every continuing cycle
    int freeCycleCap;    // cycles that spend nothing allowed in one flow (0: no cap)
    const char *capText; // status line when that cap is reached
};

// The row for an answer: the first whose code begins the answer, else the last.
const Row &match(const Table &table, const QByteArray &answer);

// Registration: started by "RegisterFinger=NAME;".
extern const Flow kRegisterFlow;
extern const Table kRegisterWaiting;    // start answer "6002": poll answers
extern const Table kRegisterRefused;    // any other start answer, each cycle

// Verification: started by "IdentifyFinger?".
extern const Flow kVerifyFlow;
extern const Table kVerifyWaiting;      // start answer "6002"
extern const Table kVerifyRefused;      // any other start answer, once

// Deleting one fingerprint: "DeleteSingleFinger=NAME;".
extern const Flow kDeleteOneFlow;
extern const Table kDeleteOneUnderWay;  // start answer "6180"
extern const Table kDeleteOneRefused;   // any other start answer, each cycle

// Deleting all fingerprints: "DeleteAllFinger?".
extern const Flow kDeleteAllFlow;
extern const Table kDeleteAllUnderWay;  // start answer "6180"
extern const Table kDeleteAllRefused;   // any other start answer, each cycle

}  // namespace fingertables
