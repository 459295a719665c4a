// The data-aware controls, driven through their widgets over real tables:
// they show the current record, follow its moves, and write what the user
// types into it.
#include "components/widgets/DBCheckBox.h"
#include "components/widgets/DBComboBox.h"
#include "components/widgets/DBDateEdit.h"
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBLookupComboBox.h"
#include "components/widgets/DBMemo.h"
#include "components/widgets/DBNavigator.h"
#include "components/widgets/DBRadioGroup.h"
#include "components/widgets/DateMask.h"
#include "store/DataSetModel.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace qv;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;

namespace {

// A program folder with a few vehicles and appointments, and a window to put
// controls in.
struct Fixture {
    // The Table objects below open their files inside this folder, so it must be filled before
    // they are made.
    test::TempFolder folder;
    // Held by pointer so the tables are built in the constructor body, after withTables has
    // prepared the folder they open.
    std::unique_ptr<Table> vehicles;
    std::unique_ptr<Table> dates;
    // Declared after the tables and before the window, so on destruction the window and its
    // controls go first, then the sources, then the tables they point at.
    DataSource vehicleSource;
    DataSource dateSource;
    QWidget window;
    // Owned by the window through its layout, like every widget passed to add.
    QLineEdit* elsewhere; // a control outside the one under test, to move the focus to

    Fixture() {
        folder.withTables();
        vehicles = std::make_unique<Table>(folder.path(), QStringLiteral("Master.db"));
        vehicles->open();
        // Three vehicles in this order: row 0 is "HH-A 1", row 1 "HH-B 2", row 2 "HH-C 3"; all
        // other fields stay empty, which later tests rely on.
        for (const char* plate : {"HH-A 1", "HH-B 2", "HH-C 3"}) {
            vehicles->append();
            vehicles->setValue(QStringLiteral("Kennzeichen"), QString::fromUtf8(plate));
            vehicles->setValue(QStringLiteral("Marke"), QStringLiteral("Opel"));
            vehicles->post();
        }
        // Every test starts on record 0, and the controls are checked against that.
        vehicles->first();
        dates = std::make_unique<Table>(folder.path(), QStringLiteral("Termine.DB"));
        dates->open();
        // Two appointments for "HH-A 1", on 3 May 2026 (row 0) and 4 May 2026 (row 1).
        for (int day : {3, 4}) {
            dates->append();
            dates->setValue(QStringLiteral("Fahrzeug"), QStringLiteral("HH-A 1"));
            dates->setValue(QStringLiteral("Datum"), QDate(2026, 5, day));
            dates->setValue(QStringLiteral("Art"), QStringLiteral("TÜV"));
            dates->post();
        }
        dates->first();
        vehicleSource.setDataSet(vehicles.get());
        dateSource.setDataSet(dates.get());
        // The layout is parented to the window, which is what lets add reach it through
        // window.layout().
        new QVBoxLayout(&window);
        elsewhere = add(new QLineEdit);
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
    }

    ~Fixture() { window.close(); }

    // The layout reparents the widget into the window, which then owns and deletes it; the typed
    // pointer is handed back for the caller to use.
    template <typename T> T* add(T* widget) {
        window.layout()->addWidget(widget);
        return widget;
    }

    // Focus and key tests need an active window. A failing QVERIFY here only returns from this
    // helper, so the calling test goes on.
    void show() {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // The stored row as a fresh table object reads it.
    QString storedText(const QString& table, int row, const QString& field) const {
        // A separate object reads the file, so an edit not yet posted in the tested table does not
        // show here; this tells whether a post reached the file.
        Table check(folder.path(), table);
        check.open();
        check.moveTo(row);
        return check.asString(field);
    }
};

// Column 1 is Datum, 2 is Art at 200 pixels, and 3 is Bemerkung titled "Notiz" at 500 pixels; the
// first two keep the field name as title and the default width.
DBGrid* dateGrid(Fixture& f) {
    auto* grid = f.add(new DBGrid);
    grid->setObjectName(QStringLiteral("DBGTermine"));
    grid->setDataSource(&f.dateSource);
    grid->setColumns({{QStringLiteral("Fahrzeug")},
                      {QStringLiteral("Datum")},
                      {QStringLiteral("Art"), {}, 200},
                      {QStringLiteral("Bemerkung"), QStringLiteral("Notiz"), 500}});
    return grid;
}

// F2 opens the cell editor, which takes the focus; its whole text is deleted and replaced, and
// Return commits it. QVERIFY and QFAIL only leave this helper on failure.
void editCell(DBGrid* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        test::typeText(edit, text);
    } else {
        QFAIL("no line editor in the cell");
    }
    // Return goes to whatever holds the focus after typing, which the editor is expected to still
    // be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from a queued call
}

} // namespace

class TstDbControls : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridShowsColumnsTitlesAndWidths();
    void gridAndDataSetFollowEachOther();
    void gridPostsWhenTheRowOrTheGridIsLeft_data();
    void gridPostsWhenTheRowOrTheGridIsLeft();
    void gridKeepsARefusedRowAndShowsTheError();
    void gridKeysInsertAppendDropAndDelete();
    void gridPickListIsADropDownEditor();
    void gridFollowsADataSourcePointedElsewhere();
    void gridSignalsEnteredOnFocus();

    void editShowsWritesAndKeepsToFieldSize();
    void editHoldsInputTheFieldCannotTake();
    void dateEditReadsMaskAndStoresDates_data();
    void dateEditReadsMaskAndStoresDates();
    void checkMemoComboAndOptionButtonsWrite();
    void lookupListsTheOtherTableAsItStands();

    void navigatorMovesSavesDropsAndLeavesDeleteQuestionToTheTable();
};

// Every test gets the scripted dialog service, so no real dialog opens; tests that script answers
// keep the reference install returns.
void TstDbControls::init() {
    ScriptedDialogService::install();
}

void TstDbControls::cleanup() {
    // Runs after each test's Fixture is gone, so its window and any dialog should be closed by
    // then.
    test::expectNoTopLevelWindowsLeft();
}

void TstDbControls::gridShowsColumnsTitlesAndWidths() {
    Fixture f;
    DBGrid* grid = dateGrid(f);
    f.show();
    // Four columns from setColumns and the fixture's two appointments.
    QCOMPARE(grid->model()->columnCount(), 4);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Fahrzeug"));
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Notiz"));
    QCOMPARE(grid->columnWidth(2), 200);
    QCOMPARE(grid->columnWidth(3), 500);
    // Row 1's date, 4 May 2026, is shown in day.month.year form.
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("04.05.2026"));
    // Widths survive the data set being closed and opened again.
    f.dates->close();
    f.dates->open();
    QCOMPARE(grid->columnWidth(2), 200);
    // Without titles and indicator, the horizontal and the vertical header are hidden.
    grid->setShowTitles(false);
    grid->setShowIndicator(false);
    QVERIFY(!grid->horizontalHeader()->isVisible());
    QVERIFY(!grid->verticalHeader()->isVisible());
}

void TstDbControls::gridAndDataSetFollowEachOther() {
    Fixture f;
    auto* grid = f.add(new DBGrid);
    grid->setDataSource(&f.vehicleSource);
    grid->setColumns({{QStringLiteral("Kennzeichen")}, {QStringLiteral("Marke")}});
    f.show();
    // The grid starts on the data set's current record, row 0.
    QCOMPARE(grid->currentIndex().row(), 0);
    // Moving the data set moves the grid: last goes to row 2.
    f.vehicles->last();
    QCOMPARE(grid->currentIndex().row(), 2);
    // The other way round, too: choosing row 1 in the grid makes record number 1, the second
    // vehicle, current.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QCOMPARE(f.vehicles->recNo(), 1);
    QCOMPARE(f.vehicles->asString(QStringLiteral("Kennzeichen")), QStringLiteral("HH-B 2"));
    grid->setFocus();
    // Up from row 1 moves the data set to record 0 and keeps the grid's column.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(f.vehicles->recNo(), 0);
    QCOMPARE(grid->currentIndex().column(), 1); // the column stays
}

// Both ways of leaving an edited row must save it.
void TstDbControls::gridPostsWhenTheRowOrTheGridIsLeft_data() {
    QTest::addColumn<bool>("leaveTheGrid");
    QTest::newRow("row left") << false;
    QTest::newRow("grid left") << true;
}

void TstDbControls::gridPostsWhenTheRowOrTheGridIsLeft() {
    QFETCH(bool, leaveTheGrid);
    Fixture f;
    DBGrid* grid = dateGrid(f);
    f.show();
    // Row 0's Art becomes "Ölwechsel": the data set is in Edit, while the file still holds "TÜV"
    // because nothing has been posted yet.
    editCell(grid, 0, 2, QStringLiteral("Ölwechsel"));
    QCOMPARE(f.dates->state(), DataSet::State::Edit);
    QCOMPARE(f.storedText(QStringLiteral("Termine.DB"), 0, QStringLiteral("Art")),
             QStringLiteral("TÜV"));
    // Moving the focus out of the grid and moving down a row must each post the edit to the file.
    if (leaveTheGrid)
        f.elsewhere->setFocus();
    else
        QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(f.dates->state(), DataSet::State::Browse);
    QCOMPARE(f.storedText(QStringLiteral("Termine.DB"), 0, QStringLiteral("Art")),
             QStringLiteral("Ölwechsel"));
}

void TstDbControls::gridKeepsARefusedRowAndShowsTheError() {
    Fixture f;
    auto& dialogs = ScriptedDialogService::install();
    DBGrid* grid = dateGrid(f);
    f.show();
    // A date that is no date is refused at once and nothing is changed; the
    // text stays in its cell editor, which keeps the focus.
    dialogs.answerButton(Button::Ok);
    // February has no 31st, so the cell is refused and the record keeps 3 May 2026.
    editCell(grid, 0, 1, QStringLiteral("31.02.2026"));
    QCOMPARE(dialogs.prompts().size(), 1);
    QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("kein gültiges Datum")));
    QCOMPARE(f.dates->asDate(QStringLiteral("Datum")), QDate(2026, 5, 3));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && grid->isAncestorOf(editor));
    QCOMPARE(datemask::maskedText(editor), QStringLiteral("31.02.2026"));
    // Leaving the row or the grid neither saves the row without it nor
    // tells again; the focus comes back to it.
    QTest::keyClick(editor, Qt::Key_Down);
    f.elsewhere->setFocus();
    // The focus is checked only after pending events are handled.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    // Still one message: leaving again does not repeat it, and the record stays on row 0 in Edit.
    QCOMPARE(dialogs.prompts().size(), 1);
    QCOMPARE(f.dates->recNo(), 0);
    QCOMPARE(f.dates->state(), DataSet::State::Edit);
    // Escape undoes the cell, and the next one the row's change.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(f.dates->state(), DataSet::State::Browse);
    // An emptied required field is refused when the row is left: the grid
    // stays on the row, which is still being edited.
    dialogs.answerButton(Button::Ok);
    // Column 0 is Fahrzeug, which the table requires.
    editCell(grid, 0, 0, QString());
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(dialogs.prompts().size(), 2);
    // The message names the missing field, and the grid stays on row 0 with the edit still open.
    QVERIFY(dialogs.prompts().at(1).text.contains(QStringLiteral("Fahrzeug")));
    QCOMPARE(f.dates->recNo(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(f.dates->state(), DataSet::State::Edit);
    // One Escape takes back the row's change, so the old vehicle comes back.
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(f.dates->state(), DataSet::State::Browse);
    QCOMPARE(f.dates->asString(QStringLiteral("Fahrzeug")), QStringLiteral("HH-A 1"));
    QVERIFY(dialogs.expectAllAnswersUsed());
}

void TstDbControls::gridKeysInsertAppendDropAndDelete() {
    Fixture f;
    auto& dialogs = ScriptedDialogService::install();
    DBGrid* grid = dateGrid(f);
    // With this set, Ctrl+Delete asks before deleting.
    grid->setConfirmDelete(true);
    f.show();
    grid->setFocus();
    // Down on the last row begins a new row; leaving it untouched drops it.
    QTest::keyClick(grid, Qt::Key_Down);
    // The first Down moves from row 0 to row 1; the second, on the last row, begins a third row in
    // Insert.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(f.dates->state(), DataSet::State::Insert);
    QCOMPARE(grid->model()->rowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Down); // no second new row after an untouched one
    QCOMPARE(grid->model()->rowCount(), 3);
    // Leaving the untouched new row drops it: two rows again, and Browse.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(f.dates->state(), DataSet::State::Browse);
    QCOMPARE(grid->model()->rowCount(), 2);
    // Insert begins a row at the current place.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(f.dates->state(), DataSet::State::Insert);
    // After Up the grid stands on row 1, so the inserted row takes that place.
    QCOMPARE(f.dates->recNo(), 1);
    // Escape drops the inserted row again.
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(grid->model()->rowCount(), 2);
    // Ctrl+Delete asks first; Cancel keeps the row.
    dialogs.answerButton(Button::Cancel).answerButton(Button::Ok);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.dates->recordCount(), 2);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.dates->recordCount(), 1);
    // The question names the row that goes.
    QCOMPARE(dialogs.messageTexts().size(), 2);
    // Each question begins with the grid's fixed text and a blank line, followed by the row's own
    // text.
    for (const QString& question : dialogs.messageTexts())
        QVERIFY2(question.startsWith(DBGrid::ConfirmDeleteText + QStringLiteral("\n\n")),
                 qPrintable(question));
    // Typing into an empty grid begins its first row.
    f.dates->deleteRecord();
    QCOMPARE(grid->model()->rowCount(), 0);
    grid->setFocus();
    // A printable key on the empty grid begins an inserted row.
    QTest::keyClick(grid, Qt::Key_H);
    QCOMPARE(f.dates->state(), DataSet::State::Insert);
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(dialogs.expectAllAnswersUsed());
}

void TstDbControls::gridPickListIsADropDownEditor() {
    Fixture f;
    DBGrid* grid = dateGrid(f);
    // Column 2 is Art; its cell editor becomes a drop-down of these three values.
    grid->setPickList(2,
                      {QStringLiteral("TÜV"), QStringLiteral("AU"), QStringLiteral("Inspektion")});
    QCOMPARE(grid->pickList(2).size(), 3);
    f.show();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = grid->findChild<QComboBox*>();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    // The list starts on the cell's value, and its text is capped at 100 characters.
    QCOMPARE(combo->currentText(), QStringLiteral("TÜV"));
    QCOMPARE(combo->lineEdit()->maxLength(), 100);
    // Index 2 is "Inspektion"; Return commits it, and the queued commit needs the processed
    // events.
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(f.dates->asString(QStringLiteral("Art")), QStringLiteral("Inspektion"));
    // An empty list removes the pick list from the column.
    grid->setPickList(2, {});
    QVERIFY(grid->pickList(2).isEmpty());
}

void TstDbControls::gridFollowsADataSourcePointedElsewhere() {
    Fixture f;
    DBGrid* grid = dateGrid(f);
    f.show();
    Query query;
    query.setFolder(f.folder.path());
    // Of the two appointments, only the one on 4 May 2026 is selected, so one row is expected.
    query.setSql(QStringLiteral("SELECT * FROM Termine WHERE Datum >= \"04.05.2026\""));
    query.open();
    // Only the data source is pointed at the query; the grid follows it and keeps its column
    // widths.
    f.dateSource.setDataSet(&query);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("04.05.2026"));
    QCOMPARE(grid->columnWidth(2), 200);
    // A query result cannot be edited in the grid.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable));
    // Pointed back at the table, the grid shows both rows and lets cells be edited again.
    f.dateSource.setDataSet(f.dates.get());
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable);
}

void TstDbControls::gridSignalsEnteredOnFocus() {
    Fixture f;
    DBGrid* grid = dateGrid(f);
    f.show();
    QSignalSpy entered(grid, &DBGrid::entered);
    grid->setFocus();
    // Taking the focus emits entered once.
    QCOMPARE(entered.count(), 1);
    editCell(grid, 0, 3, QStringLiteral("x")); // into its own editor and back
    QCOMPARE(entered.count(), 1);
    // Leaving for another control and coming back counts as a second entry.
    f.elsewhere->setFocus();
    grid->setFocus();
    QCOMPARE(entered.count(), 2);
}

void TstDbControls::editShowsWritesAndKeepsToFieldSize() {
    Fixture f;
    auto* edit = f.add(new DBEdit);
    edit->setDataSource(&f.vehicleSource);
    edit->setDataField(QStringLiteral("Kennzeichen"));
    f.show();
    QCOMPARE(edit->text(), QStringLiteral("HH-A 1"));
    // The edit's length follows the field size of Kennzeichen.
    QCOMPARE(edit->maxLength(), 15);
    f.vehicles->next();
    QCOMPARE(edit->text(), QStringLiteral("HH-B 2"));
    edit->setFocus();
    edit->selectAll();
    // Nineteen characters are typed, each umlaut counting as one; only the first fifteen, "M-ÄÖ "
    // and ten digits, are taken.
    test::typeText(edit, QStringLiteral("M-ÄÖ 12345678901234"));
    QCOMPARE(edit->text(), QStringLiteral("M-ÄÖ 1234567890")); // 15 characters
    // Typing alone puts the table in Edit and writes the value; only post writes the file.
    QCOMPARE(f.vehicles->state(), DataSet::State::Edit);
    QCOMPARE(f.vehicles->asString(QStringLiteral("Kennzeichen")),
             QStringLiteral("M-ÄÖ 1234567890"));
    f.vehicles->post();
    QCOMPARE(f.storedText(QStringLiteral("Master.db"), 1, QStringLiteral("Kennzeichen")),
             QStringLiteral("M-ÄÖ 1234567890"));
    // A query result is shown read-only.
    Query query;
    query.setFolder(f.folder.path());
    query.setSql(QStringLiteral("SELECT * FROM Master"));
    query.open();
    // The same source pointed at a query makes the edit read-only and shows the query's first
    // vehicle.
    f.vehicleSource.setDataSet(&query);
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->text(), QStringLiteral("HH-A 1"));
}

void TstDbControls::editHoldsInputTheFieldCannotTake() {
    Fixture f;
    auto& dialogs = ScriptedDialogService::install();
    // One tax row for the first vehicle with the rate 10.
    Table tax(f.folder.path(), QStringLiteral("Steuer.db"));
    tax.open();
    tax.append();
    tax.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("HH-A 1"));
    tax.setValue(QStringLiteral("Steuersatz"), 10.0);
    tax.post();
    DataSource source(&tax, nullptr);
    auto* rate = f.add(new DBEdit);
    rate->setDataSource(&source);
    rate->setDataField(QStringLiteral("Steuersatz"));
    auto* nav = f.add(new DBNavigator);
    nav->setDataSource(&source);
    f.show();
    // The number is shown with a decimal comma and two decimals.
    QCOMPARE(rate->text(), QStringLiteral("10,00"));
    rate->setFocus();
    rate->selectAll();
    // "12,5x" is no number, yet the table goes into Edit.
    test::typeText(rate, QStringLiteral("12,5x"));
    QCOMPARE(tax.state(), DataSet::State::Edit);
    // Leaving the edit reports it once and brings the focus back; saving is
    // refused with the same text.
    dialogs.answerButton(Button::Ok).answerButton(Button::Ok);
    f.elsewhere->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), rate);
    QTest::mouseClick(nav->button(DBNavigator::Post), Qt::LeftButton);
    QCOMPARE(dialogs.prompts().size(), 2);
    QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("12,5x")));
    QCOMPARE(dialogs.prompts().at(1).text, dialogs.prompts().at(0).text);
    QCOMPARE(tax.state(), DataSet::State::Edit);
    QCOMPARE(rate->text(), QStringLiteral("12,5x"));
    // The cursor goes to the end without selecting, so Backspace takes off only the "x", leaving
    // "12,5".
    rate->end(false);
    QTest::keyClick(rate, Qt::Key_Backspace);
    QTest::mouseClick(nav->button(DBNavigator::Post), Qt::LeftButton);
    QCOMPARE(tax.state(), DataSet::State::Browse);
    // The file reads back "12,5", while the edit shows it again with two decimals.
    QCOMPARE(f.storedText(QStringLiteral("Steuer.db"), 0, QStringLiteral("Steuersatz")),
             QStringLiteral("12,5"));
    QCOMPARE(rate->text(), QStringLiteral("12,50"));
    QVERIFY(dialogs.expectAllAnswersUsed());
}

void TstDbControls::dateEditReadsMaskAndStoresDates_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // as asString reads it; empty: refused
    QTest::newRow("date field") << "Termine.DB"
                                << "Datum"
                                << "1.3.1999"
                                << "01.03.1999";
    // Eight digits fill day, month and year in turn: 24121999 becomes 24.12.1999.
    QTest::newRow("date field, all digits") << "Termine.DB"
                                            << "Datum"
                                            << "24121999"
                                            << "24.12.1999";
    // In a text field the date is stored as day.month.year text, with leading zeros added:
    // 7.11.2001 becomes 07.11.2001.
    QTest::newRow("text field keeps DD.MM.YYYY") << "Master.db"
                                                 << "Erstzulassung"
                                                 << "7.11.2001"
                                                 << "07.11.2001";
    // February has no 31st day in 1999, so the post is refused.
    QTest::newRow("no such day") << "Master.db"
                                 << "Besitz"
                                 << "31.2.1999"
                                 << "";
    // Day and month without a year are refused as well.
    QTest::newRow("half typed") << "Termine.DB"
                                << "Datum"
                                << "12.3"
                                << "";
}

void TstDbControls::dateEditReadsMaskAndStoresDates() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f;
    auto& dialogs = ScriptedDialogService::install();
    // Master.db rows run through the vehicle source, the others through the appointment source.
    DataSource& source = table == QLatin1String("Master.db") ? f.vehicleSource : f.dateSource;
    DataSet* ds = source.dataSet();
    auto* edit = f.add(new DBDateEdit);
    edit->setDataSource(&source);
    edit->setDataField(field);
    auto* nav = f.add(new DBNavigator);
    nav->setDataSource(&source);
    f.show();
    edit->setFocus();
    // The fixture sets no dates on vehicles, so the edit shows the empty mask.
    if (table == QLatin1String("Master.db")) {
        QCOMPARE(datemask::maskedText(edit), datemask::EmptyText); // the empty field
    }
    // The old value is deleted and the cursor put at the start of the mask before typing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    test::typeText(edit, typed);
    // An answer is scripted only when a refusal message is expected.
    if (stored.isEmpty())
        dialogs.answerButton(Button::Ok);
    nav->clickButton(DBNavigator::Post);
    if (stored.isEmpty()) {
        QCOMPARE(dialogs.prompts().size(), 1);
        QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("kein gültiges Datum")));
        QCOMPARE(ds->state(), DataSet::State::Edit);
        // Cancel drops the edit, so the typed text no longer shows.
        nav->clickButton(DBNavigator::Cancel);
        QVERIFY(datemask::maskedText(edit) != typed);
    } else {
        QCOMPARE(ds->state(), DataSet::State::Browse);
        // The file and the edit show the same stored text.
        QCOMPARE(f.storedText(table, 0, field), stored);
        QCOMPARE(edit->text(), stored);
    }
    // Moving on shows the next record's value, or the empty mask.
    ds->next();
    const QString next = ds->asString(field);
    // For appointments this is row 1's 04.05.2026; for vehicles the field is empty, so the empty
    // mask shows.
    QCOMPARE(datemask::maskedText(edit), next.isEmpty() ? datemask::EmptyText : next);
    QVERIFY(dialogs.expectAllAnswersUsed());
}

void TstDbControls::checkMemoComboAndOptionButtonsWrite() {
    Fixture f;
    auto* passengers = f.add(new DBCheckBox(QStringLiteral("Personenbeförderung")));
    passengers->setObjectName(QStringLiteral("DBCBPersonen"));
    passengers->setDataSource(&f.vehicleSource);
    passengers->setDataField(QStringLiteral("Personen"));
    auto* remarks = f.add(new DBMemo);
    remarks->setDataSource(&f.vehicleSource);
    remarks->setDataField(QStringLiteral("Bemerkungen"));
    auto* licence = f.add(new DBComboBox);
    licence->setObjectName(QStringLiteral("DBCBKlasse"));
    licence->addItems({QStringLiteral("Klasse 1"), QStringLiteral("Klasse 3")});
    licence->setDataSource(&f.vehicleSource);
    licence->setDataField(QStringLiteral("Klasse"));
    auto* tyres = f.add(new DBRadioGroup);
    // The object names let the helpers find each option button in the window by name.
    tyres->setItems({QStringLiteral("Sommerreifen"), QStringLiteral("Winterreifen")}, {},
                    {QStringLiteral("RBSommer"), QStringLiteral("RBWinter")});
    tyres->setDataSource(&f.vehicleSource);
    tyres->setDataField(QStringLiteral("Bereifung"));
    f.show();
    // The fixture leaves these fields empty: unchecked, and no option chosen.
    QVERIFY(!passengers->isChecked());
    QCOMPARE(tyres->checkedIndex(), -1);
    // The helpers look up each control by its object name inside the window.
    test::setChecked(&f.window, QStringLiteral("DBCBPersonen"), true);
    test::setChecked(&f.window, QStringLiteral("RBWinter"), true);
    remarks->setFocus();
    test::typeText(remarks, QStringLiteral("Anhängerkupplung\nneu"));
    // "Klasse 2" is not among the combo's items, yet it is written into the field as typed.
    test::replaceText(&f.window, QStringLiteral("DBCBKlasse"), QStringLiteral("Klasse 2"));
    QCOMPARE(f.vehicles->state(), DataSet::State::Edit);
    f.vehicles->post();
    Table check(f.folder.path(), QStringLiteral("Master.db"));
    check.open();
    QVERIFY(check.asBoolean(QStringLiteral("Personen")));
    // The option group stores the caption of the chosen button.
    QCOMPARE(check.asString(QStringLiteral("Bereifung")), QStringLiteral("Winterreifen"));
    QCOMPARE(check.asString(QStringLiteral("Bemerkungen")),
             QStringLiteral("Anhängerkupplung\nneu"));
    QCOMPARE(check.asString(QStringLiteral("Klasse")), QStringLiteral("Klasse 2"));
    licence->setCurrentIndex(-1);
    // Record 1 has none of these fields set, so every control shows empty.
    f.vehicles->next();
    QVERIFY(!passengers->isChecked());
    QCOMPARE(tyres->checkedIndex(), -1);
    QCOMPARE(remarks->toPlainText(), QString());
    QCOMPARE(licence->currentText(), QString());
    // Back on record 0, the saved values show, the combo's text included, though it is not one of
    // its items.
    f.vehicles->first();
    QVERIFY(passengers->isChecked());
    QCOMPARE(tyres->checkedIndex(), 1);
    QCOMPARE(licence->currentText(), QStringLiteral("Klasse 2"));
    QCOMPARE(licence->lineEdit()->maxLength(), 10);
}

void TstDbControls::lookupListsTheOtherTableAsItStands() {
    Fixture f;
    Table templates(f.folder.path(), QStringLiteral("Vorlagen.DB"));
    templates.open();
    // Four rows, with an empty make and Opel twice; the list keeps all four in table order.
    for (const char* make : {"Opel", "", "VW", "Opel"}) {
        templates.append();
        templates.setValue(QStringLiteral("Marke"), QString::fromUtf8(make));
        templates.setValue(QStringLiteral("Status"), QStringLiteral("x"));
        templates.post();
    }
    DataSource templateSource(&templates, nullptr);
    auto* make = f.add(new DBLookupComboBox);
    make->setDataSource(&f.vehicleSource);
    make->setDataField(QStringLiteral("Marke"));
    make->setListSource(&templateSource);
    make->setListField(QStringLiteral("Marke"));
    f.show();
    const QStringList expected{QStringLiteral("Opel"), QString(), QStringLiteral("VW"),
                               QStringLiteral("Opel")};
    QCOMPARE(make->listValues(), expected);
    QCOMPARE(make->count(), 4);
    // Item 0 is chosen because the first vehicle's make, Opel, is the first list entry.
    QCOMPARE(make->currentIndex(), 0);
    // Choosing writes the text into the vehicle.
    make->setFocus();
    // Two Downs go from Opel (0) over the empty entry (1) to VW (2), writing each choice into the
    // vehicle, which is left in Edit.
    QTest::keyClick(make, Qt::Key_Down);
    QTest::keyClick(make, Qt::Key_Down);
    QCOMPARE(f.vehicles->asString(QStringLiteral("Marke")), QStringLiteral("VW"));
    QCOMPARE(f.vehicles->state(), DataSet::State::Edit);
    f.vehicles->post();
    // A value the list lacks is still shown.
    f.vehicles->next();
    f.vehicles->edit();
    f.vehicles->setValue(QStringLiteral("Marke"), QStringLiteral("Fiat"));
    QCOMPARE(make->shownText(), QStringLiteral("Fiat"));
    // Delete empties the field in the vehicle.
    QTest::keyClick(make, Qt::Key_Delete);
    QCOMPARE(f.vehicles->asString(QStringLiteral("Marke")), QString());
    f.vehicles->cancel();
    // The list follows the other table: a new row, and a close and reopen.
    templates.append();
    templates.setValue(QStringLiteral("Marke"), QStringLiteral("Audi"));
    templates.post();
    // The new row shows up in the list with no call on the combo: five entries.
    QCOMPARE(make->listValues().size(), 5);
    templates.close();
    QVERIFY(make->listValues().isEmpty());
    templates.open();
    // After the reopen, the items are counted only once the popup has been opened.
    make->showPopup();
    make->hidePopup();
    QCOMPARE(make->count(), 5);
    QCOMPARE(make->itemText(4), QStringLiteral("Audi"));
}

void TstDbControls::navigatorMovesSavesDropsAndLeavesDeleteQuestionToTheTable() {
    Fixture f;
    auto& dialogs = ScriptedDialogService::install();
    auto* nav = f.add(new DBNavigator);
    nav->setDataSource(&f.vehicleSource);
    auto* plate = f.add(new DBEdit);
    plate->setDataSource(&f.vehicleSource);
    plate->setDataField(QStringLiteral("Kennzeichen"));
    f.show();
    auto enabled = [nav](DBNavigator::Button b) {
        return nav->button(b)->isEnabled();
    };
    // On record 0 of 3 in Browse: no way back, ways forward, nothing to save or cancel.
    QVERIFY(!enabled(DBNavigator::First) && !enabled(DBNavigator::Prior));
    QVERIFY(enabled(DBNavigator::Next) && enabled(DBNavigator::Last));
    QVERIFY(!enabled(DBNavigator::Post) && !enabled(DBNavigator::Cancel));
    QTest::mouseClick(nav->button(DBNavigator::Last), Qt::LeftButton);
    QCOMPARE(plate->text(), QStringLiteral("HH-C 3"));
    QVERIFY(!enabled(DBNavigator::Next) && enabled(DBNavigator::Prior));
    QTest::mouseClick(nav->button(DBNavigator::Prior), Qt::LeftButton);
    QCOMPARE(plate->text(), QStringLiteral("HH-B 2"));
    // Insert, then save without a plate: the engine's message, still inserting.
    QTest::mouseClick(nav->button(DBNavigator::Insert), Qt::LeftButton);
    QVERIFY(enabled(DBNavigator::Post) && enabled(DBNavigator::Cancel));
    // One Ok for the engine's message about the missing plate.
    dialogs.answerButton(Button::Ok);
    QTest::mouseClick(nav->button(DBNavigator::Post), Qt::LeftButton);
    QCOMPARE(dialogs.prompts().size(), 1);
    QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("Kennzeichen")));
    QCOMPARE(f.vehicles->state(), DataSet::State::Insert);
    // Cancel drops the new record, so the count stays at 3.
    QTest::mouseClick(nav->button(DBNavigator::Cancel), Qt::LeftButton);
    QCOMPARE(f.vehicles->recordCount(), 3);
    // Deleting asks nothing itself: a table that refuses silently keeps the
    // record, one that lets it go loses it.
    bool refuse = true;
    // Throwing Abort from this hook refuses the delete with no message, so the prompt count stays
    // at one.
    f.vehicles->beforeDelete = [&refuse](DataSet&) {
        if (refuse)
            throw Abort();
    };
    QTest::mouseClick(nav->button(DBNavigator::Delete), Qt::LeftButton);
    QCOMPARE(f.vehicles->recordCount(), 3);
    refuse = false;
    QTest::mouseClick(nav->button(DBNavigator::Delete), Qt::LeftButton);
    QCOMPARE(f.vehicles->recordCount(), 2);
    QCOMPARE(dialogs.prompts().size(), 1);
    // Only Post and Cancel stay visible; the rest are hidden.
    nav->setVisibleButtons(DBNavigator::Post | DBNavigator::Cancel);
    QVERIFY(nav->button(DBNavigator::First)->isHidden());
    QVERIFY(!nav->button(DBNavigator::Post)->isHidden());
    QVERIFY(dialogs.expectAllAnswersUsed());
}

QTEST_MAIN(TstDbControls)
#include "tst_dbcontrols.moc"
