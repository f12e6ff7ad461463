/*
 * Registers the compiled-in resources once and loads the style sheet from them.
 */
#include "monitor_resources.h"

#include <QApplication>
#include <QDebug>
#include <QFile>

void initMonitorResources()
{
    // Both the style loader and the form builder call this, so the flag keeps registration to a
    // single time.
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(statemonitor);
}

bool applyMonitorStyle(QApplication &app)
{
    initMonitorResources();
    QFile style(QStringLiteral(":/style.css"));
    if (!style.open(QIODevice::ReadOnly)) {
        qDebug() << "样式文件打开失败";
        return false;
    }
    app.setStyleSheet(QString::fromLatin1(style.readAll()));
    return true;
}
