// Data entry in the main window with the demo fleet, step by step as a user
// does it with mouse and keyboard, the keyboard focus included: what was
// typed is neither lost nor written into another record, every refusal is
// told once and leaves the focus where the input can be corrected.
#include "MainWindowFixture.h"

#include "components/widgets/DBEdit.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBLookupComboBox.h"
#include "components/widgets/DBNavigator.h"
#include "store/DataSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

using namespace qv;
using qv::test::child;
using qv::test::MainWindowFixture;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;

namespace {

// The cast holds only because init() installs the scripted service before every test; the scripted
// service records each message text and answers from the queued buttons.
ScriptedDialogService& dialogs() {
    return static_cast<ScriptedDialogService&>(DialogService::instance());
}

// A mouse click into a cell, as the user clicks it: the grid gets the focus.
void clickCell(DBGrid* grid, int row, int column) {
    // The cell is scrolled into view first, so the centre of its visual rectangle lies inside the
    // viewport and the click reaches that cell rather than another one.
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    // Lets the grid's reaction to the click (row change, focus, selection) run before the caller
    // checks anything.
    QApplication::processEvents();
}

// Clicks the middle of the widget like a user would, so it takes the focus and any focus-out
// checks of the widget that had it run before the next step.
void clickInto(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

// Types as the keyboard does: each key goes to the widget that has the focus
// at that moment (a Tab moves it on).
void typeIntoFocus(const QString& text) {
    // One character at a time, with the focus read again for each: in "12,50\tElbtunnel\n" the Tab
    // moves the focus to the next cell editor and the following letters go there, while the
    // newline commits.
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the keyboard focus");
        test::typeText(focus, QString(c));
        QApplication::processEvents(); // editors commit from queued calls
    }
}

// The only row marked in the grid.
int markedRow(DBGrid* grid) {
    // A marked row yields one selected index per column, so the rows go into a set: row 2 marked
    // over five columns gives five indexes, the set {2}, and the result 2; no marked row or
    // several give -1.
    QSet<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return rows.size() == 1 ? *rows.begin() : -1;
}

// Reads what a data control shows: a combo box's current text, a line edit's text, and an empty
// string for any other widget.
QString lineText(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return {};
    // A blank date shows its mask's dots.
    QString text = edit->text();
    // `text` is a copy, so removing dots leaves the edit alone: a blank date mask "  .  .    "
    // trims to nothing and counts as empty, while "31.02.2021" keeps its digits and the full text
    // with dots is returned.
    if (!edit->inputMask().isEmpty() && text.remove(QLatin1Char('.')).trimmed().isEmpty())
        return {};
    return edit->text();
}

void turnWheel(QWidget* widget, int steps) {
    const QPointF at = QRectF(widget->rect()).center();
    // One wheel notch is 120 units and a negative y delta turns the wheel down: steps 1 gives (0,
    // -120), steps -1 gives (0, 120).
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the widget, so the event arrives whether or not the widget has the focus or
    // lies under the mouse.
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

// Each test builds its own MainWindowFixture with the demo fleet on the quiet day, acts through
// clicks and keys, and closes the window itself through the quit question.
class TstDataEntry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aNewVehicleStaysNewWhereverTheFocusGoes_data();
    void aNewVehicleStaysNewWhereverTheFocusGoes();
    void everyControlShowsAVehicleAppendedInTheList();
    void aRefusedRowKeepsListAndFormOnOneVehicle();
    void refusedCellInputIsKeptForCorrection();
    void aRefusedFieldTakesTheFocusBackAndTellsOnce();
    void theWheelChangesOnlyTheFocusedBox();
    void tripTimesAreTimesOfDay_data();
    void tripTimesAreTimesOfDay();
};

void TstDataEntry::init() {
    // Every message box of the test is then answered from the script and recorded for the checks
    // on messages.
    ScriptedDialogService::install();
}

void TstDataEntry::cleanup() {
    // Each test must have closed every window it opened, which closeAnswering does for the main
    // window.
    test::expectNoTopLevelWindowsLeft();
}

void TstDataEntry::aNewVehicleStaysNewWhereverTheFocusGoes_data() {
    // Whether the plate field or the vehicle list has the focus when Insert is clicked.
    QTest::addColumn<bool>("focusInTheForm");
    QTest::newRow("focus in the list") << false;
    QTest::newRow("focus in a form field") << true;
}

void TstDataEntry::aNewVehicleStaysNewWhereverTheFocusGoes() {
    QFETCH(bool, focusInTheForm);
    MainWindowFixture w;
    TStammForm& form = w.show();
    dialogs().setFailOnUnscripted(false); // the driver check may warn on saving
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
    // Read from the table file, not the data set, so the later comparison shows what was actually
    // written to disk.
    const QStringList platesBefore = test::columnValues(
        w.folder.path(), QStringLiteral("Master.db"), QStringLiteral("Kennzeichen"));
    clickCell(child<DBGrid>(form, "DBGMaster"), 1, 0);
    const QString second = form.vehicles()->asString(QStringLiteral("Kennzeichen"));
    QCOMPARE(second, platesBefore.at(1));
    auto* plate = w.child<DBEdit>(QStringLiteral("DBEKennzeichen"));
    if (focusInTheForm)
        clickInto(plate);
    auto* navigator = w.child<DBNavigator>(QStringLiteral("DBNavigator1"));
    // The new record must start blank even when the focus sat in the plate field of the selected
    // vehicle.
    QTest::mouseClick(navigator->button(DBNavigator::Insert), Qt::LeftButton);
    QCOMPARE(form.vehicles()->state(), DataSet::State::Insert);
    QCOMPARE(plate->text(), QString());

    // Clicking into the field again must neither leave the Insert state nor bring back the plate
    // of the vehicle chosen before.
    clickInto(plate);
    QCOMPARE(form.vehicles()->state(), DataSet::State::Insert);
    QCOMPARE(plate->text(), QString());
    test::typeText(plate, QStringLiteral("HH-QV 104"));
    QTest::mouseClick(navigator->button(DBNavigator::Post), Qt::LeftButton);

    QCOMPARE(form.vehicles()->state(), DataSet::State::Browse);
    const QStringList platesAfter = test::columnValues(w.folder.path(), QStringLiteral("Master.db"),
                                                       QStringLiteral("Kennzeichen"));
    // One row more, the new plate present and the second vehicle's plate still there: the input
    // became a new record instead of overwriting the selected one.
    QCOMPARE(platesAfter.size(), platesBefore.size() + 1);
    QVERIFY(platesAfter.contains(QStringLiteral("HH-QV 104")));
    QVERIFY(platesAfter.contains(second));
    // No message may name a field, so saving refused nothing.
    for (const QString& message : dialogs().messageTexts())
        QVERIFY2(!message.contains(QStringLiteral("Feld")), qPrintable(message));
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::everyControlShowsAVehicleAppendedInTheList() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
    // Index of the last vehicle in the list; the test appends after it.
    const int last = child<DBGrid>(form, "DBGMaster")->model()->rowCount() - 1;
    // A vehicle whose model the choice list lacks shows it as a placeholder;
    // the new record after it must show nothing.
    clickCell(child<DBGrid>(form, "DBGMaster"), last, 0);
    // Gives the last vehicle a model that the choice list lacks, so the combo box can only show it
    // as placeholder text.
    form.vehicles()->edit();
    form.vehicles()->setValue(QStringLiteral("Modell"), QStringLiteral("Sondermodell X"));
    form.vehicles()->post();
    auto* model = w.child<DBLookupComboBox>(QStringLiteral("DBLCBModell"));
    QCOMPARE(model->placeholderText(), QStringLiteral("Sondermodell X"));

    clickCell(child<DBGrid>(form, "DBGMaster"), last, 2);
    // Down on the last row appends a new record, which puts the vehicles into Insert state.
    QTest::keyClick(child<DBGrid>(form, "DBGMaster"), Qt::Key_Down);
    QCOMPARE(form.vehicles()->state(), DataSet::State::Insert);
    QStringList shown;
    auto* page = child<QTabWidget>(form, "PageControl1")->widget(0);
    // Every data control of the first tab that still shows text is listed as name=value, so a
    // failing compare names each control that kept a value from the vehicle before.
    for (QWidget* control : page->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if ((name.startsWith(QStringLiteral("DBLCB")) || name.startsWith(QStringLiteral("DBE")) ||
             name.startsWith(QStringLiteral("DBCB")) || name.startsWith(QStringLiteral("DBDE"))) &&
            !lineText(control).isEmpty())
            shown << name + QLatin1Char('=') + lineText(control);
    }
    QCOMPARE(shown.join(QLatin1Char('|')), QString());
    // No entry chosen, and the placeholder from the vehicle before must not show in its place.
    QCOMPARE(model->currentIndex(), -1);
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::aRefusedRowKeepsListAndFormOnOneVehicle() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    clickCell(child<DBGrid>(form, "DBGMaster"), 2, 0);
    const QString vehicle = form.vehicles()->asString(QStringLiteral("Kennzeichen"));
    DBGrid* dates = child<DBGrid>(form, "DBGTermine");
    QVERIFY(dates->model()->rowCount() > 0);
    // Down from the last appointment appends a new one in Insert state.
    clickCell(dates, dates->model()->rowCount() - 1, 2);
    QTest::keyClick(dates, Qt::Key_Down);
    QCOMPARE(form.appointments()->state(), DataSet::State::Insert);
    // F2 opens the editor of the current cell; the typed text lands in "Art", as the next check
    // shows, and Enter commits it.
    QTest::keyClick(dates, Qt::Key_F2);
    typeIntoFocus(QStringLiteral("AU\n"));
    QCOMPARE(form.appointments()->asString(QStringLiteral("Art")), QStringLiteral("AU"));

    // Up cannot leave the row without a date: one message, the row stays.
    dialogs().answerButton(Button::Ok);
    QTest::keyClick(dates, Qt::Key_Up);
    QCOMPARE(dialogs().messageTexts(),
             QStringList{QStringLiteral("Feld „Datum“ muss einen Wert haben.")});
    // The grid's current row and its marked row must both follow the data set's record number, so
    // list and record do not drift apart.
    QCOMPARE(dates->currentIndex().row(), form.appointments()->recNo());
    QCOMPARE(markedRow(dates), form.appointments()->recNo());

    // Another vehicle cannot be chosen either: list, form and tabs stay on
    // the vehicle whose appointment is being entered.
    dialogs().answerButton(Button::Ok);
    clickCell(child<DBGrid>(form, "DBGMaster"), 5, 0);
    // The refused vehicle change adds exactly one message to the first.
    QCOMPARE(dialogs().messageTexts().size(), 2);
    QCOMPARE(form.vehicles()->asString(QStringLiteral("Kennzeichen")), vehicle);
    QCOMPARE(child<DBGrid>(form, "DBGMaster")->currentIndex().row(), form.vehicles()->recNo());
    QCOMPARE(markedRow(child<DBGrid>(form, "DBGMaster")), form.vehicles()->recNo());
    QCOMPARE(w.child<DBEdit>(QStringLiteral("DBEKennzeichen"))->text(), vehicle);
    QCOMPARE(form.appointments()->state(), DataSet::State::Insert);
    QCOMPARE(form.appointments()->asString(QStringLiteral("Fahrzeug")), vehicle);
    // Both queued answers were used, so there were exactly as many messages as scripted.
    QVERIFY(dialogs().expectAllAnswersUsed());
    // Drops the unfinished appointment before the window is closed.
    form.appointments()->cancel();
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::refusedCellInputIsKeptForCorrection() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    dialogs().setFailOnUnscripted(false); // entering the cash book may inform
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(3);
    clickCell(child<DBGrid>(form, "DBGMaster"), 0, 0);
    const int storedBefore =
        test::columnValues(w.folder.path(), QStringLiteral("Kasse.db"), QStringLiteral("Betrag"))
            .size();
    DBGrid* cash = child<DBGrid>(form, "DBGKasse");
    // Column 3 is checked against its field name first, so a reordered grid fails here rather than
    // in a confusing later step.
    const int betrag = 3;
    QCOMPARE(cash->fieldNameOfColumn(betrag), QStringLiteral("Betrag"));
    clickCell(cash, cash->model()->rowCount() - 1, betrag);
    QTest::keyClick(cash, Qt::Key_Down);
    QCOMPARE(form.cashBook()->state(), DataSet::State::Insert);
    // Messages from entering the cash book are left out by taking only those after this count.
    const int messagesBefore = int(dialogs().messageTexts().size());

    // Tab tries to leave the amount cell with text that is no number: exactly one message, naming
    // the text.
    typeIntoFocus(QStringLiteral("abc\t"));
    const QStringList told = dialogs().messageTexts().mid(messagesBefore);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.at(0).contains(QStringLiteral("abc")), qPrintable(told.at(0)));
    // The refused text waits in its cell, selected for the correction.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && cash->isAncestorOf(editor));
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    QCOMPARE(cash->currentIndex().column(), betrag);

    // Leaving the row or the grid saves nothing without the amount.
    QTest::keyClick(editor, Qt::Key_Up);
    clickCell(child<DBGrid>(form, "DBGMaster"), 1, 0);
    QApplication::processEvents();
    QCOMPARE(form.vehicles()->recNo(), 0);
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(
        test::columnValues(w.folder.path(), QStringLiteral("Kasse.db"), QStringLiteral("Betrag"))
            .size(),
        storedBefore);

    // The refused text is selected, so typing replaces it; Tab moves on to "Bemerkung" and Enter
    // commits the row.
    typeIntoFocus(QStringLiteral("12,50\tElbtunnel\n"));
    // The comma is read as the decimal mark: "12,50" gives 12.5.
    QCOMPARE(form.cashBook()->asFloat(QStringLiteral("Betrag")), 12.5);
    QCOMPARE(form.cashBook()->asString(QStringLiteral("Bemerkung")), QStringLiteral("Elbtunnel"));
    QTest::keyClick(cash, Qt::Key_Up); // leaving the row saves it
    QCOMPARE(form.cashBook()->state(), DataSet::State::Browse);
    const QStringList amounts =
        test::columnValues(w.folder.path(), QStringLiteral("Kasse.db"), QStringLiteral("Betrag"));
    QCOMPARE(amounts.size(), storedBefore + 1);
    QVERIFY(
        test::columnValues(w.folder.path(), QStringLiteral("Kasse.db"), QStringLiteral("Bemerkung"))
            .contains(QStringLiteral("Elbtunnel")));
    // No row with an empty amount may have been stored on the way.
    QVERIFY(!amounts.contains(QString()));
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::aRefusedFieldTakesTheFocusBackAndTellsOnce() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
    clickCell(child<DBGrid>(form, "DBGMaster"), 0, 0);
    auto* first = w.child<DBEdit>(QStringLiteral("DBDEErstzulassung"));
    auto* owned = w.child<DBEdit>(QStringLiteral("DBDEBesitz"));
    const QString storedFirst = form.vehicles()->asString(QStringLiteral("Erstzulassung"));
    clickInto(first);
    first->selectAll();
    QTest::keyClick(first, Qt::Key_Delete);
    // The date mask puts in the dots, giving 31.02.2021, a day February does not have, so leaving
    // the field must refuse it.
    test::typeText(first, QStringLiteral("31022021"));
    // Leaving the field tells once and brings the focus back with the text.
    dialogs().answerButton(Button::Ok);
    // Leaving the field for the next one triggers the check.
    clickInto(owned);
    QApplication::processEvents();
    QCOMPARE(dialogs().messageTexts().size(), 1);
    QVERIFY(dialogs().messageTexts().at(0).contains(QStringLiteral("31.02.2021")));
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(first->text(), QStringLiteral("31.02.2021"));
    // Saving tells once more, in one message; nothing is saved.
    dialogs().answerButton(Button::Ok);
    auto* navigator = w.child<DBNavigator>(QStringLiteral("DBNavigator1"));
    QTest::mouseClick(navigator->button(DBNavigator::Post), Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(dialogs().messageTexts().size(), 2);
    // The record is still being edited, so the invalid date is neither saved nor dropped.
    QCOMPARE(form.vehicles()->state(), DataSet::State::Edit);
    // Choosing another vehicle is refused with one message, too.
    dialogs().answerButton(Button::Ok);
    clickCell(child<DBGrid>(form, "DBGMaster"), 3, 0);
    QCOMPARE(dialogs().messageTexts().size(), 3);
    QCOMPARE(form.vehicles()->recNo(), 0);
    QCOMPARE(markedRow(child<DBGrid>(form, "DBGMaster")), 0);
    QCOMPARE(QApplication::focusWidget(), first);
    // The file still holds the first registration date from before the edit.
    QCOMPARE(test::columnValues(w.folder.path(), QStringLiteral("Master.db"),
                                QStringLiteral("Erstzulassung"))
                 .at(0),
             storedFirst);
    QVERIFY(dialogs().expectAllAnswersUsed());
    // Escape undoes the field; a second one ends the editing.
    QTest::keyClick(first, Qt::Key_Escape);
    QCOMPARE(first->text(), storedFirst);
    QTest::keyClick(first, Qt::Key_Escape);
    QCOMPARE(form.vehicles()->state(), DataSet::State::Browse);
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::theWheelChangesOnlyTheFocusedBox() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
    clickCell(child<DBGrid>(form, "DBGMaster"), 0, 0);
    auto* status = w.child<DBLookupComboBox>(QStringLiteral("DBLCBStatus"));
    const QString before = status->currentText();
    QVERIFY(status->count() > 1);
    // Down and up without the focus: the value must stay unchanged and editing must not start.
    turnWheel(status, 1);
    turnWheel(status, -1);
    QCOMPARE(status->currentText(), before);
    QCOMPARE(form.vehicles()->state(), DataSet::State::Browse);
    QVERIFY(!status->hasFocus());
    // With the focus, the wheel picks the values.
    status->setFocus();
    QVERIFY(status->hasFocus());
    // Picks a direction that has a neighbour item, possible because count() > 1: from index 0 a
    // notch down to index 1, otherwise a notch up.
    turnWheel(status, status->currentIndex() > 0 ? -1 : 1);
    QVERIFY(status->currentText() != before);
    // Choosing a value by wheel starts editing the vehicle.
    QCOMPARE(form.vehicles()->state(), DataSet::State::Edit);
    form.vehicles()->cancel();
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstDataEntry::tripTimesAreTimesOfDay_data() {
    // The typed departure time and whether the trip log must accept it; only hours 0 to 23 and
    // minutes 0 to 59 in hh:mm form are accepted.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("hour and minute out of range") << "25:99" << false;
    QTest::newRow("minute 60") << "12:60" << false;
    QTest::newRow("no colon") << "0745" << false;
    QTest::newRow("text") << "früh" << false;
    QTest::newRow("morning") << "07:45" << true;
    QTest::newRow("last minute of the day") << "23:59" << true;
}

void TstDataEntry::tripTimesAreTimesOfDay() {
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(4);
    clickCell(child<DBGrid>(form, "DBGMaster"), 0, 0);
    DBGrid* trips = child<DBGrid>(form, "DBGFahrtenbuch");
    QVERIFY(trips->model()->rowCount() > 0);
    const int departure = 2;
    // Column 2 is checked against its field name before the test types into it.
    QCOMPARE(trips->fieldNameOfColumn(departure), QStringLiteral("Abfahrt Zeit"));
    const QString before = form.tripLog()->asString(QStringLiteral("Abfahrt Zeit"));
    clickCell(trips, 0, departure);
    QTest::keyClick(trips, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selects the old time so the typed text replaces it.
    editor->selectAll();
    if (!taken)
        dialogs().answerButton(Button::Ok);
    typeIntoFocus(typed + QLatin1Char('\n'));
    QCOMPARE(dialogs().messageTexts().size(), taken ? 0 : 1);
    if (taken) {
        QCOMPARE(form.tripLog()->asString(QStringLiteral("Abfahrt Zeit")), typed);
    } else {
        QVERIFY(dialogs().messageTexts().at(0).contains(QStringLiteral("Uhrzeit")));
        QCOMPARE(form.tripLog()->asString(QStringLiteral("Abfahrt Zeit")), before);
        // After the refusal the focus stays in the cell editor for the correction.
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), editor);
        // Escape throws away the refused text in the editor.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // Leaves the trip log with no open edit before the window is closed.
    form.tripLog()->cancel();
    QVERIFY(w.closeAnswering(Button::Ok));
}

// Makes the application object and runs each private slot as a test, init() before and cleanup()
// after each one, with each _data slot feeding the rows of its test.
QTEST_MAIN(TstDataEntry)
#include "tst_dataentry.moc"
