#pragma once

#include <QString>

namespace qv {

// `qv-pendrova ansicht BERICHT.PGR`: shows a saved report in the preview
// window, to page through, print, save again or export as PDF. Needs a
// QApplication; returns the exit code.
int runReportFileViewer(const QString& reportFile);

} // namespace qv
