#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "report DIR NAME OUT [--kennzeichen PLATE] [--person ANZEIGE]": renders
// one report from the tables in DIR without a window, into a PDF or a
// report file. 0 when written; 1 with a German message, and nothing written,
// when the report, the vehicle, the person or the tables are wrong; 2 for a
// wrong call.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// The report names the command knows, in the order of the menu.
QStringList reportCommandNames();

} // namespace qv
