#include "utils.h"

#include <QStringList>

namespace {

// One address, mask and gateway: the most that one conversion produces.
constexpr int kLastStepPosition = 23;

// The character at `position` as Latin-1; past the end, or outside
// Latin-1, it reads as NUL (which is no hex digit).
char latin1At(const QString &text, int position)
{
    if (position >= text.size())
        return '\0';
    const ushort code = text.at(position).unicode();
    return code > 0xFF ? '\0' : static_cast<char>(code);
}

}  // namespace

QString Utils::HexToStr(QByteArray bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text += QLatin1Char(kDigits[b >> 4]);
        text += QLatin1Char(kDigits[b & 0x0F]);
        text += QLatin1Char(' ');
    }
    return text.trimmed();
}

signed char Utils::ConvertHexChar(char ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<signed char>(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return static_cast<signed char>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return static_cast<signed char>(ch - 'a' + 10);
    return -1;
}

QByteArray Utils::HexStrToByteArray(QString text)
{
    QByteArray bytes;
    int position = 0;
    while (position <= kLastStepPosition) {
        const char high = latin1At(text, position);
        if (high == ' ') {
            ++position;
            continue;
        }
        const signed char hi = ConvertHexChar(high);
        const signed char lo = ConvertHexChar(latin1At(text, position + 1));
        if (hi < 0 || lo < 0)
            break;
        bytes.append(static_cast<char>(hi * 16 + lo));
        position += 2;
    }
    return bytes;
}

QString Utils::StringToHenStr(QString address)
{
    QString hex;
    const QStringList parts = address.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        bool ok = false;
        int value = part.toInt(&ok, 10);
        if (!ok)
            value = 0;
        // A negative value is written with a leading '-' (QString::number
        // would write its two's complement in hex).
        QString digits = value < 0 ? QLatin1Char('-') + QString::number(-static_cast<qlonglong>(value), 16)
                                   : QString::number(value, 16);
        if (digits.size() % 2 != 0)
            digits.prepend(QLatin1Char('0'));
        hex += digits;
    }
    return hex;
}
