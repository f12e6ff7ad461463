// printsetup: the settings tool of the MORV two-colour printers.
#include "programgrop.h"
#include "single_instance.h"

#include <QApplication>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    // The codec for locale ends as the system's own.
    QTextCodec *system = QTextCodec::codecForName("System");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QTextCodec::setCodecForLocale(system);

    QApplication app(argc, argv);
    // One instance per user: a second start ends at once, silently.
    const morv::SingleInstance instance(QStringLiteral("printsetup"));
    if (instance.isRunning())
        return 0;
    ProgramGrop window;
    window.show();
    return app.exec();
}
