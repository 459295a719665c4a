// The vehicle record rules (driver check, deletion question, archive,
// appointment deletion), the persons window commands and the start-up
// reminders of the main window.
#include "main/widgets/TStammForm.h"

#include "components/Clock.h"
#include "components/widgets/DialogService.h"
#include "main/AutoSettlement.h"
#include "main/DriverSuitability.h"
#include "main/DueDates.h"
#include "main/PersonDisplayName.h"
#include "main/VehicleDeletion.h"
#include "main/widgets/TPersonForm.h"
#include "store/EngineError.h"
#include "store/LocalSql.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QTextCursor>
#include <QTextEdit>

namespace qv {

namespace {

// Shows every row of a linked table while it lives, then follows the master again.
class LiftedLink {
public:
    explicit LiftedLink(Table& table) : m_table(table) { m_table.setLinkActive(false); }
    ~LiftedLink() {
        try {
            m_table.setLinkActive(true);
        } catch (...) {
        }
    }
    LiftedLink(const LiftedLink&) = delete;
    LiftedLink& operator=(const LiftedLink&) = delete;

private:
    Table& m_table;
};

// As plain text: a plate or a kind with "<" in it is no markup.
void appendLine(QTextEdit* box, const QString& line) {
    if (!box)
        return;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    if (!box->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
}

void appendLines(QTextEdit* box, const QStringList& lines) {
    for (const QString& line : lines)
        appendLine(box, line);
}

bool isOpen(const Table* table) {
    return table && table->isActive();
}

} // namespace

// Vehicle rules ------------------------------------------------------------

void TStammForm::MasterTableAfterPost() {
    if (!Settings.driverCheck || !MasterTable || !TPersonen)
        return;
    for (const QString& warning : driverWarnings(*MasterTable, *TPersonen))
        DialogService::instance().warning(warning, this);
}

void TStammForm::MasterTableBeforeDelete() {
    if (SkipDeleteConfirmation) {
        SkipDeleteConfirmation = false;
        return;
    }
    const auto answer =
        DialogService::instance().message(DialogService::Icon::Warning, VehicleDeleteQuestion,
                                          DialogService::Buttons::OkCancel, this);
    if (answer != DialogService::Button::Ok)
        throw Abort();
}

void TStammForm::MasterTableAfterDelete() {
    SkipDeleteConfirmation = false;
}

// Moves the current vehicle into the archive: archived and gone from the
// list, or nothing changed. A failure says nothing; the vehicle simply stays.
void TStammForm::TBLoeschenClick() {
    if (!MasterTable || !TArchiv)
        return;
    if (MasterTable->isReadOnly()) {
        DialogService::instance().information(ReadOnlyResultHint, this);
        return;
    }
    try {
        if (!TArchiv->isActive())
            TArchiv->open();
        SkipDeleteConfirmation = true;
        MasterTable->moveCurrentRecordTo(*TArchiv);
    } catch (const EngineError&) {
    } catch (const Abort&) {
    }
    // Also when the move failed before the deletion was asked for: the next
    // deletion through the navigator must ask again.
    SkipDeleteConfirmation = false;
}

void TStammForm::Lschen1Click() {
    if (!TTermine || !TTermine->isActive())
        return;
    try {
        TTermine->checkBrowseMode();
    } catch (const EngineError&) {
        // The pending change is dropped by the deletion below.
    }
    if (TTermine->isEmpty()) {
        DialogService::instance().information(
            QStringLiteral("Dieses Fahrzeug hat keinen Termin, der gelöscht werden könnte."), this);
        return;
    }
    const QString question = QStringLiteral("Termin löschen?\n\n%1 · %2 · %3")
                                 .arg(TTermine->asString(QStringLiteral("Fahrzeug")),
                                      TTermine->asString(QStringLiteral("Datum")),
                                      TTermine->asString(QStringLiteral("Art")));
    if (DialogService::instance().message(DialogService::Icon::Confirmation, question,
                                          DialogService::Buttons::YesNo,
                                          this) != DialogService::Button::Yes)
        return;
    try {
        TTermine->deleteRecord();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
    } catch (const Abort&) {
    }
}

// Persons ------------------------------------------------------------------

void TStammForm::TPersonenBeforePost() {
    if (TPersonen)
        setPersonDisplayName(*TPersonen);
}

QString TStammForm::personDeleteQuestion(const QString& displayName, const QStringList& plates) {
    QString question = QStringLiteral("Person „%1“ löschen?").arg(displayName);
    if (!plates.isEmpty())
        question += QStringLiteral("\n\n%1 fährt %2: %3.\nDort nennt „Fahrer“ danach niemanden "
                                   "mehr aus dem Register.")
                        .arg(displayName,
                             plates.size() == 1 ? QStringLiteral("dieses Fahrzeug")
                                                : QStringLiteral("diese Fahrzeuge"),
                             plates.join(QStringLiteral(", ")));
    return question;
}

// Asks before a person goes, naming the vehicles whose driver the person is.
void TStammForm::TPersonenBeforeDelete() {
    if (!TPersonen)
        return;
    const QString name = TPersonen->asString(QStringLiteral("Anzeige"));
    QStringList plates;
    if (!name.isEmpty()) {
        Query driven;
        driven.setFolder(TPersonen->folder());
        driven.setSql(QStringLiteral("SELECT Kennzeichen FROM Master.db WHERE Fahrer = %1 "
                                     "ORDER BY Kennzeichen")
                          .arg(quoteSqlValue(name)));
        driven.open();
        for (driven.first(); !driven.eof(); driven.next())
            plates.append(driven.asString(QStringLiteral("Kennzeichen")));
    }
    const QString shown =
        name.isEmpty()
            ? QStringLiteral("%1, %2").arg(TPersonen->asString(QStringLiteral("Name")),
                                           TPersonen->asString(QStringLiteral("Vorname")))
            : name;
    const auto answer = DialogService::instance().message(
        plates.isEmpty() ? DialogService::Icon::Confirmation : DialogService::Icon::Warning,
        personDeleteQuestion(shown, plates), DialogService::Buttons::YesNo, this);
    if (answer != DialogService::Button::Yes)
        throw Abort();
}

void TStammForm::FahrerMen1Click() {
    if (!PersonForm || !MasterTable)
        return;
    // Closing the vehicle table would drop a change not yet saved.
    if (!PostPendingEdits())
        return;
    PersonForm->bindPersons();
    MasterTable->close();
    // A window shown without modality must be hidden before it can run modally.
    PersonForm->hide();
    PersonForm->exec();
    try {
        MasterTable->open();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
    }
}

void TStammForm::TopPanelClick() {
    if (!PersonForm)
        return;
    PersonForm->bindPersons();
    PersonForm->show();
    PersonForm->raise();
    PersonForm->activateWindow();
}

// Reminders ----------------------------------------------------------------

void TStammForm::CheckDueDates() {
    const QDate today = Clock::today();
    try {
        if (isOpen(TTermine)) {
            Query due;
            due.setFolder(TTermine->folder());
            due.setSql(dueAppointmentsSql(today));
            due.open();
            DueDateReport appointments;
            scanAppointments(due, today, ReminderOptions{Settings.time1, Settings.time2},
                             appointments);
            due.close();
            appendLines(RichEdit1, appointments.thisMonth);
            appendLines(RichEdit2, appointments.nextMonth);
            for (const QString& warning : appointments.warnings())
                DialogService::instance().information(warning, this);
        }
        if (isOpen(TSteuer)) {
            DueDateReport payments;
            {
                LiftedLink all(*TSteuer);
                scanTaxes(*TSteuer, today, payments);
            }
            appendLines(RichEdit1, payments.thisMonth);
            appendLines(RichEdit2, payments.nextMonth);
            for (const Settlement& settlement : payments.settlements)
                bookSettlement(TSteuer->folder(), settlement);
            if (!payments.settlements.isEmpty()) {
                TSteuer->refresh();
                if (isOpen(TKasse))
                    TKasse->refresh();
            }
        }
    } catch (const EngineError& error) {
        // Start-up goes on; what was listed or booked so far stays.
        DialogService::instance().error(error.message(), this);
    }
}

} // namespace qv
