// The watermark designer: the user designs a text watermark (text, font,
// size, tilt, position) on a picture of an A4 page and renders it into the
// ten page-sized bitmaps that the raster converter lays under the pages of
// jobs printed with a watermark: five papers (A4, B5, A5, A6, letter) at
// 600 dpi (the base) and 1200 dpi, each rendered from its blank template in
// "<bin>/WaterMark/".
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
namespace Ui {
class waterMark;
}
QT_END_NAMESPACE

class waterMark : public QWidget {
    Q_OBJECT

public:
    explicit waterMark(QWidget *parent = nullptr);
    ~waterMark() override;

    // Loads the ten templates' sizes, shows the A4 base template and sets
    // up the sliders.
    void showPic(QString &path);
    // The template at `path` with the watermark drawn centred on (x, y);
    // a null image when the template cannot be read.
    QImage imageWater(QString path, int x, int y);
    // Saves one output; false when it could not be written.
    bool writeFile(QString path, QImage &image);

    static constexpr int kPapers = 5;   // A4, B5, A5, A6, letter

    Ui::waterMark *ui;

    // Templates and outputs, base and 1200 dpi, in the paper order.
    QString templatePath[kPapers];
    QString outputPath[kPapers];
    QString templatePath1200[kPapers];
    QString outputPath1200[kPapers];

    int textSize = 2;    // wordSize, 1 to 10
    double angle = 0;    // wordAngel, degrees
    int centerX[kPapers] = {};
    int centerY[kPapers] = {};
    int centerX1200[kPapers] = {};
    int centerY1200[kPapers] = {};
    int pageWidth[kPapers] = {};
    int pageHeight[kPapers] = {};
    int pageWidth1200[kPapers] = {};
    int pageHeight1200[kPapers] = {};

private slots:
    void on_viewWater_clicked();
    void on_horizontalSlider_sliderMoved(int position);
    void on_verticalSlider_sliderMoved(int position);
    void on_wordAngel_sliderMoved(int position);
    void on_wordSize_sliderMoved(int position);
    void on_generate_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showPage(const QImage &page);
    void setStatus(const QString &text, bool error = false);
    void templatesMissing();

    bool templatesOk_ = false;
};
