#include "printer_factory.h"

#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <QDebug>

#include <cstdint>
#include <iterator>
#include <memory>

namespace {

struct NamedProductId {
    const char *model;
    std::uint16_t productId;
};

// "QZP7491DN" has no product ID of its own: its model object keeps the
// class's 0x0091.
const NamedProductId k749Names[] = {
    {"QZP749DN", 0x0032},
    {"QZP749PC7", 0x011E},
    {"QZP749PC9", 0x001B},
    {"QZP7491DN", 0x0091},
};
// Other QZP749 names by their seventh character, the digit after "QZP749".
const std::uint16_t k749ByDigit[10] = {0x0165, 0x004A, 0x0160, 0x0163, 0x0159,
                                       0x0164, 0x0161, 0x005D, 0x0162, 0x0114};
constexpr std::uint16_t k749Otherwise = 0x0159;
constexpr int kDigitPosition = 6;

// Other QZP847 names keep the class's product ID.
const NamedProductId k847Names[] = {
    {"QZP8477DN", 0x005E},
    {"QZP8479DN", 0x0120},
    {"QZP847DN-M", 0x0166},
    {"QZP847DN-P", 0x0167},
    {"QZP847DN", 0x0042},
};

std::uint16_t by749Digit(const QString &model, std::uint16_t)
{
    const QChar c = model.size() > kDigitPosition ? model.at(kDigitPosition) : QChar();
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? k749ByDigit[c.unicode() - '0'] : k749Otherwise;
}

std::uint16_t keepClassId(const QString &, std::uint16_t classId)
{
    return classId;
}

template <class Model>
std::unique_ptr<Printer> make()
{
    return std::make_unique<Model>();
}

struct Family {
    const char *marker;                 // a name containing it belongs here
    std::unique_ptr<Printer> (*create)();
    const NamedProductId *names;        // exact names first
    std::size_t nameCount;
    std::uint16_t (*otherwise)(const QString &model, std::uint16_t classId);
};

// A name that contains the markers of both families is a QZP847.
//
// The QZP844DN is reported by the USB device search, but no model class
// stands for it yet: which of the two address dialects it speaks is not
// settled, so the factory gives no object for it (the window then tells the
// user that the printer is not supported) rather than guess one.
const Family kFamilies[] = {
    {"QZP749", &make<PrinterQZP7494DN>, k749Names, std::size(k749Names), &by749Digit},
    {"QZP847", &make<PrinterQZP8474DN>, k847Names, std::size(k847Names), &keepClassId},
};

}  // namespace

Printer *PrinterFactory::createPrinter(QString model)
{
    std::unique_ptr<Printer> printer;
    for (const Family &family : kFamilies) {
        if (!model.contains(QLatin1String(family.marker)))
            continue;
        printer = family.create();   // frees the object of an earlier family
        std::uint16_t id = family.otherwise(model, printer->PID);
        for (std::size_t i = 0; i < family.nameCount; ++i) {
            if (model == QLatin1String(family.names[i].model)) {
                id = family.names[i].productId;
                break;
            }
        }
        printer->PID = id;
    }
    if (printer)
        qDebug().nospace() << "printerPID::" << printer->PID;
    return printer.release();
}
