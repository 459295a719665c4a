#pragma once

#include "components/DataSourceFollower.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableView>

namespace qv {

class DataSet;
class DataSetModel;
class DataSource;
class DBGridDelegate;

// One column of a grid: the field it shows, its title (empty: the field
// name) and its width in pixels (negative: a default width).
struct DBGridColumn {
    DBGridColumn(const QString& field, const QString& columnTitle = {}, int columnWidth = -1)
        : fieldName(field), title(columnTitle), width(columnWidth) {}
    QString fieldName;
    QString title;
    int width = -1;
};

// A data-aware grid over the data set of a data source. It follows the data
// set's current record and moves it when the user selects another row. Cells
// are edited in place; the changed row is saved when the user leaves it or
// leaves the grid for another control (not for a control that edits the same
// record). A cell text the record refuses stays in its open editor, which
// keeps the focus until it is corrected or undone. Insert inserts a row,
// Ctrl+Delete deletes the current one, Escape first closes the cell editor
// and then drops the pending change, Down on the last row appends a row.
// Errors of the table engine are shown through the dialog service.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    DataSource* dataSource() const { return m_follower.dataSource(); }
    void setDataSource(DataSource* source);
    DataSet* dataSet() const;
    DataSetModel* dataModel() const { return m_model; }

    // The columns shown, in order; empty: every visible field of the data set.
    void setColumns(const QList<DBGridColumn>& columns);
    const QList<DBGridColumn>& columnList() const { return m_columns; }
    // The field shown in `column`, empty when there is none.
    QString fieldNameOfColumn(int column) const;

    // A list of values offered by a drop-down editor in `column` (free text
    // stays possible). An empty list gives a plain editor.
    void setPickList(int column, const QStringList& values);
    QStringList pickList(int column) const { return m_pickLists.value(column); }

    void setShowTitles(bool show);    // the title row
    void setShowIndicator(bool show); // the row indicator column
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Takes the text of an open cell editor into the record; false when the
    // record refused it (the editor then stays open with the text).
    bool commitEditor();
    // Saves the row being edited, or drops a new row left untouched; an error
    // is shown. True when nothing is pending afterwards.
    bool postPendingEdit();

    // The grid that `widget` belongs to (the grid itself, a cell editor or its
    // drop-down list), or null.
    static DBGrid* owning(QWidget* widget);

    static inline const QString ConfirmDeleteText = QStringLiteral("Datensatz löschen?");
    // The question before Ctrl+Delete: ConfirmDeleteText and what the
    // current row shows, so that the user sees what goes.
    QString deleteQuestion() const;

signals:
    // The grid received the input focus from outside.
    void entered();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void attachDataSet();
    void syncFromDataSet();
    void applyColumnWidths();
    int fittingWidth(int column) const;
    bool canEdit() const;
    bool isInside(QWidget* widget) const;
    // Whether `widget` is a data-aware control over this grid's data set.
    bool editsSameRecord(QWidget* widget) const;
    void onFocusChanged(QWidget* old, QWidget* now);
    // Runs a key or mouse action of the user: a move to another row that the
    // data set refuses is tried once, and the row stays marked as the current.
    template <typename Action> void runUserAction(Action action);
    // What the cell editor's commit tells: the text was taken or refused.
    bool isRefusedInput(QWidget* editor, const QString& text) const;
    void noteCommit(QWidget* editor, const QModelIndex& index, const QString& text, bool taken);
    void dropRefusedInput();
    bool hasRefusedInput() const { return !m_refusedEditor.isNull(); }
    void returnToRefusedInput();
    // Shows why a move was refused, once in a user action.
    void refuseMove(const QString& message);
    // After the focus was taken away from a refusing record: `message` (when
    // not told meanwhile), and the focus back here.
    void returnAfterAction(const QString& message);
    void handleKey(QKeyEvent* event);
    void showError(const QString& message);
    bool appendRow();
    void insertRow();
    void deleteRow();
    int defaultColumn() const;

    DataSetModel* m_model;
    DBGridDelegate* m_delegate;
    DataSourceFollower m_follower{this, [this] {
                                      attachDataSet();
                                  }};
    QList<DBGridColumn> m_columns;
    QMap<int, QStringList> m_pickLists;
    bool m_readOnly = false;
    bool m_confirmDelete = false;
    bool m_syncing = false;
    bool m_posting = false;
    bool m_hasFocus = false;
    bool m_inUserAction = false;
    bool m_moveRefused = false; // in the running user action
    QString m_lastError;
    // A cell text the record refused, and the editor that still holds it.
    QPointer<QWidget> m_refusedEditor;
    QPersistentModelIndex m_refusedIndex;
    QString m_refusedText;

    friend class DBGridDelegate;
};

} // namespace qv
