/*
 * Looks up answer codes in a state table, where the first row covering a code wins, and turns that
 * row into the string fields a status model takes.
 */
#include "state_table.h"

const StateRow *StateTable::find(int code) const
{
    for (int i = 0; i < count; ++i)
        for (int c : rows[i].codes)
            if (c == code)
                return &rows[i];
    return nullptr;
}

DecodedState decodedState(const StateRow &row, int code)
{
    // A kOwnCode row shows the looked-up code itself.
    const int shown = row.stateCode == kOwnCode ? code : row.stateCode;
    return {QString::number(row.level), QString::number(shown), QString::fromUtf8(row.message)};
}
