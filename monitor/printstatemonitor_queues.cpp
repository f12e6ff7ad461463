// The window's list of supported CUPS queues and the printer box.
#include "printstatemonitor.h"

#include "ui_printstatemonitor.h"

#include <QDebug>

// cups_get_printers calls this for each discovered queue, with the window as user data. Only
// records that isDeviceSupported accepts are kept, copied into printers and their UTF-8 name into
// printerNames, so the two lists stay index-aligned. The result is 1 for every record.
int callback_getPrinters(void *userData, Printer_struct *printer)
{
    auto *window = static_cast<PrintStateMonitor *>(userData);
    if (isDeviceSupported(printer)) {
        window->printers.append(*printer);
        window->printerNames.append(QString::fromUtf8(printer->name));
    }
    return 1;
}

void PrintStateMonitor::getPrinters(PrinterCallback callback, void *userData)
{
    cups_get_printers(callback, userData);
}

void PrintStateMonitor::on_pushButton_clicked()
{
    updatePrinters();
}

// The lists and the box are cleared first, so that a refresh does not duplicate entries. With no
// supported queue, the box holds only the kNotAdded text and showNoDevice runs. The status timer
// starts in either case.
void PrintStateMonitor::updatePrinters()
{
    printers.clear();
    printerNames.clear();
    ui->ccb_printerName->clear();
    getPrinters(callback_getPrinters, this);
    qDebug() << " printers.count is " << printers.size();
    for (const Printer_struct &p : printers) {
        qDebug().noquote() << QString::asprintf("----------printers %d----------", static_cast<int>(printers.size()));
        qDebug().noquote() << QString::asprintf("printer name = %s\n", p.name);
        qDebug().noquote() << QString::asprintf("printer makeAndModel = %s\n", p.makeAndModel);
        qDebug().noquote() << QString::asprintf("printer deviceUri = %s\n", p.deviceUri);
    }
    if (printers.isEmpty()) {
        qDebug().noquote() << QString::asprintf("----------printers %d----------", 0);
        printerNames.append(tr(kNotAdded));
        showNoDevice();
    }
    ui->ccb_printerName->addItems(printerNames);
    statusTimer->start();
    qDebug() << " updatePrinters end ";
}
