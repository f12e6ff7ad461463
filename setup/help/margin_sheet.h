// The red/black calibration sample sheet QZP749D_MarginAdjustment.pdf: one
// page for each paper size that the calibration tool adjusts (A4, B5, 16K),
// each with black and red edge rulers, crosses and vernier scales, and how
// to read them.
#pragma once

#include <QString>

namespace helpdocs {

bool writeMarginSheet(const QString &pdfFile, const QString &fontFamily, QString &why);

}  // namespace helpdocs
