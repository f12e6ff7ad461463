// The one polling loop of the fingerprint flows: each cycle asks "Status?"
// and acts by the flow's answer table (finger_tables.h).
#include "finger.h"

#include "message_box.h"
#include "ui_finger.h"

#include <cstring>

using namespace fingertables;

// Runs one flow until a row ends it, the budget drops below 1, or the flow's cap on cycles that
// spend nothing is reached. Each cycle asks "Status?", picks a row with match() and waits the
// row's wait plus the flow's common wait. For example, under kRegisterFlow a "6002" answer waits
// 1000 + 1000 ms and spends 1, so at most 12 such cycles run.
void Finger::runPolling(const Flow &flow, const Table &table, const QByteArray &start, QLabel *line,
                        const QString &name)
{
    int budget = flow.budget;
    int freeCycles = 0;
    while (budget >= 1) {
        if (table.cycleText) {
            say(line, table.cycleText);
            repaint();
        }
        const QByteArray poll = writeAndReadPrinter("Status?");
        if (table.examineText) {
            say(line, table.examineText);
            repaint();
        }
        // Tables that do not examine the poll match the same start answer each cycle, so they pick
        // the same row each time; the poll is still sent.
        const Row &row = match(table, table.examinesPoll ? poll : start);
        if (!apply(row, line, name, poll))
            return;
        // freeCycles is never reset, so cycles that spend nothing count toward the cap even when
        // spending cycles come between them.
        if (row.spend == 0 && flow.freeCycleCap > 0 && ++freeCycles >= flow.freeCycleCap) {
            say(line, flow.capText);
            return;
        }
        // The wait happens before the spend, so the last cycle of a budget still waits in full.
        wait(row.waitMs + flow.commonWaitMs);
        budget -= row.spend;
    }
}

// Shows the row's texts and does its effect; false when the flow ends.
bool Finger::apply(const Row &row, QLabel *line, const QString &name, const QByteArray &poll)
{
    // Only NameFromAnswer replaces the caller's name; every other effect fills "%1" with `name`.
    QString subject = name;
    if (row.effect == Effect::NameFromAnswer) {
        // The name is what lies between the first 5 bytes and the last byte, cut at the first NUL.
        // For example, "6176:NAME;" gives "NAME".
        QByteArray carried = poll;
        carried.chop(1);
        carried = carried.mid(5);
        subject = QString::fromUtf8(carried.constData(), static_cast<int>(strnlen(carried.constData(), carried.size())));
    }
    auto fill = [&](const char *utf8) {
        QString s = QString::fromUtf8(utf8);
        // Texts without "%1" are used as they are, so arg() never gets a string with no place
        // marker.
        return s.contains(QLatin1String("%1")) ? s.arg(subject) : s;
    };
    auto showBox = [&] {
        if (row.box != Box::None)
            setupui::showMessage(this, QMessageBox::Information,
                                 QString::fromUtf8(row.box == Box::Error ? "错误" : "提示"), fill(row.boxText));
    };
    // boxFirst decides whether the modal box appears before or after the status line changes.
    if (row.boxFirst)
        showBox();
    if (row.line)
        line->setText(fill(row.line));
    if (!row.boxFirst)
        showBox();
    switch (row.effect) {
    case Effect::RefreshList:
        refreshList(writeAndReadPrinter("FingerName?"));
        break;
    case Effect::ClearLists:
        ui->listName->clear();
        ui->listName_2->clear();
        break;
    case Effect::None:
    case Effect::NameFromAnswer:
        break;
    }
    repaint();
    // The row's effect and repaint happen even when the flow ends here.
    return row.next == Next::Continue;
}
