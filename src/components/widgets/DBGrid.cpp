#include "components/widgets/DBGrid.h"

#include "components/widgets/DateMask.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/FieldDataLink.h"
#include "components/widgets/InputErrorReport.h"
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
        // The user was told about this text already.
        if (m_grid->isRefusedInput(editor, text))
            return;
        m_grid->m_lastError.clear();
        const bool taken = model->setData(index, text, Qt::EditRole);
        m_grid->noteCommit(editor, index, text, taken);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // A message box or another program taking the focus ends no edit.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                QApplication::activeModalWidget())
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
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
    connect(m_model, &DataSetModel::errorOccurred, this, [this](const QString& message) {
        m_lastError = message;
        showError(message);
    });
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
                   << connect(ds, &DataSet::currentChanged, this, &DBGrid::syncFromDataSet)
                   << connect(ds, &DataSet::stateChanged, this, [this] {
                          // The record's changes were dropped: so is the text
                          // it refused.
                          DataSet* followed = m_follower.followed();
                          if (hasRefusedInput() && followed && !followed->isEditing()) {
                              QWidget* editor = m_refusedEditor;
                              dropRefusedInput();
                              QTableView::closeEditor(editor,
                                                      QAbstractItemDelegate::RevertModelCache);
                          }
                      });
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
    if (hasRefusedInput()) {
        // The cell with the refused text stays the current one; its open
        // editor shows why, the user was told when it was refused.
        if (current != QModelIndex(m_refusedIndex)) {
            m_syncing = true;
            selectionModel()->setCurrentIndex(m_refusedIndex, QItemSelectionModel::ClearAndSelect);
            m_syncing = false;
            returnToRefusedInput();
        }
        return;
    }
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || current.row() == ds->recNo())
        return;
    // One action of the user tries to leave a refusing row once.
    if (!(m_inUserAction && m_moveRefused)) {
        try {
            ds->moveTo(current.row());
        } catch (const EngineError& e) {
            refuseMove(e.message());
        } catch (const Abort&) {
            refuseMove(QString());
        }
    }
    // The row the data set stands on now (it stays when the row it left could
    // not be saved).
    syncFromDataSet();
}

void DBGrid::refuseMove(const QString& message) {
    if (m_inUserAction && m_moveRefused)
        return;
    m_moveRefused = true;
    if (!message.isEmpty())
        showError(message);
}

template <typename Action> void DBGrid::runUserAction(Action action) {
    const bool outer = !m_inUserAction;
    if (outer) {
        m_inUserAction = true;
        m_moveRefused = false;
    }
    action();
    if (!outer)
        return;
    m_inUserAction = false;
    m_moveRefused = false;
    // A click or key may have marked a row the data set did not move to:
    // the marked row is the one the data set stands on.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel() &&
        selectionModel()->selectedIndexes() != QModelIndexList{current})
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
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
    runUserAction([this, event] { handleKey(event); });
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    runUserAction([this, event] { QTableView::mousePressEvent(event); });
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event) {
    runUserAction([this, event] { QTableView::mouseReleaseEvent(event); });
}

void DBGrid::handleKey(QKeyEvent* event) {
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
    runUserAction([this, event] {
        if (m_model->rowCount() == 0 && appendRow()) {
            setCurrentIndex(m_model->index(0, 0));
            edit(currentIndex());
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    });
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

bool DBGrid::editsSameRecord(QWidget* widget) const {
    DataSet* ds = dataSet();
    for (QWidget* w = widget; w && ds; w = w->parentWidget()) {
        auto* link = w->findChild<FieldDataLink*>(QString(), Qt::FindDirectChildrenOnly);
        if (link && link->dataSet() == ds)
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void DBGrid::onFocusChanged(QWidget* old, QWidget* now) {
    Q_UNUSED(old)
    if (!m_hasFocus || !now || isInside(now))
        return;
    // A message box, a drop-down list or another window has the focus only
    // for a moment.
    if (now->window() != window() || QApplication::activePopupWidget())
        return;
    // The focus may come back to this window while the action that took it
    // shows a message already (a click into a window that was not active).
    const bool actionTells = QApplication::activeModalWidget() != nullptr;
    // The focus went elsewhere in the program (not merely to another
    // application): take what was typed here.
    m_hasFocus = false;
    if (!commitEditor()) {
        returnAfterAction(QString());
        return;
    }
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || !ds->isEditing())
        return;
    // A control that edits the same record goes on with it; a new record
    // stays new until it is saved or dropped, whatever gets the focus.
    if (editsSameRecord(now) || (ds->state() == DataSet::State::Insert && !ds->isModified()))
        return;
    try {
        ds->checkBrowseMode();
    } catch (const EngineError& e) {
        returnAfterAction(actionTells ? QString() : e.message());
    } catch (const Abort&) {
    }
}

void DBGrid::returnAfterAction(const QString& message) {
    // Told once the action that took the focus away is over, unless that
    // action told the user already; the focus comes back for correcting.
    const int shownBefore = inputerror::shownCount();
    inputerror::whenActionIsOver(this, [this, message, shownBefore] {
        if (!message.isEmpty() && inputerror::shownCount() == shownBefore)
            showError(message);
        if (!isVisible())
            return;
        m_hasFocus = true;
        if (hasRefusedInput())
            returnToRefusedInput();
        else
            setFocus(Qt::OtherFocusReason);
    });
}

bool DBGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState)
        return !hasRefusedInput();
    QWidget* editor = m_delegate->openEditor();
    if (!editor)
        return !hasRefusedInput();
    commitData(editor);
    if (editor == m_refusedEditor) {
        returnToRefusedInput();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor && editor == m_refusedEditor) {
        // Only Escape closes an editor whose text the record refused.
        if (hint != QAbstractItemDelegate::RevertModelCache) {
            returnToRefusedInput();
            return;
        }
        dropRefusedInput();
    }
    QTableView::closeEditor(editor, hint);
}

bool DBGrid::isRefusedInput(QWidget* editor, const QString& text) const {
    return editor && editor == m_refusedEditor && text == m_refusedText;
}

void DBGrid::noteCommit(QWidget* editor, const QModelIndex& index, const QString& text,
                        bool taken) {
    if (taken || m_lastError.isEmpty()) {
        if (editor == m_refusedEditor)
            dropRefusedInput();
        return;
    }
    m_refusedEditor = editor;
    m_refusedIndex = index;
    m_refusedText = text;
    if (DataSet* ds = dataSet())
        ds->holdRefusedInput(this, m_lastError);
}

void DBGrid::dropRefusedInput() {
    if (DataSet* ds = dataSet())
        ds->releaseRefusedInput(this);
    m_refusedEditor = nullptr;
    m_refusedIndex = QPersistentModelIndex();
    m_refusedText.clear();
}

void DBGrid::returnToRefusedInput() {
    if (!m_refusedEditor)
        return;
    m_hasFocus = true;
    // Once the focus change under way is over: leaving, the editor would
    // drop the selection again.
    inputerror::whenActionIsOver(m_refusedEditor, [this, editor = m_refusedEditor] {
        if (!isVisible() || editor != m_refusedEditor)
            return;
        m_hasFocus = true;
        editor->setFocus(Qt::OtherFocusReason);
        // Selected, the refused text gives way to the corrected one as it is typed.
        auto* edit = qobject_cast<QLineEdit*>(editor.data());
        if (auto* combo = qobject_cast<QComboBox*>(editor.data()))
            edit = combo->lineEdit();
        if (edit)
            edit->selectAll();
    });
}

bool DBGrid::postPendingEdit() {
    if (m_posting)
        return false;
    m_posting = true;
    bool ok = commitEditor();
    DataSet* ds = dataSet();
    try {
        if (ok && ds && ds->isActive())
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
    inputerror::show(message, window());
}

} // namespace qv
