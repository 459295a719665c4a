#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace qv {

class DataSet;

// A grid's view of a table or query object. Rows are read when the view asks
// for them, so a million rows cost only their row numbers. Editing a cell
// puts the data set into edit mode; moving to another row posts the change,
// as data-aware grids do.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    // The data set shown (may change at run time: a data source pointed at a
    // table or at a query).
    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_dataSet; }

    // The grid's columns by field name, in order; empty means the visible fields.
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const { return m_columns; }
    void setColumnTitle(int column, const QString& title);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int fieldOfColumn(int column) const; // -1 when the data set lacks the field
    int columnOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // An edit the engine refused; the grid shows the message.
    void errorOccurred(const QString& message);

private:
    void attach();
    void detach();
    void rebuildColumns();

    QPointer<DataSet> m_dataSet;
    QStringList m_columns;
    QMap<int, QString> m_titles;
    QVector<int> m_fieldOfColumn;
    bool m_readOnly = false;
    int m_rowCount = 0; // as the views know it; changes only between begin/end
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qv
