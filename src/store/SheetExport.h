#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

class DataSet;
class Query;

// Writes rows of a table or query object into a spreadsheet file, CSV or
// XLSX by the file's suffix. The file appears whole or not at all: the rows
// go into a part file beside it that replaces the target at the end.
namespace sheetexport {

enum class Format { Csv, Xlsx };
// By the suffix ".csv" or ".xlsx" in any letter case.
std::optional<Format> formatOf(const QString& path);

// Told the rows written so far, now and then.
using Progress = std::function<void(qint64 rows)>;

// Every row of `rows` in its order, the fields `columns` (indexes) in that
// order, one header line of their names. A query is read to its end first.
// Returns the rows written; throws EngineError (the target is left as it was).
qint64 exportRows(DataSet& rows, const QList<int>& columns, const QString& path,
                  const Progress& progress = {});

// Every field of an opened query of the caller's own, its rows read straight
// from the statement into the file without being kept: a million rows cost
// no more memory than a few. The query is at its end afterwards.
qint64 exportQuery(Query& query, const QString& path, const Progress& progress = {});

} // namespace sheetexport
} // namespace qv
