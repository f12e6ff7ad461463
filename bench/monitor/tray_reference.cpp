// The reference of the monitor's memory figures: the least a Qt tray program
// of the same kind needs, one 337 x 297 window (a combo box, a label with
// Chinese text, a button) and one tray icon drawn at start.  It does nothing
// else; it writes "ready" on its standard output once the window and the
// icon are shown, and runs until it is ended.
#include "ui_tray_reference.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog window;
    Ui::TrayReference ui;
    ui.setupUi(&window);

    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 16, 16);
    }
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(QStringLiteral("Ready"));
    tray.show();
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
