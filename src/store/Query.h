#pragma once

#include "store/Connection.h"
#include "store/DataSet.h"
#include "store/LocalSql.h"
#include "store/RowStore.h"
#include "store/StreamedRow.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace qv {

// A query object: an SQL text of the local dialect run over the tables of its
// data folder, read like a table and never edited.
//
// Rows are read as they are asked for: opening reads the first rows, a grid
// or a loop reads on. While rows are left to read, the query keeps its
// statement open, which holds a read lock on the files it names; any write to
// one of those files first makes the query read the rest and let go
// (releaseFile), so a lock never stands in the program's own way.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    QStringList sqlLines() const { return m_lines; }
    void clearSql() { m_lines.clear(); }
    void addSqlLine(const QString& line) { m_lines.append(line); }
    void setSql(const QString& text) { m_lines = QStringList{text}; }

    // The SQLite text the last open ran, and the files it attached.
    QString translatedSql() const { return m_translation.sql; }
    const TranslatedSql& translation() const { return m_translation; }

    // SQLite expressions evaluated over the whole result, in SQLite, without
    // reading the rows here: {"TOTAL(\"Betrag\")", "COUNT(*)"}. Result
    // columns are named as the fields are. Throws EngineError.
    QVariantList aggregate(const QStringList& expressions) const;

    int fetchedRecordCount() const override { return int(m_rows.rowCount()); }
    bool canFetchMore() const override { return isActive() && !m_exhausted; }
    void fetchMore(int rows) override;
    void fetchAll();

    // Writes every row of the result through `insert` (parameters 1..n in
    // field order), reading the rest of the result first.
    void insertAllRows(sqlite3_stmt* insert);

    // Hands each row not read yet to `visit`, straight from the statement and
    // without keeping it; the query is at its end afterwards and holds only
    // the rows read before. For a query object of the caller's own (an
    // export), not for one a grid shows.
    void streamRest(const std::function<void(sqlite3_stmt*)>& visit);
    // The same for a query that has read no rows yet, each row seen through
    // a StreamedRow: every row of the result, none kept.
    void streamRows(const std::function<void(const StreamedRow&)>& visit);
    // Makes every query that still reads `filePath` read the rest of its
    // rows and let the file go.
    static void releaseFile(const QString& filePath);

    // A free query may take at most this much memory: SQLite's working memory
    // and the rows kept here together (512 MB unless set otherwise). A query
    // that needs more stops with a German message; so does a single value
    // longer than an eighth of it.
    static qint64 memoryCeiling();
    static void setMemoryCeiling(qint64 bytes);

    // Called now and then while the statement works (many times a second);
    // returning true stops the statement ("Die Abfrage wurde abgebrochen.").
    // A window runs its events here to show progress and a cancel button.
    using ProgressCallback = std::function<bool()>;
    void setProgressCallback(ProgressCallback callback) { m_progress = std::move(callback); }

    // A copy that runs this query's statement on a connection of its own,
    // straight into a table file, is put under the same progress callback
    // and ceilings; the file it writes may grow to the ceiling.
    void watchConnection(sqlite3* db);
    // The German message for a failure on a watched connection: stopped by
    // the callback, past a ceiling, or `engineMessage`.
    QString watchedFailure(sqlite3* db, const QString& engineMessage) const;

    // Hands every row of the result to `onRow` as it is read, keeping none of
    // them beyond the first ones, and closes the query: for output that goes
    // elsewhere, however long the result is. Throws EngineError.
    void streamRows(const std::function<void(const Row&)>& onRow);

protected:
    void doOpen() override;
    void doClose() override;
    qsizetype storedRowCount() const override;
    bool hasStoredRow(qsizetype row) const override;
    bool defersFirstRow() const override { return m_rows.rowCount() == 0 && !m_exhausted; }
    Row readRow(qsizetype row) const override { return m_rows.row(row); }
    QVariant readValue(qsizetype row, int field) const override { return m_rows.value(row, field); }

private:
    void read(qsizetype upTo); // reads until `upTo` rows are there or the result ends
    void finish();             // the statement is done: let the files go
    static int onProgress(void* query);
    QString stepFailure() const; // the German message after a failed step
    bool overCeiling() const;

    QStringList m_lines;
    TranslatedSql m_translation;
    RowStore m_rows;
    std::unique_ptr<Connection> m_connection;
    Statement m_statement;
    bool m_exhausted = true;
    ProgressCallback m_progress;
    bool m_cancelled = false;
    bool m_stoppedAtCeiling = false;
};

} // namespace qv
