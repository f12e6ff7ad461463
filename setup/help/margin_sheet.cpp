#include "margin_sheet.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace helpdocs {

namespace {

struct Paper {
    QPageSize::PageSizeId id;
    double width, height;   // millimetres
    const char *title;
    const char *toolRows;   // the two rows of the calibration tool
};

// The three sizes of the calibration tool, as the printer descriptions
// name them (B5 is the JIS size, 16K the 195 x 270 mm sheet).
const Paper kPapers[] = {
    {QPageSize::A4, 210, 297, "第 1 页 · A4 (210 × 297 毫米)", "“A4 红色顶边距”和“A4 红色左边距”"},
    {QPageSize::JisB5, 182, 257, "第 2 页 · B5 (182 × 257 毫米)", "“B5 红色顶边距”和“B5 红色左边距”"},
    {QPageSize::Custom, 195, 270, "第 3 页 · 16K (195 × 270 毫米)", "“C16K红色顶边距”和“C16K红色左边距”"},
};

// Pure colours: the printer's driver puts black and red into separate
// planes.
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

constexpr int kResolution = 600;   // dots per inch of the page coordinates

class Sheet {
public:
    Sheet(QPainter &p, const QString &family) : p_(p), family_(family) {}

    static double dots(double mm) { return mm * kResolution / 25.4; }

    void line(double x1, double y1, double x2, double y2, const QColor &c, double widthMm = 0.2)
    {
        QPen pen(c);
        pen.setWidthF(dots(widthMm));
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(QPointF(dots(x1), dots(y1)), QPointF(dots(x2), dots(y2)));
    }

    // Text in a box (millimetres) with Qt alignment flags.
    void text(double x, double y, double w, double h, const QString &s, const QColor &c, double pt,
              int flags = Qt::AlignLeft | Qt::AlignTop, bool bold = false)
    {
        QFont f(family_);
        f.setPointSizeF(pt);
        f.setBold(bold);
        p_.setFont(f);
        p_.setPen(c);
        p_.drawText(QRectF(dots(x), dots(y), dots(w), dots(h)), flags | Qt::TextWordWrap, s);
    }

    // A ruler along the top edge at `y` (ticks hang down) or along the left
    // edge at `x` (ticks point right), numbered with the distance from the
    // paper's edge every 10 mm.
    void topRuler(double y, double from, double to, const QColor &c)
    {
        line(from, y, to, y, c, 0.15);
        for (int mm = static_cast<int>(std::ceil(from)); mm <= to; ++mm) {
            const double len = mm % 10 == 0 ? 3.0 : mm % 5 == 0 ? 2.2 : 1.3;
            line(mm, y, mm, y + len, c, 0.12);
            if (mm % 10 == 0)
                text(mm - 5, y + 3.0, 10, 3.5, QString::number(mm), c, 5.5, Qt::AlignHCenter | Qt::AlignTop);
        }
    }
    void leftRuler(double x, double from, double to, const QColor &c)
    {
        line(x, from, x, to, c, 0.15);
        for (int mm = static_cast<int>(std::ceil(from)); mm <= to; ++mm) {
            const double len = mm % 10 == 0 ? 3.0 : mm % 5 == 0 ? 2.2 : 1.3;
            line(x, mm, x + len, mm, c, 0.12);
            if (mm % 10 == 0)
                text(x + 3.3, mm - 1.75, 8, 3.5, QString::number(mm), c, 5.5, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    // Registration cross: the inner part of each arm black, the outer part
    // red on the same line, so that a shift of the red plane shows as a
    // step between the two.
    void cross(double x, double y)
    {
        line(x - 8, y, x + 8, y, kBlack, 0.25);
        line(x, y - 8, x, y + 8, kBlack, 0.25);
        line(x + 8, y, x + 15, y, kRed, 0.25);
        line(x - 15, y, x - 8, y, kRed, 0.25);
        line(x, y + 8, x, y + 15, kRed, 0.25);
        line(x, y - 15, x, y - 8, kRed, 0.25);
    }

    // Vernier: a black main scale of 1 mm steps from -5 to +15 and a red
    // vernier of ten 0.9 mm steps whose zero sits on the black zero when
    // the planes are in register.  Horizontal: the scale along x at `y`
    // (black above, red below); vertical: along y at `x` (black left, red
    // right).
    void vernier(double x0, double y0, bool horizontal)
    {
        for (int i = -5; i <= 15; ++i) {
            const double len = i % 5 == 0 ? 5.0 : 3.5;
            if (horizontal) {
                line(x0 + i, y0 - len, x0 + i, y0, kBlack, 0.12);
                if (i % 5 == 0)
                    text(x0 + i - 4, y0 - len - 3.6, 8, 3.4, QString::number(i), kBlack, 6,
                         Qt::AlignHCenter | Qt::AlignBottom);
            } else {
                line(x0 - len, y0 + i, x0, y0 + i, kBlack, 0.12);
                if (i % 5 == 0)
                    text(x0 - len - 9, y0 + i - 1.7, 8.5, 3.4, QString::number(i), kBlack, 6,
                         Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        for (int k = 0; k <= 10; ++k) {
            const double at = 0.9 * k;
            const double len = k % 5 == 0 ? 5.0 : 3.5;
            if (horizontal) {
                line(x0 + at, y0, x0 + at, y0 + len, kRed, 0.12);
                if (k % 5 == 0)
                    text(x0 + at - 4, y0 + len + 0.2, 8, 3.4, QString::number(k), kRed, 6,
                         Qt::AlignHCenter | Qt::AlignTop);
            } else {
                line(x0, y0 + at, x0 + len, y0 + at, kRed, 0.12);
                if (k % 5 == 0)
                    text(x0 + len + 0.8, y0 + at - 1.7, 8, 3.4, QString::number(k), kRed, 6,
                         Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    }

private:
    QPainter &p_;
    QString family_;
};

QString readingText(const Paper &paper)
{
    return QStringLiteral(
               "1. 用与本页相同尺寸的纸张打印本页，打印时选择“实际大小”，不要缩放。\n"
               "2. 十字线：每个十字的内段为黑色，外段为红色。红黑线段连成一条直线，说明两色对准；"
               "红色线段相对黑色线段偏右（或偏下），说明红色图层向右（或向下）偏移。\n"
               "3. 游标读数：黑色主尺每格 1 毫米，红色副尺每格 0.9 毫米。先找出红色 0 刻度左侧"
               "（纵向游标为上方）最近的黑色刻度，读出整毫米数（可以是负数）；再找出与某一黑色刻度"
               "正好对齐的红色刻度，它的序号就是零点几毫米。偏差 = 整毫米数 + 序号 × 0.1 毫米，"
               "正数表示红色偏右（或偏下）。例：红色 0 刻度在黑色 1 与 2 之间，红色第 3 条刻度与"
               "黑色刻度对齐，偏差为 +1.3 毫米。\n"
               "4. 横向游标的读数对应左边距，纵向游标的读数对应顶边距。在“打印机精度校准工具”中调整")
        + QString::fromUtf8(paper.toolRows)
        + QStringLiteral(
               "：按读数向减小偏差的方向调整（每级 0.1），点击“执行”，再打印本页核对，"
               "直到两个游标的读数都为 0、十字的红黑线段连成直线。\n"
               "5. 边缘标尺上的数字是到纸张边缘的距离（毫米），可以用直尺核对整页的位置。");
}

void drawPage(Sheet &s, const Paper &paper)
{
    const double w = paper.width;
    const double h = paper.height;
    // Edge rulers: black outside, red inside.
    s.topRuler(6, 20, w - 6, kBlack);
    s.topRuler(14, 20, w - 6, kRed);
    s.leftRuler(6, 26, h - 6, kBlack);
    s.leftRuler(14, 26, h - 6, kRed);
    s.text(6, 15, 12, 4, QStringLiteral("黑"), kBlack, 6);
    s.text(6, 20, 12, 4, QStringLiteral("红"), kRed, 6);

    s.text(26, 22, w - 40, 8, QStringLiteral("红黑套准校准样张"), kBlack, 15, Qt::AlignLeft | Qt::AlignTop, true);
    s.text(26, 31, w - 40, 6, QString::fromUtf8(paper.title) + QStringLiteral("　QZP 双色打印机精度校准工具配套样张"),
           kBlack, 8);

    // Crosses in the four corners and in the middle.
    s.cross(42, 52);
    s.cross(w - 30, 52);
    s.cross(w / 2, 96);
    s.cross(42, h - 30);
    s.cross(w - 30, h - 30);

    // The two verniers between the upper crosses.
    s.text(w / 2 - 50, 39, 36, 4, QStringLiteral("纵向游标（顶边距）"), kBlack, 6.5, Qt::AlignRight | Qt::AlignTop);
    s.vernier(w / 2 - 20, 50, false);
    s.text(w / 2 - 2, 44, 40, 4, QStringLiteral("横向游标（左边距）"), kBlack, 6.5);
    s.vernier(w / 2 + 5, 60, true);

    s.text(26, 116, w - 52, 8, QStringLiteral("如何读取"), kBlack, 11, Qt::AlignLeft | Qt::AlignTop, true);
    s.text(26, 125, w - 52, h - 125 - 48, readingText(paper), kBlack, 9.5);
}

}  // namespace

bool writeMarginSheet(const QString &pdfFile, const QString &fontFamily, QString &why)
{
    QPdfWriter writer(pdfFile);
    writer.setTitle(QStringLiteral("QZP749D 红黑套准校准样张"));
    writer.setCreator(QStringLiteral("MORV"));
    writer.setResolution(kResolution);
    auto layoutFor = [](const Paper &paper) {
        const QPageSize size = paper.id == QPageSize::Custom
            ? QPageSize(QSizeF(paper.width, paper.height), QPageSize::Millimeter, QStringLiteral("16K"),
                        QPageSize::ExactMatch)
            : QPageSize(paper.id);
        return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    writer.setPageLayout(layoutFor(kPapers[0]));
    QPainter painter;
    if (!painter.begin(&writer)) {
        why = pdfFile + QStringLiteral(": cannot be written");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    Sheet sheet(painter, fontFamily);
    bool first = true;
    for (const Paper &paper : kPapers) {
        if (!first) {
            writer.setPageLayout(layoutFor(paper));
            writer.newPage();
        }
        first = false;
        drawPage(sheet, paper);
    }
    painter.end();
    return true;
}

}  // namespace helpdocs
