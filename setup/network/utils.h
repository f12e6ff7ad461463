// Text and byte conversions of the printer's address commands: dotted
// IPv4 addresses to the raw bytes of "SetIP=", and the printer's raw answer
// to "CheckIP?" back to text.  The conversions are lenient on purpose: they
// never fail, every input gives some output (the address window checks the
// user's input before it gets here).
#pragma once

#include <QByteArray>
#include <QString>

class Utils {
public:
    // Lower-case hex pairs separated by single blanks ("c0 a8 01 a0").
    QString HexToStr(QByteArray bytes);
    // Value of one hex digit (either case), -1 for any other character.
    signed char ConvertHexChar(char ch);
    // Hex text, blanks allowed between pairs, to bytes.  Conversion stops at
    // the first pair that is not hex; steps begin only at positions 0 to 23,
    // so at most 12 bytes come out.
    QByteArray HexStrToByteArray(QString text);
    // Dotted decimal to unseparated hex, two digits per part below 256
    // ("10.0.0.1" -> "0a000001"); parts that are not numbers count as 0.
    QString StringToHenStr(QString address);
};
