#include "printer.h"

#include <QByteArray>

void Printer::setOwnState(const QString &level, const QString &message)
{
    stateLevel = level;
    stateMessage = message;
    // The state is the window's, not a printer code: a turn-over request
    // that was shown before is no longer current either.
    stateCode.clear();
    forgetDecodedCode();
}

QString Printer::answerText(const char *bytes, int size)
{
    if (!bytes || size <= 0)
        return QString();
    return QString::fromLatin1(bytes, static_cast<int>(qstrnlen(bytes, static_cast<uint>(size))));
}
