#include "components/widgets/DBGrid.h"

#include "components/widgets/DateMask.h"
#include "components/widgets/DialogService.h"
#include "store/DataSet.h"
#include "store/DataSetModel.h"
#include "store/DataSource.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyledItemDelegate>

namespace qv {

namespace {
constexpr int MinimumFittedWidth = 60;
constexpr int MaximumFittedWidth = 320;
} // namespace

// Cell editors: a drop-down with the column's pick list, a masked input for
// dates, and plain inputs limited to the field's size.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const FieldDef* def = fieldOf(index);
        const QStringList picks = m_grid->pickList(index.column());
        QWidget* editor = nullptr;
        if (!picks.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(picks);
            if (def && def->type == FieldType::Text && def->size > 0)
                combo->lineEdit()->setMaxLength(def->size);
            editor = combo;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            if (def && def->type == FieldType::Date)
                datemask::apply(edit);
            else if (def && def->type == FieldType::Text && def->size > 0)
                edit->setMaxLength(def->size);
            editor = edit;
        }
        Q_UNUSED(option)
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = datemask::maskedText(edit);
        model->setData(index, text, Qt::EditRole);
    }

    QWidget* openEditor() const { return m_editor; }

private:
    const FieldDef* fieldOf(const QModelIndex& index) const {
        DataSet* ds = m_grid->dataSet();
        const int f = m_grid->dataModel()->fieldOfColumn(index.column());
        return ds && f >= 0 ? &ds->field(f) : nullptr;
    }

    DBGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
};

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_delegate(new DBGridDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    connect(m_model, &DataSetModel::errorOccurred, this, &DBGrid::showError);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        syncFromDataSet();
    });
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource* source) {
    if (m_follower.dataSource() == source)
        return;
    m_follower.setDataSource(source);
}

DataSet* DBGrid::dataSet() const {
    return m_follower.dataSet();
}

void DBGrid::attachDataSet() {
    DataSet* ds = m_follower.followCurrent();
    // While a row comes or goes, the view moves its current cell by itself;
    // that is no move of the user's. These are connected before the model's
    // own handlers, the ones that end it after them.
    auto holdStill = [this] {
        m_syncing = true;
    };
    auto follow = [this] {
        m_syncing = false;
        syncFromDataSet();
    };
    if (ds) {
        m_follower << connect(ds, &DataSet::rowAboutToBeInserted, this, holdStill)
                   << connect(ds, &DataSet::rowAboutToBeRemoved, this, holdStill);
    }
    m_model->setDataSet(ds);
    if (ds) {
        m_follower << connect(ds, &DataSet::rowInserted, this, follow)
                   << connect(ds, &DataSet::rowRemoved, this, follow)
                   << connect(ds, &DataSet::currentChanged, this, &DBGrid::syncFromDataSet);
    }
    applyColumnWidths();
    syncFromDataSet();
}

void DBGrid::setColumns(const QList<DBGridColumn>& columns) {
    m_columns = columns;
    QStringList names;
    for (const DBGridColumn& c : columns)
        names.append(c.fieldName);
    m_model->setColumns(names);
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].title.isEmpty())
            m_model->setColumnTitle(i, columns[i].title);
    }
    applyColumnWidths();
}

QString DBGrid::fieldNameOfColumn(int column) const {
    if (column >= 0 && column < m_columns.size())
        return m_columns[column].fieldName;
    const int f = m_model->fieldOfColumn(column);
    DataSet* ds = dataSet();
    return ds && f >= 0 ? ds->field(f).name : QString();
}

void DBGrid::setPickList(int column, const QStringList& values) {
    if (values.isEmpty())
        m_pickLists.remove(column);
    else
        m_pickLists.insert(column, values);
}

void DBGrid::setShowTitles(bool show) {
    horizontalHeader()->setVisible(show);
}

void DBGrid::setShowIndicator(bool show) {
    verticalHeader()->setVisible(show);
}

void DBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
}

// A column without a width of its own fits its title and the rows read so
// far (a screenful is enough: the rest is not read just to measure it).
void DBGrid::applyColumnWidths() {
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int width = i < m_columns.size() ? m_columns[i].width : -1;
        setColumnWidth(i, width > 0 ? width : fittingWidth(i));
    }
}

int DBGrid::fittingWidth(int column) const {
    constexpr int MeasuredRows = 60;
    constexpr int Padding = 16;
    const QFontMetrics metrics = fontMetrics();
    int widest = horizontalHeader()->fontMetrics().horizontalAdvance(
                     m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                 Padding;
    const int rows = std::min(m_model->rowCount(), MeasuredRows);
    for (int row = 0; row < rows; ++row) {
        const QString text = m_model->index(row, column).data(Qt::DisplayRole).toString();
        widest = std::max(widest, metrics.horizontalAdvance(text) + Padding);
    }
    return std::clamp(widest, MinimumFittedWidth, MaximumFittedWidth);
}

int DBGrid::defaultColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void DBGrid::syncFromDataSet() {
    if (m_syncing)
        return;
    DataSet* ds = dataSet();
    const int row = ds && ds->isActive() ? ds->recNo() : -1;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex wanted =
        m_model->index(row, std::min(defaultColumn(), m_model->columnCount() - 1));
    if (currentIndex() == wanted)
        return;
    m_syncing = true;
    selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
    scrollTo(wanted);
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || current.row() == ds->recNo())
        return;
    try {
        ds->moveTo(current.row());
    } catch (const EngineError& e) {
        showError(e.message());
    } catch (const Abort&) {
    }
    // The row the data set stands on now (it stays when the row it left could
    // not be saved).
    syncFromDataSet();
}

bool DBGrid::canEdit() const {
    DataSet* ds = dataSet();
    return !m_readOnly && ds && ds->isActive() && ds->canModify();
}

bool DBGrid::appendRow() {
    DataSet* ds = dataSet();
    if (!canEdit())
        return false;
    // A new row that was left untouched is not followed by another one.
    if (ds->state() == DataSet::State::Insert && !ds->isModified())
        return false;
    try {
        ds->checkBrowseMode();
        ds->append();
        return true;
    } catch (const EngineError& e) {
        showError(e.message());
    } catch (const Abort&) {
    }
    return false;
}

void DBGrid::insertRow() {
    if (!canEdit())
        return;
    try {
        dataSet()->insert();
    } catch (const EngineError& e) {
        showError(e.message());
    } catch (const Abort&) {
    }
}

QString DBGrid::deleteQuestion() const {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    QStringList shown;
    for (int column = 0; row >= 0 && column < m_model->columnCount(); ++column) {
        const QString text = m_model->index(row, column).data().toString().trimmed();
        if (!text.isEmpty())
            shown.append(text);
    }
    if (shown.isEmpty())
        return ConfirmDeleteText;
    return ConfirmDeleteText + QStringLiteral("\n\n") + shown.join(QStringLiteral(" · "));
}

void DBGrid::deleteRow() {
    DataSet* ds = dataSet();
    if (!canEdit() || ds->recordCount() == 0)
        return;
    if (m_confirmDelete && ds->state() != DataSet::State::Insert &&
        !DialogService::instance().confirm(deleteQuestion(), window()))
        return;
    try {
        ds->deleteRecord();
    } catch (const EngineError& e) {
        showError(e.message());
    } catch (const Abort&) {
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    DataSet* ds = dataSet();
    const bool lastRow =
        m_model->rowCount() == 0 || currentIndex().row() == m_model->rowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (event->modifiers() == Qt::NoModifier) {
            insertRow();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (event->modifiers() & Qt::ControlModifier) {
            deleteRow();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (ds && ds->isEditing()) {
            ds->cancel();
            return;
        }
        break;
    case Qt::Key_Down:
        if (lastRow && event->modifiers() == Qt::NoModifier) {
            appendRow();
            return;
        }
        break;
    default:
        // Typing into an empty grid begins its first row.
        if (m_model->rowCount() == 0 && !event->text().isEmpty() && event->text()[0].isPrint() &&
            appendRow()) {
            setCurrentIndex(m_model->index(0, 0));
        }
        break;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_model->rowCount() == 0 && appendRow()) {
        setCurrentIndex(m_model->index(0, 0));
        edit(currentIndex());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DBGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!m_hasFocus) {
        m_hasFocus = true;
        emit entered();
    }
}

bool DBGrid::isInside(QWidget* widget) const {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

DBGrid* DBGrid::owning(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<DBGrid*>(w))
            return grid;
    }
    return nullptr;
}

void DBGrid::onFocusChanged(QWidget* old, QWidget* now) {
    Q_UNUSED(old)
    if (!m_hasFocus || !now || isInside(now))
        return;
    // A message box over the window may be asking about this very row: it
    // stays pending until the answer says what becomes of it.
    if (qobject_cast<QMessageBox*>(now->window()))
        return;
    // The focus went elsewhere in the program (not merely to another
    // application): save what was typed here.
    m_hasFocus = false;
    postPendingEdit();
}

void DBGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = m_delegate->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DBGrid::postPendingEdit() {
    if (m_posting)
        return false;
    m_posting = true;
    bool ok = true;
    commitEditor();
    DataSet* ds = dataSet();
    try {
        if (ds && ds->isActive())
            ds->checkBrowseMode();
    } catch (const EngineError& e) {
        ok = false;
        showError(e.message());
    } catch (const Abort&) {
        ok = false;
    }
    m_posting = false;
    return ok;
}

void DBGrid::showError(const QString& message) {
    DialogService::instance().error(message, window());
}

} // namespace qv
