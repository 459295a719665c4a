#pragma once

#include <QString>

class QTextStream;

namespace qv {

// `qv-pendrova pdf IN.PGR OUT.pdf`: turns a report file into a PDF.
// Needs a QGuiApplication. Returns the exit code.
int runReportPdfCommand(const QString& reportFile, const QString& pdfFile, QTextStream& out,
                        QTextStream& err);

} // namespace qv
