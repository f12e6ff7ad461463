// morv_docgen: writes the settings tool's two help documents at build time.
//   morv_docgen help FONT_FILE IN.html OUT.pdf   the user guide
//   morv_docgen sheet FONT_FILE OUT.pdf          the calibration sample sheet
// FONT_FILE is the Chinese font to set them in (embedded in the PDF).
#include "help_document.h"
#include "margin_sheet.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    // Runs on build machines without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool help = args.size() == 5 && args[1] == QLatin1String("help");
    const bool sheet = args.size() == 4 && args[1] == QLatin1String("sheet");
    if (!help && !sheet) {
        std::fprintf(stderr, "usage: morv_docgen help FONT IN.html OUT.pdf | sheet FONT OUT.pdf\n");
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(args[2]);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        std::fprintf(stderr, "morv_docgen: cannot load the font %s\n", qPrintable(args[2]));
        return 1;
    }
    QString why;
    const bool ok = help ? helpdocs::writeHelpDocument(args[3], args[4], families.first(), why)
                         : helpdocs::writeMarginSheet(args[3], families.first(), why);
    if (!ok) {
        std::fprintf(stderr, "morv_docgen: %s\n", qPrintable(why));
        return 1;
    }
    return 0;
}
