// The user guide help_double.pdf, set from its HTML source.
#pragma once

#include <QString>

namespace helpdocs {

// Lays `htmlFile` out on A4 pages in `fontFamily` and writes `pdfFile`;
// false (with the reason) on failure.
bool writeHelpDocument(const QString &htmlFile, const QString &pdfFile, const QString &fontFamily,
                       QString &why);

}  // namespace helpdocs
