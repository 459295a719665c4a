// The commands of the menu "Suchen": quick searches, the detail search and
// the sort orders, each of which shows its result in the vehicle list in
// place of the register; "Standard" brings the register back.
#include "main/widgets/TStammForm.h"

#include "components/widgets/DialogService.h"
#include "search/widgets/TQVQuery.h"
#include "search/widgets/TQVSearch.h"
#include "store/BatchMove.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QColor>
#include <QLabel>

namespace qv {

namespace {

const QString Register = QStringLiteral("Master.db");
const QString Result = QStringLiteral("Ergebnis.db");
const QColor Purple(128, 0, 128);

void showError(TStammForm& form, const EngineError& error) {
    DialogService::instance().error(error.message(), &form);
}

// Points the vehicle list at `tableName`: closes MasterTable, renames it and
// opens it again; the list, the vehicle fields and the detail tabs follow.
// Every pending change is saved first, so that none is lost; if that is
// refused, the list stays as it is. A result is shown for reading only. When the table cannot be
// opened the list stays closed and CurrentTableName keeps its value. True when the list shows the
// table.
bool switchVehicleList(TStammForm& form, const QString& tableName) {
    Table* list = form.MasterTable;
    if (!list)
        return false;
    if (!form.PostPendingEdits())
        return false;
    try {
        list->close();
        list->setTableName(tableName);
        // A result is a copy: a change there would never reach the register.
        list->setReadOnly(tableName == Result);
        list->open();
    } catch (const Abort&) {
        form.showVehicleListMode();
        return false;
    } catch (const EngineError& error) {
        form.showVehicleListMode();
        showError(form, error);
        return false;
    }
    form.CurrentTableName = tableName;
    form.showVehicleListMode();
    return true;
}

// A quick search always runs over the whole register.
void runQuickSearch(TStammForm& form, const QString& field) {
    if (!switchVehicleList(form, Register) || !form.QVSearch1)
        return;
    form.QVSearch1->setData(field);
    form.QVSearch1->setTable(Register);
    if (form.QVSearch1->Execute())
        switchVehicleList(form, Result);
}

void showRegisterOrderedBy(TStammForm& form, const QString& field) {
    if (!switchVehicleList(form, Register) || !form.Suche)
        return;
    try {
        form.Suche->close();
        form.Suche->clearSql();
        form.Suche->addSqlLine(
            QStringLiteral("SELECT * FROM Master.db ORDER BY %1 ASC").arg(field));
        form.Suche->open();
        const QString folder = form.TErgebnis ? form.TErgebnis->folder() : form.ProgramFolder;
        BatchMove::copy(*form.Suche, folder, Result);
    } catch (const EngineError& error) {
        showError(form, error);
        return;
    }
    switchVehicleList(form, Result);
}

} // namespace

void TStammForm::setupSearchComponents() {
    if (!QVSearch1) {
        QVSearch1 = new TQVSearch(this);
        QVSearch1->setObjectName(QStringLiteral("QVSearch1"));
        QVSearch1->setLanguageCodeLetter(TQVComponent::German);
        QVSearch1->setCaptionBeginColor(Qt::black);
        QVSearch1->setCaptionEndColor(Purple);
    }
    QVSearch1->setPath(ProgramFolder);
    QVSearch1->setTable(QString());

    if (!QVQuery1) {
        QVQuery1 = new TQVQuery(this);
        QVQuery1->setObjectName(QStringLiteral("QVQuery1"));
        QVQuery1->setLanguageCodeLetter(TQVComponent::German);
        QVQuery1->setCaptionBeginColor(Qt::black);
        QVQuery1->setCaptionEndColor(Purple);
    }
    QVQuery1->setPath(ProgramFolder);
    QVQuery1->setHelpPath(ProgramFolder + QStringLiteral("/sql"));
}

QString TStammForm::searchResultText(int vehicles) {
    return QStringLiteral("Suchergebnis: %1 Fahrzeug%2 – Standard zeigt wieder alle")
        .arg(vehicles)
        .arg(vehicles == 1 ? QString() : QStringLiteral("e"));
}

void TStammForm::showVehicleListMode() {
    const bool result = MasterTable && MasterTable->isActive() &&
                        MasterTable->tableName().compare(Result, Qt::CaseInsensitive) == 0;
    setWindowTitle(result ? QStringLiteral("QV-Pendrova – Suchergebnis")
                          : QStringLiteral("QV-Pendrova"));
    if (!PSuchergebnis || !LSuchergebnis)
        return;
    if (result)
        LSuchergebnis->setText(searchResultText(MasterTable->recordCount()));
    PSuchergebnis->setVisible(result);
}

void TStammForm::TBStandardClick() {
    switchVehicleList(*this, Register);
}

void TStammForm::TBSFahrerClick() {
    runQuickSearch(*this, QStringLiteral("Fahrer"));
}

void TStammForm::SucheeinerFahrgestellnummer1Click() {
    runQuickSearch(*this, QStringLiteral("Fahrgestell"));
}

void TStammForm::Suche1Click() {
    runQuickSearch(*this, QStringLiteral("Kennzeichen"));
}

void TStammForm::ExpertSuche1Click() {
    if (!switchVehicleList(*this, Register) || !QVQuery1)
        return;
    try {
        QVQuery1->Execute();
    } catch (const EngineError& error) { // a help file that cannot be read
        showError(*this, error);
        return;
    }
    // Whatever the dialog did: after "Abbruch" the previous result shows.
    switchVehicleList(*this, Result);
}

void TStammForm::Ordnen1Click() {
    showRegisterOrderedBy(*this, QStringLiteral("Kennzeichen"));
}

void TStammForm::OrdnennachKfzTyp1Click() {
    showRegisterOrderedBy(*this, QStringLiteral("Marke"));
}

} // namespace qv
