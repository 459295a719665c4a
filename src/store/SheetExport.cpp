/*
 * Writes a DataSet's chosen columns, or every row of a Query, into a CSV or XLSX file, picking the
 * writer by the path's suffix. Both entry points check the suffix first. They then write through a
 * SheetWriter into a hidden part file beside the target and rename it over the target only after
 * finish() returns; if anything throws, PartFile's destructor deletes the part file. Values become
 * SheetCells in two ways: VariantCells converts stored QVariants and keeps their UTF-8 bytes alive
 * until the next row, while statementCell points straight into sqlite's column buffers. Progress
 * is reported every 10000 rows.
 */
#include "store/SheetExport.h"

#include "store/CsvSheetWriter.h"
#include "store/DataSet.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/XlsxSheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace qv::sheetexport {

namespace {

// Progress fires only at multiples of this, so with 25000 rows the callback sees 10000 and 20000
// but not the final count.
constexpr qint64 ProgressStep = 10000;

// Anything but Xlsx gets the CSV writer; callers pass a format that requireFormat has already
// checked.
std::unique_ptr<SheetWriter> writerFor(Format format, const QString& path) {
    if (format == Format::Xlsx)
        return std::make_unique<XlsxSheetWriter>(path);
    return std::make_unique<CsvSheetWriter>(path);
}

// Runs before any file is touched or any record fetched, so a wrong suffix fails without a part
// file and without reading the data.
Format requireFormat(const QString& path) {
    if (const std::optional<Format> format = formatOf(path))
        return *format;
    throw EngineError(QStringLiteral("Exportiert wird nach CSV oder XLSX: der Dateiname „%1“ "
                                     "muss auf „.csv“ oder „.xlsx“ enden.")
                          .arg(QDir::toNativeSeparators(path)));
}

// The part file beside the target, put in its place once it is complete.
class PartFile {
public:
    // For the target "/data/out.xlsx" the part file is "/data/.out.xlsx.teil", in the same folder,
    // so the final step is a rename within one directory. A part file left over from an earlier
    // run is removed first.
    explicit PartFile(const QString& target)
        : m_target(target), m_part(QFileInfo(target).absoluteDir().filePath(
                                QStringLiteral(".%1.teil").arg(QFileInfo(target).fileName()))) {
        QFile::remove(m_part);
    }
    // Without a successful commit, for example when an exception leaves the export, the incomplete
    // part file is deleted.
    ~PartFile() {
        if (!m_done)
            QFile::remove(m_part);
    }
    const QString& path() const { return m_part; }
    // QFile::rename does not replace an existing file, so the old target is removed first. m_done
    // is set only after the rename succeeds, so on either throw the destructor still deletes the
    // part file.
    void commit() {
        if (QFileInfo::exists(m_target) && !QFile::remove(m_target))
            throw EngineError(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.")
                                  .arg(QDir::toNativeSeparators(m_target)));
        if (!QFile::rename(m_part, m_target))
            throw EngineError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden.")
                                  .arg(QDir::toNativeSeparators(m_target)));
        m_done = true;
    }

private:
    QString m_target;
    QString m_part;
    bool m_done = false;
};

// Cells from stored values; texts are kept until the next row.
class VariantCells {
public:
    // One cell and one byte buffer per column. A Text cell's pointer refers into m_texts, so it
    // stays valid until the same column is set again.
    explicit VariantCells(qsizetype columns) : m_cells(size_t(columns)), m_texts(columns) {}
    const SheetCell* cells() const { return m_cells.data(); }
    void set(qsizetype column, const QVariant& value) {
        SheetCell& cell = m_cells[size_t(column)];
        // The reset makes null and invalid values come out as Kind::Null, with nothing left over
        // from the previous row.
        cell = SheetCell{};
        if (value.isNull() || !value.isValid())
            return;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            cell.kind = SheetCell::Kind::Integer;
            cell.integer = value.toLongLong();
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            cell.kind = SheetCell::Kind::Real;
            cell.real = value.toDouble();
            return;
        // Dates are written as ISO text in yyyy-MM-dd form, matching how the table stores them.
        case QMetaType::QDate:
            m_texts[column] = value.toDate().toString(Qt::ISODate).toUtf8();
            break;
        // Strings and all other types use QVariant::toString; a type it cannot convert gives an
        // empty Text cell, not a null one.
        default:
            m_texts[column] = value.toString().toUtf8();
            break;
        }
        cell.kind = SheetCell::Kind::Text;
        // Points into m_texts[column]; the writer must use the cell before set is called again for
        // this column.
        cell.text = m_texts[column].constData();
        cell.length = int(m_texts[column].size());
    }

private:
    std::vector<SheetCell> m_cells;
    QList<QByteArray> m_texts;
};

// Text and blob cells point into sqlite's own buffer, which is valid only until the statement
// steps, so the writer must take the row inside the streaming callback. SQLITE_NULL falls to the
// default and stays Kind::Null.
SheetCell statementCell(sqlite3_stmt* stmt, int column) {
    SheetCell cell;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        cell.kind = SheetCell::Kind::Integer;
        cell.integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = SheetCell::Kind::Real;
        cell.real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        cell.kind = SheetCell::Kind::Text;
        cell.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        cell.length = sqlite3_column_bytes(stmt, column);
        break;
    default:
        break;
    }
    return cell;
}

// With an empty Progress nothing is called; `rows` counts rows, not bytes.
void tell(const Progress& progress, qint64 rows) {
    if (progress && rows % ProgressStep == 0)
        progress(rows);
}

FieldList chosenFields(const DataSet& rows, const QList<int>& columns) {
    FieldList fields;
    for (int c : columns)
        fields.append(rows.field(c));
    return fields;
}

} // namespace

std::optional<Format> formatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

// The DataSet is first fetched completely, in steps of 100000 records, so that recordCount covers
// all rows. `columns` holds field indexes of `rows` and sets the order of both the header and each
// row's cells.
qint64 exportRows(DataSet& rows, const QList<int>& columns, const QString& path,
                  const Progress& progress) {
    const Format format = requireFormat(path);
    while (rows.canFetchMore())
        rows.fetchMore(100000);
    PartFile part(path);
    qint64 written = 0;
    {
        // The writer lives in this block so it is destroyed, and its file closed, before commit
        // renames the part file.
        const std::unique_ptr<SheetWriter> writer = writerFor(format, part.path());
        writer->begin(chosenFields(rows, columns));
        VariantCells cells(columns.size());
        const int count = rows.recordCount();
        for (int r = 0; r < count; ++r) {
            for (qsizetype c = 0; c < columns.size(); ++c)
                cells.set(c, rows.storedValueAt(r, columns[c]));
            writer->addRow(cells.cells());
            tell(progress, ++written);
        }
        writer->finish();
    }
    part.commit();
    return written;
}

qint64 exportQuery(Query& query, const QString& path, const Progress& progress) {
    const Format format = requireFormat(path);
    PartFile part(path);
    qint64 written = 0;
    {
        const std::unique_ptr<SheetWriter> writer = writerFor(format, part.path());
        writer->begin(query.fields());
        const int columns = query.fieldCount();
        VariantCells stored(columns);
        // Rows the query has already fetched are written from their stored values. streamRest then
        // hands over the remaining rows straight from the statement, without keeping them.
        for (int r = 0; r < query.fetchedRecordCount(); ++r) {
            for (int c = 0; c < columns; ++c)
                stored.set(c, query.storedValueAt(r, c));
            writer->addRow(stored.cells());
            tell(progress, ++written);
        }
        // One cell array is reused for each streamed row; its text pointers are valid only during
        // that call of the lambda.
        std::vector<SheetCell> cells(static_cast<size_t>(columns));
        query.streamRest([&](sqlite3_stmt* stmt) {
            for (int c = 0; c < columns; ++c)
                cells[static_cast<size_t>(c)] = statementCell(stmt, c);
            writer->addRow(cells.data());
            tell(progress, ++written);
        });
        writer->finish();
    }
    part.commit();
    return written;
}

} // namespace qv::sheetexport
