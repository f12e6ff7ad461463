// statemonitor: the tray program that watches the user's MORV printer.
#include "monitor_resources.h"
#include "printstatemonitor.h"
#include "single_instance.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A plain widget program: without this the X platform plugin loads the
    // OpenGL stack (Mesa, LLVM) to probe it, some 50 MB of memory for the
    // whole life of a tray program.  A setting of the user's wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    const morv::SingleInstance instance(QStringLiteral("statemonitor"));
    if (instance.isRunning())
        return 0;
    applyMonitorStyle(app);
    PrintStateMonitor window;
    window.show();
    return app.exec();
}
