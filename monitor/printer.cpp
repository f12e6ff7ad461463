#include "printer.h"

void Printer::setOwnState(const QString &level, const QString &message)
{
    stateLevel = level;
    stateMessage = message;
    // The state is the window's, not a printer code: a turn-over request
    // that was shown before is no longer current either.
    stateCode.clear();
    forgetDecodedCode();
}
