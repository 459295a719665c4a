#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Query files ("*.qvq"): plain text, the lines of a query, each ended by
// CR LF. Files are written in UTF-8; older files in Windows-1252 are read
// as well.

// The lines of the file; nullopt when it cannot be read. Lines may end in
// CR LF, LF or CR; a last line break adds no empty line.
std::optional<QStringList> loadQueryFile(const QString& path);

// Writes `lines`, each followed by CR LF, replacing the file only once all
// of it is written. False when it could not be written (the old file, if
// any, is then unchanged).
bool saveQueryFile(const QString& path, const QStringList& lines);

// The lines of an edit's text, and the edit's text of lines.
QStringList linesOfText(const QString& text);
QString textOfLines(const QStringList& lines);

} // namespace qv
