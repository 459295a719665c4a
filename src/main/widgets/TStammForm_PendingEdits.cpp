// Changes the user typed but did not save yet: before a command closes,
// replaces or switches the tables they are saved, or the user is asked
// whether to save them. None is dropped without the user's word.
#include "main/widgets/TStammForm.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/FieldDataLink.h"
#include "main/widgets/TPersonForm.h"
#include "store/EngineError.h"
#include "store/Table.h"

namespace qv {

namespace {

// The tables whose records the window's controls change, details before
// their master (a master's post must not meet a detail still editing).
QList<DataSet*> editedDataSets(const TStammForm& form) {
    QList<DataSet*> sets;
    for (DataSet* ds : std::initializer_list<DataSet*>{
             form.appointments(), form.taxes(), form.cashBook(), form.tripLog(), form.refuellings(),
             form.repairs(), form.vehicles(), form.persons()}) {
        if (ds)
            sets.append(ds);
    }
    return sets;
}

bool isPending(const DataSet* ds) {
    return ds->isActive() && ds->isEditing() && ds->isModified();
}

// The text of an open cell editor becomes part of its record first, so that
// a half-typed cell counts like a typed field.
void takeOpenCellEditors(TStammForm& form) {
    QList<DBGrid*> grids = form.findChildren<DBGrid*>();
    if (form.personForm())
        grids += form.personForm()->findChildren<DBGrid*>();
    for (DBGrid* grid : grids)
        grid->commitEditor();
}

} // namespace

bool TStammForm::hasPendingEdits() {
    takeOpenCellEditors(*this);
    for (DataSet* ds : editedDataSets(*this)) {
        if (isPending(ds))
            return true;
    }
    return false;
}

bool TStammForm::PostPendingEdits() {
    takeOpenCellEditors(*this);
    for (DataSet* ds : editedDataSets(*this)) {
        if (!ds->isActive() || !ds->isEditing())
            continue;
        try {
            FieldDataLink::updateRecord(ds);
            ds->checkBrowseMode();
        } catch (const EngineError& error) {
            DialogService::instance().error(error.message(), this);
            return false;
        } catch (const Abort&) {
            return false;
        }
    }
    return true;
}

bool TStammForm::AskToSavePendingEdits() {
    if (!hasPendingEdits()) {
        // New rows left untouched go without a question.
        for (DataSet* ds : editedDataSets(*this)) {
            if (ds->isActive() && ds->isEditing())
                ds->cancel();
        }
        return true;
    }
    switch (DialogService::instance().message(DialogService::Icon::Confirmation,
                                              SaveChangesQuestion,
                                              DialogService::Buttons::YesNoCancel, this)) {
    case DialogService::Button::Yes:
        return PostPendingEdits();
    case DialogService::Button::No:
        for (DataSet* ds : editedDataSets(*this)) {
            if (ds->isActive() && ds->isEditing())
                ds->cancel();
        }
        return true;
    default:
        return false;
    }
}

} // namespace qv
