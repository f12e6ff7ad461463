// setup_screenshots DIR: pictures of the settings tool's launcher and of
// the password window, for review.  Drawn offscreen in the system's fonts.
#include "ediepwd.h"
#include "pictures.h"
#include "programgrop.h"
#include "setup_test_env.h"
#include "ui_ediepwd.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QString out;
    if (!qttest::pictureFolder(argc, argv, out))
        return 2;
    setuptest::setUp();
    QApplication app(argc, argv);
    QDir().mkpath(out);

    ProgramGrop launcher;
    launcher.show();
    QCoreApplication::processEvents();
    bool ok = launcher.grab().save(out + QStringLiteral("/setup-launcher.png"));

    ediepwd password;
    password.show();
    password.ui->pssdedit->setText(QStringLiteral("管理员密码"));
    password.ui->pssdedit2->setText(QStringLiteral("管理员"));
    QCoreApplication::processEvents();
    ok = password.grab().save(out + QStringLiteral("/setup-password.png")) && ok;
    if (!ok) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
