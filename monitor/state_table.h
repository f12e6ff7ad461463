// Code tables of the status models: a printer's answer code (or a turn-over
// code of the filter) to a severity level, a state code and a message.
#pragma once

#include <QString>

#include <initializer_list>

// One row: the codes it covers, the level ("1" notice, "2" warning, "3"
// error), the state code shown to the window (kOwnCode: the code itself)
// and the message.
struct StateRow {
    std::initializer_list<int> codes;
    int level;
    int stateCode;
    const char *message;   // UTF-8
};

constexpr int kOwnCode = -1;

struct StateTable {
    const StateRow *rows;
    int count;

    // The row that covers `code`, or nullptr.
    const StateRow *find(int code) const;
};

// Tables of the two families.
const StateTable &qzp749StateTable();
const StateTable &qzp847StateTable();

// The fields that a row gives a model.
struct DecodedState {
    QString level;
    QString code;
    QString message;
};
DecodedState decodedState(const StateRow &row, int code);
