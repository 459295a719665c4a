/*
 * Presents a DataSet to Qt item views as a flat table. Each column maps to a field index, taken
 * either from a list of field names or from the data set's visible fields. The model keeps its own
 * row count, which starts at the data set's fetched count and is changed only inside the begin and
 * end calls that the insert, remove and fetch signals trigger. Cell text is read on demand through
 * displayTextAt and editTextAt. Edits go through moveTo, edit and setText, and their EngineErrors
 * turn into errorOccurred.
 */
#include "store/DataSetModel.h"

#include "store/DataSet.h"
#include "store/EngineError.h"

namespace qv {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {
}

namespace {
int currentCount(const DataSet* dataSet) {
    // The fetched count is used, not the full count, so a query shows only the rows read so far.
    // Without an active set the model is empty.
    return dataSet && dataSet->isActive() ? dataSet->fetchedRecordCount() : 0;
}
} // namespace

void DataSetModel::setDataSet(DataSet* dataSet) {
    if (m_dataSet == dataSet)
        return;
    beginResetModel();
    // Connections to the old set are cut before switching, so it can no longer change this model.
    detach();
    m_dataSet = dataSet;
    attach();
    rebuildColumns();
    m_rowCount = currentCount(m_dataSet);
    endResetModel();
}

void DataSetModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    // An empty list means the columns follow the set's visible fields.
    m_columns = fieldNames;
    rebuildColumns();
    m_rowCount = currentCount(m_dataSet);
    endResetModel();
}

void DataSetModel::setColumnTitle(int column, const QString& title) {
    // A title takes precedence over every other header text for its column.
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::rebuildColumns() {
    m_fieldOfColumn.clear();
    if (!m_columns.isEmpty()) {
        for (const QString& name : std::as_const(m_columns))
            m_fieldOfColumn.append(m_dataSet ? m_dataSet->fieldIndex(name) : -1);
    } else if (m_dataSet) {
        // Visibility changes emit rowsReset, whose handler rebuilds these columns.
        for (int f : m_dataSet->visibleFields())
            m_fieldOfColumn.append(f);
    }
}

void DataSetModel::attach() {
    if (!m_dataSet)
        return;
    // A new filter, a re-read or opening and closing can change both columns and rows, so the
    // model is rebuilt whole.
    auto reset = [this] {
        beginResetModel();
        rebuildColumns();
        m_rowCount = currentCount(m_dataSet);
        endResetModel();
    };
    m_connections << connect(m_dataSet, &DataSet::rowsReset, this, reset)
                  << connect(m_dataSet, &DataSet::activeChanged, this, reset)
                  << connect(m_dataSet, &DataSet::rowAboutToBeInserted, this,
                             [this](int row) { beginInsertRows({}, row, row); })
                  << connect(m_dataSet, &DataSet::rowInserted, this,
                             [this] {
                                 // The count grows between the begin and end calls, so views see
                                 // the new count when the insert ends.
                                 ++m_rowCount;
                                 endInsertRows();
                             })
                  << connect(m_dataSet, &DataSet::rowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows({}, row, row); })
                  << connect(m_dataSet, &DataSet::rowRemoved, this,
                             [this] {
                                 --m_rowCount;
                                 endRemoveRows();
                             })
                  << connect(m_dataSet, &DataSet::rowsFetched, this,
                             [this](int count) {
                                 // A fetched count that is not larger is ignored. Example: growing
                                 // from 1000 to 2000 inserts rows 1000 to 1999.
                                 if (count <= m_rowCount)
                                     return;
                                 beginInsertRows({}, m_rowCount, count - 1);
                                 m_rowCount = count;
                                 endInsertRows();
                             })
                  << connect(m_dataSet, &DataSet::rowChanged, this, [this](int row) {
                         // Rows beyond the model's count, not yet fetched, are not announced.
                         if (row >= 0 && row < rowCount())
                             emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                     });
}

void DataSetModel::detach() {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

int DataSetModel::fieldOfColumn(int column) const {
    // A column out of range maps to -1.
    return m_fieldOfColumn.value(column, -1);
}

int DataSetModel::columnOfField(const QString& fieldName) const {
    if (!m_dataSet)
        return -1;
    const int f = m_dataSet->fieldIndex(fieldName);
    // The result is -1 when the field is unknown or not shown in any column.
    return f < 0 ? -1 : int(m_fieldOfColumn.indexOf(f));
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataSet && m_dataSet->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    // Rows are read 1000 at a time. The model's count grows only through rowsFetched.
    if (!parent.isValid() && m_dataSet)
        m_dataSet->fetchMore(1000); // rowsFetched tells the views
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fieldOfColumn.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataSet)
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->displayTextAt(index.row(), field);
    case Qt::EditRole:
        return m_dataSet->editTextAt(index.row(), field);
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned, all others left-aligned.
        if (m_dataSet->field(field).isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    // The order of precedence is the column title, then the name as given in the list, then the
    // field's own name.
    if (m_titles.contains(section))
        return m_titles.value(section);
    if (section < m_columns.size())
        return m_columns.at(section);
    const int field = fieldOfColumn(section);
    return field >= 0 && m_dataSet ? m_dataSet->field(field).name : QString();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_dataSet || m_readOnly || !m_dataSet->canModify())
        return f;
    const int field = fieldOfColumn(index.column());
    // AutoInc fields stay read-only, since setText refuses them.
    if (field >= 0 && m_dataSet->field(field).type != FieldType::AutoInc)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_dataSet)
        return false;
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return false;
    try {
        // Moving first may post the record on the old row. If that fails, the error is reported
        // here and the value is not taken.
        if (m_dataSet->recNo() != index.row())
            m_dataSet->moveTo(index.row());
        // Unchanged text: no edit, so an untouched new row stays droppable.
        if (value.toString() == m_dataSet->editTextAt(index.row(), field))
            return true;
        m_dataSet->edit();
        // edit() turns into insert() on an empty set, so typing into the empty table starts a new
        // record.
        m_dataSet->setText(field, value.toString());
        return true;
    } catch (const EngineError& e) {
        // An Abort thrown by a handler is swallowed silently. An EngineError is reported. In both
        // cases the view's edit is refused.
        emit errorOccurred(e.message());
    } catch (const Abort&) {
    }
    return false;
}

} // namespace qv
