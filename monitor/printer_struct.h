// One CUPS destination as the monitor sees it: a plain fixed-size record,
// copied by value into the window's list.
#pragma once

#include <cstddef>

struct Printer_struct {
    static constexpr std::size_t kFieldSize = 256;   // 255 characters and the NUL

    char name[kFieldSize];
    char makeAndModel[kFieldSize];
    char deviceUri[kFieldSize];
    char reserved[kFieldSize];   // kept for the record's layout; never filled
    bool isDefault;
};

// Copies `text` into a record field of `size` bytes.  A text that does not
// fit is cut at the last whole UTF-8 character that does, so the field never
// ends in the middle of a character, and the cut is logged with `what` (the
// field's name).  Returns true when the text had to be cut.
bool copyRecordField(char *field, std::size_t size, const char *text, const char *what);
