// The template lists: the list editor on one column of the template table,
// the editing commands of the main window and the refresh of the pick lists
// that follows each of them.
#include "MainWindowFixture.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVModal.h"
#include "store/DataSetModel.h"
#include "store/EngineError.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

using namespace qv;
using qv::test::child;
using qv::test::MainWindowFixture;
using qv::test::ModalDriver;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;

namespace {

// The template rows of the tests: each row carries unrelated values.
void seedTemplates(const QString& folder) {
    // Seeds three template rows; fields a row does not set stay empty, so the Termin column reads
    // "TÜV", "", "" and Marke reads "Opel", "VW", "Opel".
    Table templates(folder, QStringLiteral("Vorlagen.DB"));
    templates.open();
    const QList<QVariantMap> rows{
        {{"Marke", "Opel"}, {"Termin", "TÜV"}, {"Ausgaben", "Maut"}, {"Zustand", "gut"}},
        {{"Marke", "VW"}, {"Status", "Reserve"}, {"Reparatur", "Bremsen"}},
        {{"Marke", "Opel"}, {"Ausgaben", "Wäsche"}}};
    for (const QVariantMap& row : rows)
        test::appendRecord(templates, row);
}

// Splits each "Name, Vorname" string at its first comma, e.g. "Müller, Jürgen" gives Name
// "Müller", Vorname "Jürgen", and keeps the whole string in Anzeige.
void seedPersons(const QString& folder, const QStringList& names) {
    Table persons(folder, QStringLiteral("Personen.db"));
    persons.open();
    for (const QString& name : names) {
        persons.append();
        persons.setValue(QStringLiteral("Name"), name.section(QLatin1Char(','), 0, 0));
        persons.setValue(QStringLiteral("Vorname"), name.section(QStringLiteral(", "), 1));
        persons.setValue(QStringLiteral("Anzeige"), name);
        persons.post();
    }
}

// Reads one field of every template row from the table on disk, so results reflect what was saved,
// not what a grid shows.
QStringList column(const QString& folder, const QString& field) {
    return test::columnValues(folder, QStringLiteral("Vorlagen.DB"), field);
}

// The list editor's grid, found in the dialog by its object name.
DBGrid* editorGrid(QWidget* dialog) {
    return test::child<DBGrid>(dialog, QStringLiteral("DBGrid1"));
}

// Types `text` into a new row at the end of the editor's grid.
ModalDriver& appendValue(ModalDriver& driver, const QString& text) {
    // The steps are queued on the driver and run once the dialog shows: focus moves to the last
    // row, Down goes past it to a new row, F2 opens the cell editor, and the text with a newline
    // is typed into whatever widget then has focus, which commits it.
    return driver
        .then([](QWidget* dialog) {
            DBGrid* grid = editorGrid(dialog);
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_F2);
        })
        .then([text](QWidget*) { test::typeText(QApplication::focusWidget(), text + '\n'); });
}

} // namespace

// Test cases for the template list editor, the window commands that open it and the pick lists
// refreshed after it closes.
class TstTemplateLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editorComponentDefaultsAndTheMainWindowsInstance();
    void everyCommandOpensItsColumn_data();
    void everyCommandOpensItsColumn();
    void aValueAddedInOneColumnMakesARowOfItsOwn();
    void deletingAnEntryLeavesTheOtherListsAlone_data();
    void deletingAnEntryLeavesTheOtherListsAlone();
    void cancelDropsTheChange();
    void aChangeThatCannotBeSavedIsShownAndKept();
    void picklistsHoldTheTemplateValuesOnceAfterEveryEdit();
    void aTemplateTableThatCannotBeOpenedStillLeavesTheListsWorking();
};

void TstTemplateLists::init() {
    ScriptedDialogService::install();
}

// Fails the case if a dialog or window from it is still open.
void TstTemplateLists::cleanup() {
    test::expectNoTopLevelWindowsLeft();
}

// Checks the bare component's defaults and that the language letter is stored upper-case, with an
// unknown letter such as "x" falling back to "E"; then checks how the main window configures its
// own editor.
void TstTemplateLists::editorComponentDefaultsAndTheMainWindowsInstance() {
    TQVModal modal;
    QCOMPARE(modal.single(), TQVModal::No);
    QCOMPARE(modal.counter(), 0);
    QCOMPARE(modal.property("LanguageCodeLetter").toString(), QStringLiteral("E"));
    QCOMPARE(modal.captionBeginColor(), QColor(Qt::black));
    QCOMPARE(modal.captionEndColor(), QColor(Qt::blue));
    QCOMPARE(modal.version(), QStringLiteral("1.03"));
    QCOMPARE(modal.releaseDate(), QStringLiteral("16.06.1999"));
    QCOMPARE(modal.componentClassName(), QStringLiteral("TQVModal"));
    modal.setProperty("LanguageCodeLetter", QStringLiteral("d"));
    QCOMPARE(modal.property("LanguageCodeLetter").toString(), QStringLiteral("D"));
    modal.setProperty("LanguageCodeLetter", QStringLiteral("x"));
    QCOMPARE(modal.property("LanguageCodeLetter").toString(), QStringLiteral("E"));

    MainWindowFixture w(MainWindowFixture::Content::Empty);
    TStammForm& form = w.create();
    QCOMPARE(form.templateEditor()->path(), w.folder.path());
    QCOMPARE(form.templateEditor()->table(), QStringLiteral("Vorlagen.db"));
    QCOMPARE(form.templateEditor()->single(), TQVModal::Yes);
    QCOMPARE(form.templateEditor()->ownLanguageCodeLetter(), QStringLiteral("D"));
    QCOMPARE(form.templateEditor()->captionEndColor(), QColor(0x80, 0x00, 0x80));
}

// Each command is either the object name of a QAction on the window or the name of a button beside
// a field; several commands share one column, e.g. Bezeichnung1 and HBKennzeichnung both open Typ.
void TstTemplateLists::everyCommandOpensItsColumn_data() {
    QTest::addColumn<QString>("command"); // a menu entry or a button beside a field
    QTest::addColumn<QString>("field");
    QTest::newRow("Fahrzeug") << "Fahrzeug2"
                              << "Marke";
    QTest::newRow("Bezeichnung") << "Bezeichnung1"
                                 << "Typ";
    QTest::newRow("Modell") << "Modell1"
                            << "Modell";
    QTest::newRow("Status") << "Status1"
                            << "Status";
    QTest::newRow("Zustand") << "Zustand1"
                             << "Zustand";
    QTest::newRow("Erlaubnisse") << "Erlaubnisse1"
                                 << "Führerschein";
    QTest::newRow("Treibstoff") << "Treibstoff1"
                                << "Treibstoff";
    QTest::newRow("Termin Art") << "TerminArt1"
                                << "Termin";
    QTest::newRow("Ausgabe Art") << "ArtdesEintrages1"
                                 << "Ausgaben";
    QTest::newRow("Art der Reparatur") << "ArtderReparatur1"
                                       << "Reparatur";
    QTest::newRow("button Marke") << "HBMarke"
                                  << "Marke";
    QTest::newRow("button Modell") << "HBModell"
                                   << "Modell";
    QTest::newRow("button Kennzeichnung") << "HBKennzeichnung"
                                          << "Typ";
    QTest::newRow("button Status") << "HBStatus"
                                   << "Status";
    QTest::newRow("button Zustand") << "HBZustand"
                                    << "Zustand";
    QTest::newRow("button Anforderungen") << "HBAnforderungen"
                                          << "Führerschein";
    QTest::newRow("button Anforderungen 2") << "HBAnforderungen2"
                                            << "Führerschein";
    QTest::newRow("button Treibstoff") << "HBTreibstoff"
                                       << "Treibstoff";
}

// The driver's steps are queued before the command runs; finished() right after the command shows
// they ran while it was open.
void TstTemplateLists::everyCommandOpensItsColumn() {
    QFETCH(QString, command);
    QFETCH(QString, field);
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    TStammForm& form = w.show();
    QString shown;
    int columns = -1;
    bool titles = true;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVModalDialog"))
        .then([&](QWidget* dialog) {
            DBGrid* grid = editorGrid(dialog);
            columns = grid->model()->columnCount();
            shown = grid->fieldNameOfColumn(0);
            titles = grid->horizontalHeader()->isVisible() || grid->verticalHeader()->isVisible();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("TQV-Modal"));
        })
        .click(QStringLiteral("BCancel"));
    // An action of that name is triggered if there is one; otherwise the child widget of that name
    // is clicked.
    if (auto* action = form.findChild<QAction*>(command))
        action->trigger();
    else
        test::click(&form, command);
    QVERIFY(driver.finished());
    QCOMPARE(columns, 1);
    QCOMPARE(shown, field);
    // Neither the column headers nor the row headers may be visible.
    QVERIFY(!titles);
    // The main window's own template table must still be open after the editor closes.
    QVERIFY(form.templates()->isActive());
    QVERIFY(w.closeAnswering(Button::Ok));
}

// Adding "Inspektion" in the Termin column must make a fourth row with every other field empty, so
// Termin becomes "TÜV", "", "", "Inspektion" and Marke gains an empty fourth value.
void TstTemplateLists::aValueAddedInOneColumnMakesARowOfItsOwn() {
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    TStammForm& form = w.create();
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVModalDialog"));
    appendValue(driver, QStringLiteral("Inspektion")).click(QStringLiteral("BOK"));
    form.TerminArt1Click();
    QVERIFY(driver.finished());
    QCOMPARE(column(w.folder.path(), QStringLiteral("Termin")),
             QStringList({"TÜV", "", "", "Inspektion"}));
    QCOMPARE(column(w.folder.path(), QStringLiteral("Marke")),
             QStringList({"Opel", "VW", "Opel", ""}));
    // The lists show it at once; the make list offers one more empty entry.
    QCOMPARE(child<DBGrid>(form, "DBGTermine")->pickList(2),
             QStringList({"TÜV", "", "", "Inspektion"}));
    QCOMPARE(child<DBGrid>(form, "DBGMaster")->pickList(1),
             QStringList({"Opel", "VW", "Opel", ""}));
}

// Columns: the command, the column the editor shows, the grid row to delete, that column
// afterwards, and how many template rows remain. With the added Ford row, Marke starts as Opel,
// VW, Opel, Ford; deleting row 0 moves the rest up and drops the emptied fourth row, and deleting
// Ford empties that row, so both leave 3 rows.
void TstTemplateLists::deletingAnEntryLeavesTheOtherListsAlone_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("listColumn");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("rows");
    // Deleting "gut" empties Zustand, but all four rows keep other values, so none goes.
    QTest::newRow("Zustand gut") << "HBZustandClick"
                                 << "Zustand" << 0 << QStringList{"", "", "", ""} << 4;
    // The list closes its gap; the last row, empty then, goes.
    QTest::newRow("Marke Opel, first row")
        << "Fahrzeug2Click"
        << "Marke" << 0 << QStringList{"VW", "Opel", "Ford"} << 3;
    QTest::newRow("Marke Ford: the last row, empty then, goes")
        << "Fahrzeug2Click"
        << "Marke" << 3 << QStringList{"Opel", "VW", "Opel"} << 3;
}

// "Mangelhaft" deleted from the condition list must not take makes, kinds of
// expense or appointment kinds of the same template row with it.
void TstTemplateLists::deletingAnEntryLeavesTheOtherListsAlone() {
    QFETCH(QString, command);
    QFETCH(QString, listColumn);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(int, rows);
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    {
        Table templates(w.folder.path(), QStringLiteral("Vorlagen.DB"));
        templates.open();
        test::appendRecord(templates, {{"Marke", "Ford"}});
    }
    const QString folder = w.folder.path();
    // Every column is read from disk before the window opens, as the reference for what the
    // deletion must leave alone.
    QMap<QString, QStringList> before;
    for (const char* other : {"Marke", "Termin", "Ausgaben", "Zustand", "Status", "Reparatur"})
        before[QLatin1String(other)] = column(folder, QLatin1String(other));
    TStammForm& form = w.create();
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    // One OK is queued for the grid's delete confirmation.
    dialogs.answerButton(Button::Ok);
    QString caption;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVModalDialog"))
        .then([&](QWidget* dialog) {
            caption = dialog->findChild<GradientCaption*>(QStringLiteral("Caption"))->text();
            DBGrid* grid = editorGrid(dialog);
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(row, 0));
            // Ctrl+Delete on the selected row asks for confirmation; the scripted OK lets the
            // deletion go ahead.
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        })
        .click(QStringLiteral("BOK"));
    if (command == QLatin1String("HBZustandClick"))
        form.HBZustandClick();
    else
        form.Fahrzeug2Click();
    QVERIFY(driver.finished());
    // The editor's caption names the column it edits, e.g. "Liste: Marke".
    QCOMPARE(caption, QStringLiteral("Liste: %1").arg(listColumn));
    QCOMPARE(dialogs.messageTexts().size(), 1);
    QVERIFY(dialogs.messageTexts().at(0).startsWith(DBGrid::ConfirmDeleteText));
    QVERIFY(dialogs.messageTexts().at(0).contains(before[listColumn].at(row)));
    QCOMPARE(column(folder, listColumn), expected);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == listColumn)
            continue;
        // Other columns are compared with their first `rows` values, e.g. after Ford goes, Termin
        // must read "TÜV", "", "".
        QCOMPARE(column(folder, it.key()), it.value().mid(0, rows));
    }
}

// The typed "Erdgas" is dropped on Cancel: the column keeps its three empty values and gains no
// fourth row.
void TstTemplateLists::cancelDropsTheChange() {
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    TStammForm& form = w.create();
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVModalDialog"));
    appendValue(driver, QStringLiteral("Erdgas")).click(QStringLiteral("BCancel"));
    form.Treibstoff1Click();
    QVERIFY(driver.finished());
    QCOMPARE(column(w.folder.path(), QStringLiteral("Treibstoff")), QStringList({"", "", ""}));
}

// Edits a table with required fields directly: OK with only the Art column filled fails to save
// and must show one message naming the vehicle field, keep the dialog open, and, after Cancel,
// make Execute return false with no record written.
void TstTemplateLists::aChangeThatCannotBeSavedIsShownAndKept() {
    test::TempFolder folder;
    folder.withTables();
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Ok);
    TQVModal modal;
    modal.setPath(folder.path());
    modal.setTable(QStringLiteral("Termine.DB")); // a vehicle and a date are required
    bool stayedOpen = false;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVModalDialog"))
        .then([](QWidget* dialog) {
            DBGrid* grid = editorGrid(dialog);
            grid->setFocus();
            // The table starts empty, so row 0 is the row the grid offers for a new entry.
            grid->setCurrentIndex(grid->model()->index(0, 3)); // "Art" of the new row
            QTest::keyClick(grid, Qt::Key_F2);
        })
        .then([](QWidget*) { test::typeText(QApplication::focusWidget(), QStringLiteral("AU\n")); })
        .click(QStringLiteral("BOK"))
        .then([&](QWidget* dialog) { stayedOpen = dialog->isVisible(); })
        .click(QStringLiteral("BCancel"));
    QVERIFY(!modal.Execute());
    QVERIFY(driver.finished());
    QVERIFY(stayedOpen);
    QCOMPARE(dialogs.prompts().size(), 1);
    QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("Fahrzeug")));
    Table dates(folder.path(), QStringLiteral("Termine.DB"));
    dates.open();
    QCOMPARE(dates.recordCount(), 0);
}

// The pick lists keep one entry per template row, duplicates and empty values included, e.g. Opel
// twice; the check after each of two OK runs proves a refresh does not add them again.
void TstTemplateLists::picklistsHoldTheTemplateValuesOnceAfterEveryEdit() {
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    seedPersons(w.folder.path(), {QStringLiteral("Müller, Jürgen"), QStringLiteral("Öz, Ayşe")});
    TStammForm& form = w.show();
    const QStringList drivers{QStringLiteral("Müller, Jürgen"), QStringLiteral("Öz, Ayşe")};
    auto check = [&] {
        QCOMPARE(child<DBGrid>(form, "DBGMaster")->pickList(1),
                 QStringList({"Opel", "VW", "Opel"}));
        QCOMPARE(child<DBGrid>(form, "DBGMaster")->pickList(2), QStringList({"", "", ""}));
        QCOMPARE(child<DBGrid>(form, "DBGMaster")->pickList(3), QStringList({"", "Reserve", ""}));
        QCOMPARE(child<DBGrid>(form, "DBGTermine")->pickList(2), QStringList({"TÜV", "", ""}));
        QCOMPARE(child<DBGrid>(form, "DBGKasse")->pickList(2), QStringList({"Maut", "", "Wäsche"}));
        QCOMPARE(child<DBGrid>(form, "DBGReparaturen")->pickList(3),
                 QStringList({"", "Bremsen", ""}));
        QCOMPARE(child<DBGrid>(form, "DBGReparaturen")->pickList(1), drivers);
        QCOMPARE(child<DBGrid>(form, "DBGTanken")->pickList(1), drivers);
        // Returns an empty list when no combo box of that name exists, which then fails the
        // comparison.
        auto items = [&form](const char* box) {
            QStringList texts;
            if (auto* combo = form.findChild<QComboBox*>(QLatin1String(box)))
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
            return texts;
        };
        QCOMPARE(items("CBAusgabeArt"), QStringList({"Maut", "", "Wäsche"}));
        QCOMPARE(items("CBTanken"), drivers);
    };
    check(); // as start-up filled them
    for (int run = 0; run < 2; ++run) {
        ModalDriver driver;
        driver.waitFor(QStringLiteral("TQVModalDialog")).click(QStringLiteral("BOK"));
        form.findChild<QAction*>(QStringLiteral("Status1"))->trigger();
        QVERIFY(driver.finished());
        check();
    }
    QVERIFY(w.closeAnswering(Button::Ok));
}

// The editor is pointed at a table that does not exist: the command must show one message naming
// it, while the window's own template table stays open and its pick lists keep the seeded values.
void TstTemplateLists::aTemplateTableThatCannotBeOpenedStillLeavesTheListsWorking() {
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    seedTemplates(w.folder.path());
    TStammForm& form = w.create();
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Ok);
    form.templateEditor()->setTable(QStringLiteral("Vorlage.db")); // no such table
    form.findChild<QAction*>(QStringLiteral("Modell1"))->trigger();
    QCOMPARE(dialogs.prompts().size(), 1);
    QVERIFY(dialogs.prompts().at(0).text.contains(QStringLiteral("Vorlage.db")));
    QVERIFY(form.templates()->isActive());
    QCOMPARE(child<DBGrid>(form, "DBGMaster")->pickList(1), QStringList({"Opel", "VW", "Opel"}));
}

QTEST_MAIN(TstTemplateLists)
#include "tst_templatelists.moc"
