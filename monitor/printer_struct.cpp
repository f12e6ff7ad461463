#include "printer_struct.h"

#include <QDebug>

#include <cstring>

bool copyRecordField(char *field, std::size_t size, const char *text, const char *what)
{
    if (size == 0)
        return false;
    if (!text)
        text = "";
    std::size_t length = std::strlen(text);
    bool cut = false;
    if (length > size - 1) {
        cut = true;
        length = size - 1;
        // Back off over continuation bytes (10xxxxxx) to the start of the
        // character that no longer fits, so that it is dropped whole.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
    if (cut)
        qDebug().noquote() << QStringLiteral("%1 of %2 bytes cut to %3 bytes")
                                  .arg(QString::fromLatin1(what))
                                  .arg(std::strlen(text))
                                  .arg(length);
    return cut;
}
