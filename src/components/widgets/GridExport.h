#pragma once

#include <QString>

class QWidget;

namespace qv {

class DBGrid;

// Export of what a grid shows: its rows in their order, its columns in the
// order the user sees them, to CSV or XLSX.
namespace gridexport {

inline const QString ActionText = QStringLiteral("Exportieren …");

// Asks for the file through the dialog service and writes it; a failure is
// shown. True when a file was written.
bool exportGrid(DBGrid& grid, QWidget* parent);
// Writes the grid's rows to `path` without asking; throws EngineError.
qint64 writeGrid(DBGrid& grid, const QString& path);
// Adds "Exportieren …" to the grid's context menu.
void addContextMenuEntry(DBGrid& grid);
// The grid that has the focus, or the one inside `area` that is shown, or
// null.
DBGrid* gridInUse(QWidget* area);

} // namespace gridexport
} // namespace qv
