/*
 * Sets the user guide's HTML on A4 pages as a PDF, in the given font at 10.5 pt.
 */
#include "help_document.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace helpdocs {

// Only a failure to open the HTML file is reported. The PDF side returns true without being
// checked.
bool writeHelpDocument(const QString &htmlFile, const QString &pdfFile, const QString &fontFamily, QString &why)
{
    QFile in(htmlFile);
    if (!in.open(QIODevice::ReadOnly)) {
        why = htmlFile + QStringLiteral(": ") + in.errorString();
        return false;
    }
    const QString html = QString::fromUtf8(in.readAll());

    QPdfWriter writer(pdfFile);
    writer.setTitle(QStringLiteral("MORV A4 双色激光打印机 Linux 驱动 使用说明"));
    writer.setCreator(QStringLiteral("MORV"));
    // The resolution is 300 dpi, with margins of 20 mm at the sides and 18 mm at the top and
    // bottom.
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));

    QTextDocument doc;
    QFont font(fontFamily);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    // Laid out on the writer's page: print() numbers the pages.
    doc.print(&writer);
    return true;
}

}  // namespace helpdocs
