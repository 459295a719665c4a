/*
 * Builds a row of eight tool buttons from the Looks table, keyed by Button in m_buttons, each
 * routed to clickButton. m_follower tracks the data source's data set, and attachDataSet connects
 * its signals to updateButtons, which enables each button from the active state, current row, row
 * count and editing state. clickButton first takes pending input from a grid cell editor and from
 * the record, then makes one data set call, and shows engine errors. Buttons are refreshed and
 * buttonClicked emitted after every click.
 */
#include "components/widgets/DBNavigator.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/FieldDataLink.h"
#include "components/widgets/InputErrorReport.h"
#include "store/DataSet.h"
#include "store/DataSource.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>

namespace qv {

namespace {
struct ButtonLook {
    DBNavigator::Button button;
    const char* name;
    const char* glyph;
    const char* hint;
};

// The table order is the left-to-right order of the buttons, and each name becomes the button's
// object name.
const ButtonLook Looks[] = {
    {DBNavigator::First, "NBFirst", "|◀", "Erster Datensatz"},
    {DBNavigator::Prior, "NBPrior", "◀", "Vorheriger Datensatz"},
    {DBNavigator::Next, "NBNext", "▶", "Nächster Datensatz"},
    {DBNavigator::Last, "NBLast", "▶|", "Letzter Datensatz"},
    {DBNavigator::Insert, "NBInsert", "+", "Datensatz einfügen"},
    {DBNavigator::Delete, "NBDelete", "−", "Datensatz löschen"},
    {DBNavigator::Post, "NBPost", "✓", "Änderungen speichern"},
    {DBNavigator::Cancel, "NBCancel", "✕", "Änderungen verwerfen"},
};
} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonLook& look : Looks) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(look.name));
        b->setText(QString::fromUtf8(look.glyph));
        b->setToolTip(QString::fromUtf8(look.hint));
        b->setAutoRaise(false);
        b->setMinimumWidth(26);
        const Button which = look.button;
        connect(b, &QToolButton::clicked, this, [this, which] { clickButton(which); });
        layout->addWidget(b);
        m_buttons.insert(which, b);
    }
    // The stretch keeps the buttons packed on the left.
    layout->addStretch(1);
    // With no data set yet, active is false, so every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source) {
    if (m_follower.dataSource() == source)
        return;
    m_follower.setDataSource(source);
}

DataSet* DBNavigator::dataSet() const {
    return m_follower.dataSet();
}

void DBNavigator::attachDataSet() {
    if (DataSet* ds = m_follower.followCurrent()) {
        for (auto signal : {&DataSet::currentChanged, &DataSet::rowInserted, &DataSet::rowRemoved})
            m_follower << connect(ds, signal, this, &DBNavigator::updateButtons);
        m_follower << connect(ds, &DataSet::stateChanged, this, &DBNavigator::updateButtons)
                   << connect(ds, &DataSet::rowsReset, this, &DBNavigator::updateButtons)
                   << connect(ds, &DataSet::activeChanged, this, &DBNavigator::updateButtons);
    }
    // This also runs when followCurrent gives null, so losing the data set disables the buttons.
    updateButtons();
}

void DBNavigator::setVisibleButtons(Buttons buttons) {
    m_visible = buttons;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(m_visible.testFlag(it.key()));
}

void DBNavigator::updateButtons() {
    DataSet* ds = dataSet();
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool modifiable = active && ds->canModify();
    const int row = active ? ds->recNo() : -1;
    const int count = active ? ds->recordCount() : 0;
    m_buttons[First]->setEnabled(active && row > 0);
    m_buttons[Prior]->setEnabled(active && row > 0);
    // With 5 rows, row 3 enables Next and Last, but row 4 gives 4 < 4, which disables them.
    m_buttons[Next]->setEnabled(active && row >= 0 && row < count - 1);
    m_buttons[Last]->setEnabled(active && row >= 0 && row < count - 1);
    m_buttons[Insert]->setEnabled(modifiable);
    // Delete needs at least one row.
    m_buttons[Delete]->setEnabled(modifiable && count > 0);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}

void DBNavigator::clickButton(Button which) {
    DataSet* ds = dataSet();
    if (!ds)
        return;
    // Cancel skips both steps below, so pending input is dropped rather than taken. Delete still
    // commits a grid's open editor but ignores a refusal and does not update the record. Any Abort
    // thrown in this block ends the click with no message.
    try {
        // A cell being edited in a grid of this data set counts as typed.
        if (DBGrid* grid = DBGrid::owning(QApplication::focusWidget());
            which != Cancel && grid && grid->dataSet() == ds && !grid->commitEditor() &&
            which != Delete)
            throw Abort(); // the grid keeps the refused text, the user was told
        // Leaving a record saves it: input that could not be taken stops that.
        if (which != Cancel && which != Delete && ds->isEditing())
            FieldDataLink::updateRecord(ds);
        // Exactly one data set call is made for each button.
        switch (which) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Delete:
            ds->deleteRecord();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        }
    } catch (const EngineError& e) {
        // Engine errors are shown over the navigator's window. An Abort needs no message because
        // the user has already been told.
        inputerror::show(e.message(), window());
    } catch (const Abort&) {
    }
    // This runs after success, error or abort alike, so the buttons match the new state, and
    // buttonClicked fires even when the action failed.
    updateButtons();
    emit buttonClicked(which);
}

} // namespace qv
