#include "watermark.h"

#include "bitmap_files.h"
#include "paths.h"
#include "ui_watermark.h"
#include "watermark_files.h"

#include <QBrush>
#include <QDebug>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QStringList>

namespace {

namespace wm = morv::watermark;

const QSize kPictureBox(800, 600);
constexpr int kPenWidth = 44;
constexpr int kTextBoxWidth = 5000;
constexpr int kTextBoxHeight = 1000;

// Progress after each written output, base and 1200 dpi, in paper order.
constexpr int kBaseWritten[waterMark::kPapers] = {31, 32, 33, 34, 35};
constexpr int k1200Written[waterMark::kPapers] = {60, 70, 80, 90, 95};

QString inFolder(const std::string &name)
{
    return QString::fromStdString(wm::folder(morv::binDir()) + name);
}

// A position on the A4 base template's axis, carried to every paper and
// resolution at the same fraction of the page.  Without templates there is
// no A4 size to take the fraction of: only the A4 entry is kept.
void carry(int position, const int *size, const int *size1200, int *centre, int *centre1200)
{
    centre[0] = position;
    if (size[0] <= 0)
        return;
    const double r = position / static_cast<double>(size[0]);
    for (int i = 1; i < waterMark::kPapers; ++i)
        centre[i] = static_cast<int>(size[i] * r);
    for (int i = 0; i < waterMark::kPapers; ++i)
        centre1200[i] = static_cast<int>(size1200[i] * r);
}

}  // namespace

waterMark::waterMark(QWidget *parent) : QWidget(parent), ui(new Ui::waterMark)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Widget);
    setFixedSize(730, 650);
    for (int i = 0; i < kPapers; ++i) {
        templatePath[i] = inFolder(wm::templateName(i, wm::Grid::Base));
        outputPath[i] = inFolder(wm::outputName(i, wm::Grid::Base));
        templatePath1200[i] = inFolder(wm::templateName(i, wm::Grid::Dpi1200));
        outputPath1200[i] = inFolder(wm::outputName(i, wm::Grid::Dpi1200));
    }

    setStatus(QStringLiteral("请输入水印文字"));
    showPic(templatePath[0]);

    QStringList fonts = QFontDatabase().families();
    fonts << QStringLiteral("宋体") << QStringLiteral("隶书") << QStringLiteral("仿宋") << QStringLiteral("楷体");
    ui->wordFront->addItems(fonts);
    ui->wordFront->setCurrentIndex(0);

    ui->wordAngel->setRange(0, 360);
    ui->wordAngel->setValue(0);
    ui->wordSize->setRange(1, 10);
    ui->wordSize->setValue(2);
    textSize = 2;
    angle = 0;
}

waterMark::~waterMark()
{
    delete ui;
}

void waterMark::showPic(QString &path)
{
    // Only the sizes are taken from the templates here: each is read in
    // full when a page is rendered from it.
    templatesOk_ = true;
    for (int i = 0; i < kPapers; ++i) {
        const QSize base = watermarkfiles::templateSize(templatePath[i]);
        const QSize fine = watermarkfiles::templateSize(templatePath1200[i]);
        templatesOk_ = templatesOk_ && base.isValid() && fine.isValid();
        pageWidth[i] = qMax(0, base.width());
        pageHeight[i] = qMax(0, base.height());
        pageWidth1200[i] = qMax(0, fine.width());
        pageHeight1200[i] = qMax(0, fine.height());
        centerX[i] = pageWidth[i] / 2;
        centerY[i] = pageHeight[i] / 2;
        centerX1200[i] = pageWidth1200[i] / 2;
        centerY1200[i] = pageHeight1200[i] / 2;
    }
    const QImage page = templatesOk_ ? watermarkfiles::loadTemplate(path) : QImage();
    if (page.isNull()) {
        templatesMissing();
        return;
    }
    showPage(page);
    ui->horizontalSlider->setRange(0, pageWidth[0]);
    ui->verticalSlider->setRange(0, pageHeight[0]);
    ui->horizontalSlider->setValue(centerX[0]);
    ui->verticalSlider->setValue(centerY[0]);
}

// A missing or unreadable template leaves no page to design on and no A4
// size to carry the position by: the window says so and refuses preview
// and generation.
void waterMark::templatesMissing()
{
    templatesOk_ = false;
    ui->labelImage->clear();
    ui->horizontalSlider->setRange(0, 0);
    ui->verticalSlider->setRange(0, 0);
    ui->viewWater->setEnabled(false);
    ui->generate->setEnabled(false);
    setStatus(QStringLiteral("水印模板文件丢失，请重新安装!"), true);
}

void waterMark::showPage(const QImage &page)
{
    const QPixmap picture =
        QPixmap::fromImage(page.scaled(kPictureBox, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->labelImage->setPixmap(picture);
    ui->labelImage->resize(picture.size());
}

void waterMark::setStatus(const QString &text, bool error)
{
    ui->statusBar->setStyleSheet(error ? QStringLiteral("color: red;") : QString());
    ui->statusBar->setText(text);
}

QImage waterMark::imageWater(QString path, int x, int y)
{
    QImage page = watermarkfiles::loadTemplate(path);
    if (page.isNull())
        return page;
    const QString text = ui->textWater->text();
    if (text.isEmpty())
        return page;

    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QBrush brush(Qt::black, QPixmap(QStringLiteral(":/new/prefix1/dot.png")));
    painter.setBrush(brush);
    painter.setPen(QPen(brush, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // The size follows the page's scale against the A4 base template and
    // the horizontal position.  At x = 0 it comes out 0, which a font does
    // not take: the font keeps its default size then.
    QFont font(ui->wordFront->currentText());
    const int pixelSize = pageWidth[0] > 0 ? static_cast<int>(textSize * 100.0 * x / pageWidth[0]) : 0;
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(textSize);
    painter.setFont(font);

    painter.translate(x, y);
    painter.rotate(angle);   // y points down the page: positive angles turn clockwise
    painter.scale(textSize, textSize);
    painter.drawText(QRect(-kTextBoxWidth / 2, -kTextBoxHeight / 2, kTextBoxWidth, kTextBoxHeight),
                     Qt::AlignCenter, text);
    painter.end();
    return page;
}

bool waterMark::writeFile(QString path, QImage &image)
{
    qDebug() << "save" << path;
    QString why;
    if (!watermarkfiles::saveGreyBmp(path, image, &why)) {
        qDebug() << "cannot write" << path << ":" << why;
        return false;
    }
    return true;
}

void waterMark::on_viewWater_clicked()
{
    ui->generateBar->setValue(0);
    if (!templatesOk_)
        return;
    const QImage page = imageWater(templatePath[0], centerX[0], centerY[0]);
    if (page.isNull()) {
        templatesMissing();
        return;
    }
    ui->generateBar->setValue(90);
    showPage(page);
    ui->generateBar->setValue(99);
    ui->generateBar->setValue(100);
    setStatus(QStringLiteral("预览水印"));
}

void waterMark::on_horizontalSlider_sliderMoved(int position)
{
    ui->generateBar->setValue(0);
    carry(position, pageWidth, pageWidth1200, centerX, centerX1200);
}

void waterMark::on_verticalSlider_sliderMoved(int position)
{
    ui->generateBar->setValue(0);
    carry(position, pageHeight, pageHeight1200, centerY, centerY1200);
}

void waterMark::on_wordAngel_sliderMoved(int position)
{
    ui->generateBar->setValue(0);
    angle = position;
    ui->angel->setText(QStringLiteral("偏转 %1 度").arg(position));
}

void waterMark::on_wordSize_sliderMoved(int position)
{
    ui->generateBar->setValue(0);
    textSize = position;
}

// The five pages of one resolution are rendered first and then written, in
// paper order; every output is rendered from its clean template.  A
// template that cannot be read stops the generation before anything of
// that resolution is written; an output that cannot be written is named in
// the status line, and the others are still written.
void waterMark::on_generate_clicked()
{
    ui->generateBar->setValue(0);
    if (!templatesOk_)
        return;
    QStringList failed;
    struct Round {
        const QString *templates;
        const QString *outputs;
        const int *xs;
        const int *ys;
        int rendered[3];   // progress after pages 2, 4 and 5
        const int *written;
    };
    const Round rounds[] = {
        {templatePath, outputPath, centerX, centerY, {10, 20, 30}, kBaseWritten},
        {templatePath1200, outputPath1200, centerX1200, centerY1200, {40, 50, 50}, k1200Written},
    };
    for (const Round &r : rounds) {
        QImage pages[kPapers];
        for (int i = 0; i < kPapers; ++i) {
            pages[i] = imageWater(r.templates[i], r.xs[i], r.ys[i]);
            if (pages[i].isNull()) {
                templatesMissing();
                return;
            }
            if (i == 1 || i == 3)
                ui->generateBar->setValue(r.rendered[i / 2]);
        }
        if (r.templates == templatePath)
            showPage(pages[0]);
        ui->generateBar->setValue(r.rendered[2]);
        for (int i = 0; i < kPapers; ++i) {
            if (!writeFile(r.outputs[i], pages[i]))
                failed << QString::fromStdString(wm::outputName(i, r.templates == templatePath ? wm::Grid::Base
                                                                                                 : wm::Grid::Dpi1200));
            pages[i] = QImage();   // each page is let go once it is written
            ui->generateBar->setValue(r.written[i]);
        }
    }
    if (!failed.isEmpty()) {
        setStatus(QStringLiteral("水印文件写入失败：%1").arg(failed.join(QStringLiteral("、"))), true);
        return;
    }
    setStatus(QStringLiteral("水印生成成功！"));
    ui->generateBar->setValue(100);
}

void waterMark::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
