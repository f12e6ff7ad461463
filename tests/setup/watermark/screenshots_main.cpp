// watermark_screenshots DIR: pictures of the watermark designer for review,
// under a private Xvfb: the window at start, with a tilted watermark
// previewed on the real A4 template, and without templates.
#include "watermark/watermark.h"
#include "pictures.h"
#include "ui_watermark.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void hold(QSlider *s, int value)
{
    s->setSliderDown(true);
    s->setSliderPosition(value);
    s->setSliderDown(false);
}

}  // namespace

int main(int argc, char **argv)
{
    QString out;
    if (!qttest::pictureFolder(argc, argv, out))
        return 2;
    // The build's templates, linked into a private base directory.
    char pattern[] = "/tmp/morv-watermark-shots.XXXXXX";
    const std::string base = mkdtemp(pattern);
    const std::string folder = base + "/bin/WaterMark/";
    fs::create_directories(folder);
    for (const auto &e : fs::directory_iterator(TEMPLATE_DIR))
        fs::create_symlink(e.path(), folder + e.path().filename().string());
    setenv("MORV_BASE_DIR", base.c_str(), 1);

    qttest::XvfbSession x;
    if (!qttest::startPictureDisplay(x)) {
        fs::remove_all(base);
        return 1;
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        QDir().mkpath(out);
        waterMark w;
        w.show();
        qttest::settle(400);
        w.grab().save(out + "/watermark-start.png");

        w.ui->textWater->setText(QStringLiteral("MORV 内部资料"));
        hold(w.ui->wordSize, 2);
        hold(w.ui->wordAngel, 30);
        hold(w.ui->horizontalSlider, 2480);
        hold(w.ui->verticalSlider, 3000);
        w.ui->viewWater->click();
        qttest::settle(400);
        if (w.ui->statusBar->text() != QStringLiteral("预览水印"))
            status = 1;
        w.grab().save(out + "/watermark-preview.png");
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/watermark-screen.png");
        w.close();

        // The templates gone: the red notice, preview and generation off.
        fs::remove_all(folder);
        waterMark broken;
        broken.show();
        qttest::settle(300);
        if (broken.ui->generate->isEnabled())
            status = 1;
        broken.grab().save(out + "/watermark-no-templates.png");
    }
    fs::remove_all(base);
    std::printf("%s\n", qPrintable(out));
    return status;
}
