// watermark_generate_helper TEXT: one generation of the watermark designer
// on the templates in MORV_BASE_DIR, as a program of its own so that the
// tests can run it as other users.  Exit status 0 when the window reports
// success; the status line on standard error otherwise.
#include "watermark/watermark.h"
#include "ui_watermark.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    waterMark w;
    w.ui->textWater->setText(QString::fromLocal8Bit(argv[1]));
    w.ui->generate->click();
    if (w.ui->statusBar->text() != QStringLiteral("水印生成成功！")) {
        std::fprintf(stderr, "%s\n", qPrintable(w.ui->statusBar->text()));
        return 1;
    }
    return 0;
}

// Sanitizer builds: Qt's offscreen platform plugin never frees its screen.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}
