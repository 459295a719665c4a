#pragma once

#include "store/DataSet.h"
#include "store/RowStore.h"

#include <QStringList>

namespace qv {

// A query object: an SQL text of the local dialect run over the tables of its
// data folder. Opening reads the whole result (no lock stays on the tables);
// the result is read like a table and cannot be edited.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);

    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    QStringList sqlLines() const { return m_lines; }
    void clearSql() { m_lines.clear(); }
    void addSqlLine(const QString& line) { m_lines.append(line); }
    void setSql(const QString& text) { m_lines = QStringList{text}; }

    // The SQLite text the last open ran (for diagnostics and benchmarks).
    QString translatedSql() const { return m_translated; }

protected:
    void doOpen() override;
    void doClose() override;
    qsizetype storedRowCount() const override { return m_rows.rowCount(); }
    Row readRow(qsizetype row) const override { return m_rows.row(row); }
    QVariant readValue(qsizetype row, int field) const override { return m_rows.value(row, field); }

private:
    QStringList m_lines;
    QString m_translated;
    RowStore m_rows;
};

} // namespace qv
