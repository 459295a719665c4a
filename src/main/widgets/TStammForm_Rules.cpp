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
    // Turning the link off lets the table show every row rather than only the current master's.
    // The destructor restores the link even when the scope is left by an exception.
    explicit LiftedLink(Table& table) : m_table(table) { m_table.setLinkActive(false); }
    ~LiftedLink() {
        // A throw leaving a destructor during unwinding would end the program, so any failure to
        // restore the link is swallowed.
        try {
            m_table.setLinkActive(true);
        } catch (...) {
        }
    }
    // Copying is deleted so that only one object restores the link.
    LiftedLink(const LiftedLink&) = delete;
    LiftedLink& operator=(const LiftedLink&) = delete;

private:
    Table& m_table;
};

// As plain text: a plate or a kind with "<" in it is no markup.
void appendLine(QTextEdit* box, const QString& line) {
    // A null box is ignored. Text goes in through a cursor rather than as HTML.
    if (!box)
        return;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is started only when the box already has text, so the first line does not follow
    // an empty paragraph.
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
    // Shows nothing when the driver check is off or either table is missing. Otherwise each
    // warning from driverWarnings gets its own dialog.
    if (!m_settings.driverCheck || !m_vehicles || !m_persons)
        return;
    for (const QString& warning : driverWarnings(*m_vehicles, *m_persons))
        DialogService::instance().warning(warning, this);
}

void TStammForm::MasterTableBeforeDelete() {
    // The flag is one-shot. TBLoeschenClick sets it so that archiving skips the question, and it
    // is cleared here so the next deletion asks.
    if (m_skipDeleteConfirmation) {
        m_skipDeleteConfirmation = false;
        return;
    }
    const auto answer =
        DialogService::instance().message(DialogService::Icon::Warning, VehicleDeleteQuestion,
                                          DialogService::Buttons::OkCancel, this);
    // Any answer but Ok throws Abort instead of returning normally, so the code that started the
    // deletion receives the refusal as an exception.
    if (answer != DialogService::Button::Ok)
        throw Abort();
}

void TStammForm::MasterTableAfterDelete() {
    // Clearing the flag after the deletion keeps a set flag from surviving a finished deletion.
    m_skipDeleteConfirmation = false;
}

// Moves the current vehicle into the archive: archived and gone from the
// list, or nothing changed. A failure says nothing; the vehicle simply stays.
void TStammForm::TBLoeschenClick() {
    if (!m_vehicles || !m_archive)
        return;
    // A read-only vehicle table only shows the hint and is left unchanged.
    if (m_vehicles->isReadOnly()) {
        DialogService::instance().information(ReadOnlyResultHint, this);
        return;
    }
    try {
        if (!m_archive->isActive())
            m_archive->open();
        // The flag is set just before the move, so the deletion inside the move does not ask
        // again.
        m_skipDeleteConfirmation = true;
        m_vehicles->moveCurrentRecordTo(*m_archive);
    } catch (const EngineError&) {
    } catch (const Abort&) {
    }
    // Also when the move failed before the deletion was asked for: the next
    // deletion through the navigator must ask again.
    m_skipDeleteConfirmation = false;
}

void TStammForm::Lschen1Click() {
    if (!m_appointments || !m_appointments->isActive())
        return;
    try {
        // Posts a pending appointment edit first, so the empty check and the question below see
        // the saved row.
        m_appointments->checkBrowseMode();
    } catch (const EngineError&) {
        // The pending change is dropped by the deletion below.
    }
    if (m_appointments->isEmpty()) {
        DialogService::instance().information(
            QStringLiteral("Dieses Fahrzeug hat keinen Termin, der gelöscht werden könnte."), this);
        return;
    }
    const QString question = QStringLiteral("Termin löschen?\n\n%1 · %2 · %3")
                                 .arg(m_appointments->asString(QStringLiteral("Fahrzeug")),
                                      m_appointments->asString(QStringLiteral("Datum")),
                                      m_appointments->asString(QStringLiteral("Art")));
    // Only Yes deletes. The question names the vehicle, date and kind of the current row.
    if (DialogService::instance().message(DialogService::Icon::Confirmation, question,
                                          DialogService::Buttons::YesNo,
                                          this) != DialogService::Button::Yes)
        return;
    // Engine errors are shown to the user. An Abort ends the deletion without a message.
    try {
        m_appointments->deleteRecord();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
    } catch (const Abort&) {
    }
}

// Persons ------------------------------------------------------------------

void TStammForm::TPersonenBeforePost() {
    // The display name is set before every post of a person.
    if (m_persons)
        setPersonDisplayName(*m_persons);
}

// For example, the name "Meier, Anna" with plates A-1 and B-2 gives the question plus "Meier, Anna
// fährt diese Fahrzeuge: A-1, B-2." A single plate uses "dieses Fahrzeug" instead.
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
    // Finds the plates whose Fahrer equals the person's Anzeige value, querying Master.db in the
    // persons' folder. If Anzeige is empty, no query runs and "Name, Vorname" is shown instead.
    // When vehicles are found the icon becomes a warning. Any answer but Yes throws Abort.
    if (!m_persons)
        return;
    const QString name = m_persons->asString(QStringLiteral("Anzeige"));
    QStringList plates;
    if (!name.isEmpty()) {
        Query driven;
        driven.setFolder(m_persons->folder());
        driven.setSql(QStringLiteral("SELECT Kennzeichen FROM Master.db WHERE Fahrer = %1 "
                                     "ORDER BY Kennzeichen")
                          .arg(quoteSqlValue(name)));
        driven.open();
        for (driven.first(); !driven.eof(); driven.next())
            plates.append(driven.asString(QStringLiteral("Kennzeichen")));
    }
    const QString shown =
        name.isEmpty()
            ? QStringLiteral("%1, %2").arg(m_persons->asString(QStringLiteral("Name")),
                                           m_persons->asString(QStringLiteral("Vorname")))
            : name;
    const auto answer = DialogService::instance().message(
        plates.isEmpty() ? DialogService::Icon::Confirmation : DialogService::Icon::Warning,
        personDeleteQuestion(shown, plates), DialogService::Buttons::YesNo, this);
    if (answer != DialogService::Button::Yes)
        throw Abort();
}

void TStammForm::FahrerMen1Click() {
    // If saving the pending edits fails, nothing else happens. The vehicle table stays closed
    // while the persons window runs modally and is reopened afterwards. If reopening fails, the
    // error is shown and the table stays closed.
    if (!m_personForm || !m_vehicles)
        return;
    // Closing the vehicle table would drop a change not yet saved.
    if (!PostPendingEdits())
        return;
    m_personForm->bindPersons();
    m_vehicles->close();
    // A window shown without modality must be hidden before it can run modally.
    m_personForm->hide();
    m_personForm->exec();
    try {
        m_vehicles->open();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
    }
}

// The persons window is shown without modality, then raised and activated so it comes to the
// front.
void TStammForm::TopPanelClick() {
    if (!m_personForm)
        return;
    m_personForm->bindPersons();
    m_personForm->show();
    m_personForm->raise();
    m_personForm->activateWindow();
}

// Reminders ----------------------------------------------------------------

void TStammForm::CheckDueDates() {
    // Today's date is read once, so every check uses the same date. An engine error stops the
    // remaining steps.
    const QDate today = Clock::today();
    try {
        if (isOpen(m_appointments)) {
            Query due;
            due.setFolder(m_appointments->folder());
            due.setSql(dueAppointmentsSql(today));
            due.open();
            DueDateReport appointments;
            // The scan splits the due appointments into this month's and next month's lines, using
            // the two reminder settings.
            scanAppointments(due, today, ReminderOptions{m_settings.time1, m_settings.time2},
                             appointments);
            due.close();
            appendLines(m_remindersThisMonth, appointments.thisMonth);
            appendLines(m_remindersNextMonth, appointments.nextMonth);
            for (const QString& warning : appointments.warnings())
                DialogService::instance().information(warning, this);
        }
        if (isOpen(m_taxes)) {
            DueDateReport payments;
            {
                // The inner block ends the LiftedLink before booking, so the link is back on when
                // the taxes table is refreshed.
                LiftedLink all(*m_taxes);
                scanTaxes(*m_taxes, today, payments);
            }
            appendLines(m_remindersThisMonth, payments.thisMonth);
            appendLines(m_remindersNextMonth, payments.nextMonth);
            for (const Settlement& settlement : payments.settlements)
                bookSettlement(m_taxes->folder(), settlement);
            // Booking adds rows outside these tables, so the taxes table and the cash book are
            // refreshed only when something was booked.
            if (!payments.settlements.isEmpty()) {
                m_taxes->refresh();
                if (isOpen(m_cashBook))
                    m_cashBook->refresh();
            }
        }
    } catch (const EngineError& error) {
        // Start-up goes on; what was listed or booked so far stays.
        DialogService::instance().error(error.message(), this);
    }
}

} // namespace qv
