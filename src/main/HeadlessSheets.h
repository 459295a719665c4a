#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// `export DIR "QUERY" OUT.csv|OUT.xlsx`: the rows of a query of the local
// dialect into a spreadsheet file. Exit code 0, or 1 with a message.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// `import-tanken DIR FILE.csv [--skip-bad]`: refuellings from a statement,
// columns mapped by their header names. A bad row stops the import with
// nothing written (exit 1) unless --skip-bad leaves the bad rows out.
int runImportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace qv
