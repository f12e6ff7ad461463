// The printer's answer to "CheckIP?" as the settings tool's network models
// decode it (address, mask and gateway from raw bytes), and the address
// texts that the setting command is built from.
//
// Input: one byte choosing the model, then the answer bytes (also read as
// the text of an address).
#include "printer.h"
#include "printer_factory.h"
#include "utils.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char *const kModels[] = {"QZP7494DN", "QZP8474DN"};

// "a.b.c.d" of numbers 0 to 255, or an empty text for an empty part.
bool isDotted(const QString &text, int maxParts)
{
    if (text.isEmpty())
        return true;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > maxParts)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    std::unique_ptr<Printer> model(PrinterFactory::createPrinter(QString::fromLatin1(kModels[data[0] % 2])));
    if (!model)
        std::abort();
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));

    const QMap<QString, QString> address = model->decodeIP(answer);
    // Four bytes each for address and mask, the rest for the gateway.
    if (!isDotted(address.value(QStringLiteral("ip")), 4) || !isDotted(address.value(QStringLiteral("mask")), 4)
        || !isDotted(address.value(QStringLiteral("gateway")), answer.size() + 1))
        std::abort();

    // The decoded texts go back into the setting command when the user
    // saves them: "SetIP=", at most 12 bytes, ";".
    const QByteArray command = model->getSetIPCmd(address.value(QStringLiteral("ip")),
                                                  address.value(QStringLiteral("mask")),
                                                  address.value(QStringLiteral("gateway")));
    if (!command.startsWith("SetIP=") || !command.endsWith(';') || command.size() > 6 + 12 + 1)
        std::abort();
    const QString text = QString::fromLatin1(answer);
    model->utils->HexStrToByteArray(text);
    model->utils->StringToHenStr(text);
    return 0;
}
