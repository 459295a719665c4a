#include "components/widgets/TQVModalDialog.h"

#include "components/TQVComponent.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace qv {

TQVModalDialog::TQVModalDialog(Table* table, const TQVComponent& owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_table(table), m_source(new DataSource(table, this)) {
    setObjectName(QStringLiteral("TQVModalDialog"));
    setWindowTitle(QStringLiteral("TQV-Modal"));
    Caption = new GradientCaption(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setColorsFrom(owner);
    const QList<int> shown = table->visibleFields();
    if (shown.size() == 1 && table->fieldCount() > 1) {
        m_listField = shown.constFirst();
        Caption->setText(QStringLiteral("Liste: %1").arg(table->field(m_listField).name));
        // A row carries one entry of every list: deleting an entry of the
        // list shown must leave the other lists alone.
        m_table->beforeDelete = [this](DataSet&) {
            removeListEntry();
            throw Abort();
        };
    }

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_source);
    DBGrid1->setShowTitles(false);
    DBGrid1->setShowIndicator(false);
    DBGrid1->setConfirmDelete(true);
    // Entering the grid begins the change of the current row.
    connect(DBGrid1, &DBGrid::entered, this, [this] {
        try {
            if (m_table->isActive() && !m_table->isEditing())
                m_table->edit();
        } catch (const EngineError& e) {
            DialogService::instance().error(e.message(), this);
        }
    });

    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(false);
    BOK->setAutoDefault(false);
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    // The buttons leave the focus in the grid: leaving it would save the row
    // being typed before "Cancel" could drop it.
    BOK->setFocusPolicy(Qt::NoFocus);
    BCancel->setFocusPolicy(Qt::NoFocus);
    connect(BOK, &QPushButton::clicked, this, &TQVModalDialog::okClick);
    connect(BCancel, &QPushButton::clicked, this, &TQVModalDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(Caption);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addWidget(DBGrid1, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    setFixedSize(360, 380);
}

void TQVModalDialog::okClick() {
    DBGrid1->commitEditor();
    try {
        // A new row left untouched is dropped, not saved empty.
        m_table->checkBrowseMode();
    } catch (const EngineError& e) {
        // Nothing typed is dropped unseen: the user corrects it or cancels.
        DialogService::instance().error(e.message(), this);
        return;
    } catch (const Abort&) {
        return;
    }
    accept();
}

// Empties the current row's cell of the list shown and closes the gap: the
// entries below move up by one row. A last row left without any entry goes.
// All of it in one transaction.
void TQVModalDialog::removeListEntry() {
    Table& t = *m_table;
    t.checkBrowseMode();
    const int from = t.recNo();
    const int count = t.recordCount();
    if (from < 0 || count == 0)
        return;
    t.beginTransaction();
    try {
        for (int row = from; row < count; ++row) {
            const QVariant next =
                row + 1 < count ? t.storedValueAt(row + 1, m_listField) : QVariant();
            t.moveTo(row);
            t.edit();
            t.setValue(m_listField, next);
            t.post();
        }
        t.moveTo(count - 1);
        if (rowIsEmpty(t, count - 1)) {
            auto handler = std::exchange(t.beforeDelete, {});
            t.deleteRecord();
            t.beforeDelete = std::move(handler);
        }
        t.commitTransaction();
    } catch (...) {
        t.rollbackTransaction();
        throw;
    }
    if (t.recordCount() > 0)
        t.moveTo(std::min(from, t.recordCount() - 1));
}

bool TQVModalDialog::rowIsEmpty(const Table& table, int row) {
    for (int field = 0; field < table.fieldCount(); ++field) {
        if (!table.storedValueAt(row, field).toString().isEmpty())
            return false;
    }
    return true;
}

void TQVModalDialog::reject() {
    if (m_table->isActive())
        m_table->cancel();
    QDialog::reject();
}

} // namespace qv
