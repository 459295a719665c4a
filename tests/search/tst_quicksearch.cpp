// The commands of the menu "Suchen" on the main window: what the vehicle
// list shows after each, CurrentTableName, and the failure paths.
#include "main/widgets/TStammForm.h"
#include "search/widgets/TQVQuery.h"
#include "search/widgets/TQVSearch.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include "DemoFleetFolder.h"
#include "QueryDialogInput.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;
using Button = DialogService::Button;
using Icon = DialogService::Icon;

class TstQuickSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchComponentsAreSetUp();
    void quickSearchShowsItsResult_data();
    void quickSearchShowsItsResult();
    void cancelledQuickSearchReturnsToTheRegister();
    void sortOrdersShowTheRegisterInOrder_data();
    void sortOrdersShowTheRegisterInOrder();
    void detailSearchShowsTheQueryResult();
    void detailSearchCancelledShowsThePreviousResult();
    void resultWithoutTheVehicleFieldsLeavesTheListClosed();
    void missingErgebnisLeavesTheListClosed();
    void editingAResultIsRefused();
    void aPendingChangeIsSavedBeforeTheListSwitches();

private:
    // A main window on a fresh copy of the demo fleet, not shown (no
    // reminders at start), on the register as after start-up.
    void openWindow();
    void command(const char* actionName);
    QStringList listColumn(const QString& field);

    // Installed anew in init. It records the prompts shown and gives the answers scripted with
    // answerButton.
    ScriptedDialogService* m_dialogs = nullptr;
    std::unique_ptr<ScopedSettingsFolder> m_settings;
    std::unique_ptr<DemoFleetCopy> m_folder;
    // Destroyed in cleanup before the folder and the settings, so the window is gone before its
    // files are.
    std::unique_ptr<TStammForm> m_form;
};

namespace {

const QString Register = QStringLiteral("Master.db");
const QString Result = QStringLiteral("Ergebnis.db");

} // namespace

void TstQuickSearch::initTestCase() {
    demoFleetFolder();
}

void TstQuickSearch::init() {
    // Installed before the window is opened, so any prompt at start-up is recorded and counted by
    // openWindow.
    m_dialogs = &ScriptedDialogService::install();
    m_settings = std::make_unique<ScopedSettingsFolder>();
    m_folder = std::make_unique<DemoFleetCopy>();
    // The query dialog's help path is the program folder's sql directory, so the German help files
    // are copied there.
    QDir().mkpath(m_folder->filePath(QStringLiteral("sql")));
    for (const char* name : {"TQVQ_D.rtf", "TQVQT_D.rtf"})
        QFile::copy(QStringLiteral(QV_SOURCE_DATA_DIR "/sql/") + QLatin1String(name),
                    m_folder->filePath(QStringLiteral("sql/") + QLatin1String(name)));
    openWindow();
}

void TstQuickSearch::cleanup() {
    // Reverse order of creation: first the window, then the copied fleet, then the settings. After
    // that, no top-level window may remain.
    m_form.reset();
    m_folder.reset();
    m_settings.reset();
    expectNoTopLevelWindowsLeft();
}

void TstQuickSearch::openWindow() {
    m_form = std::make_unique<TStammForm>(m_folder->path());
    // Ensures every test starts from the register.
    m_form->setCurrentTableName(Register); // as the window's FormShow leaves it
    QVERIFY(m_form->vehicles() && m_form->vehicles()->isActive());
    QCOMPARE(m_dialogs->prompts().size(), 0);
}

void TstQuickSearch::command(const char* actionName) {
    // Actions are looked up by their object names, which are used as they stand. A missing or
    // disabled action fails the test before anything is triggered.
    auto* action = m_form->findChild<QAction*>(QString::fromLatin1(actionName));
    QVERIFY2(action, actionName);
    QVERIFY(action->isEnabled());
    // trigger() runs the command synchronously, including any modal dialog, so a ModalDriver must
    // be set up before this call.
    action->trigger();
}

QStringList TstQuickSearch::listColumn(const QString& field) {
    // Values of the field in the order of the table the list currently shows.
    return columnValues(*m_form->vehicles(), field);
}

void TstQuickSearch::searchComponentsAreSetUp() {
    TQVSearch* search = &m_form->quickSearch();
    TQVQuery* query = &m_form->queryDialog();
    QCOMPARE(search->path(), m_form->programFolder());
    // No table is set until the first search.
    QCOMPARE(search->table(), QString());
    QCOMPARE(query->path(), m_form->programFolder());
    QCOMPARE(query->helpPath(), m_form->programFolder() + QStringLiteral("/sql"));
    for (TQVComponent* component :
         {static_cast<TQVComponent*>(search), static_cast<TQVComponent*>(query)}) {
        QCOMPARE(component->effectiveLanguageLetter(), QStringLiteral("D"));
        QCOMPARE(component->captionBeginColor(), QColor(Qt::black));
        QCOMPARE(component->captionEndColor(), QColor(128, 0, 128));
    }
}

// partOfText ticks CBlike. With it, "12" matches eight plates, including the extra vehicle X-12.
void TstQuickSearch::quickSearchShowsItsResult_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partOfText");
    QTest::addColumn<QStringList>("plates");

    QTest::newRow("driver") << "SucheeinesFahres1"
                            << "Fahrer"
                            << "müller" << true << QStringList{"HH-QV 101", "HH-QV 119"};
    QTest::newRow("chassis number, the very first search")
        << "SucheeinerFahrgestellnummer1"
        << "Fahrgestell"
        << "WDB9100000Z000" << false << QStringList{"HH-QV 101"};
    QTest::newRow("plate") << "Suche1"
                           << "Kennzeichen"
                           << "12" << true
                           << QStringList{"HH-QV 112", "HH-QV 120", "HH-QV 121", "HH-QV 122",
                                          "HH-QV 123", "HH-QV 124", "HH-QV 125", "X-12"};
}

void TstQuickSearch::quickSearchShowsItsResult() {
    QFETCH(QString, action);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, partOfText);
    QFETCH(QStringList, plates);

    ModalDriver driver;
    // Waits for the search dialog, types the text, sets the checkbox and confirms. The command
    // below opens the dialog that these steps then drive.
    driver.waitFor(QStringLiteral("TQVSearchDialog"))
        .type(QStringLiteral("ESuchtext"), text)
        .check(QStringLiteral("CBlike"), partOfText)
        .click(QStringLiteral("BOK"));
    command(action.toLatin1().constData());
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 0);
    // The search remembers its field and searches the register, while the list switches to
    // Ergebnis.db.
    QCOMPARE(m_form->quickSearch().data(), field);
    QCOMPARE(m_form->quickSearch().table(), Register);

    QCOMPARE(m_form->currentTableName(), Result);
    QCOMPARE(m_form->vehicles()->tableName(), Result);
    QStringList shown = listColumn(QStringLiteral("Kennzeichen"));
    // Sorted, because only the set of plates is checked, not the result's order.
    shown.sort();
    QCOMPARE(shown, plates);

    // The detail tabs follow the current vehicle of the result.
    m_form->vehicles()->first();
    const QString plate = m_form->vehicles()->asString(QStringLiteral("Kennzeichen"));
    // Every appointment shown must belong to the result's first vehicle.
    QVERIFY(m_form->appointments()->recordCount() > 0);
    for (m_form->appointments()->first(); !m_form->appointments()->eof();
         m_form->appointments()->next())
        QCOMPARE(m_form->appointments()->asString(QStringLiteral("Fahrzeug")), plate);
}

void TstQuickSearch::cancelledQuickSearchReturnsToTheRegister() {
    // Starts from a result, so the return to the register is visible.
    command("Ordnen1");
    QCOMPARE(m_form->currentTableName(), Result);

    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH")).click(QStringLiteral("BCancel"));
    command("Suche1");
    QVERIFY(driver.finished());
    QCOMPARE(m_form->currentTableName(), Register);
    QCOMPARE(m_form->vehicles()->tableName(), Register);
    QVERIFY(m_form->vehicles()->isActive());
    // After the cancel, all 26 vehicles of the register are shown again.
    QCOMPARE(m_form->vehicles()->recordCount(), 26);

    // "Standard" keeps the register.
    command("Standard1");
    QCOMPARE(m_form->currentTableName(), Register);
    QCOMPARE(m_form->vehicles()->recordCount(), 26);
    QCOMPARE(m_dialogs->prompts().size(), 0);
}

void TstQuickSearch::sortOrdersShowTheRegisterInOrder_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("firstValues");
    QTest::newRow("by plate") << "Ordnen1"
                              << "Kennzeichen"
                              << QStringList{"HH-QV 101", "HH-QV 102", "HH-QV 103"};
    // German order: "Anhänger" before "Audi", "Škoda" among the S.
    QTest::newRow("by make") << "OrdnennachKfzTyp1"
                             << "Marke"
                             << QStringList{
                                    "Anhänger",      "Audi",          "BMW",   "BMW",
                                    "Fiat",          "Ford",          "Ford",  "Iveco",
                                    "MAN",           "MAN",           "MAN",   "Mercedes-Benz",
                                    "Mercedes-Benz", "Mercedes-Benz", "Opel",  "Opel",
                                    "Opel",          "Renault",       "Škoda", "Toyota"};
}

// Starts from a one-row search result. The sort must still list all 26 vehicles of the register,
// and the sort query's SQL names the field in ascending order.
void TstQuickSearch::sortOrdersShowTheRegisterInOrder() {
    QFETCH(QString, action);
    QFETCH(QString, field);
    QFETCH(QStringList, firstValues);

    // From a search result, too: the order is of the whole register.
    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 101"))
        .click(QStringLiteral("BOK"));
    command("Suche1");
    QCOMPARE(m_form->vehicles()->recordCount(), 1);

    command(action.toLatin1().constData());
    QCOMPARE(m_form->currentTableName(), Result);
    QCOMPARE(m_form->vehicles()->tableName(), Result);
    QCOMPARE(m_form->vehicles()->recordCount(), 26);
    const QStringList shown = listColumn(field);
    QCOMPARE(shown.mid(0, firstValues.size()), firstValues);
    QCOMPARE(m_form->sortQuery()->sql(),
             QStringLiteral("SELECT * FROM Master.db ORDER BY %1 ASC").arg(field));
    QVERIFY(m_form->sortQuery()->isActive());
    QCOMPARE(m_dialogs->prompts().size(), 0);
}

void TstQuickSearch::detailSearchShowsTheQueryResult() {
    ModalDriver driver;
    // The query text is set once the dialog is open, and Execute runs it. The result keeps the
    // query's descending order: 122, 110, 104.
    driver.waitFor(QStringLiteral("TQVQueryDialog"));
    setQueryText(
        driver,
        QStringLiteral("SELECT * FROM Master WHERE Marke = \"MAN\" ORDER BY Kennzeichen DESC"));
    driver.click(QStringLiteral("TBExecute"));
    command("ExpertSuche1");
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 0);
    QCOMPARE(m_form->currentTableName(), Result);
    QCOMPARE(listColumn(QStringLiteral("Kennzeichen")),
             (QStringList{"HH-QV 122", "HH-QV 110", "HH-QV 104"}));
}

void TstQuickSearch::detailSearchCancelledShowsThePreviousResult() {
    command("OrdnennachKfzTyp1");
    // Remembers the sorted result, which the cancelled query must leave shown unchanged.
    const QStringList sorted = listColumn(QStringLiteral("Kennzeichen"));

    ModalDriver driver;
    setQueryText(driver, QStringLiteral("SELECT * FROM Master WHERE Marke = \"VW\""));
    driver.click(QStringLiteral("TBCancel"));
    command("ExpertSuche1");
    QVERIFY(driver.finished());
    QCOMPARE(m_form->currentTableName(), Result);
    QVERIFY(m_form->vehicles()->isActive());
    QCOMPARE(listColumn(QStringLiteral("Kennzeichen")), sorted);
}

void TstQuickSearch::resultWithoutTheVehicleFieldsLeavesTheListClosed() {
    // Answers the error box that the unusable result brings up.
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, QStringLiteral("SELECT Kennzeichen, Marke FROM Master"));
    driver.click(QStringLiteral("TBExecute"));
    command("ExpertSuche1");
    QVERIFY(driver.finished());

    // Ergebnis.db holds the two columns; the list cannot show them.
    Table result(m_folder->path(), Result);
    result.open();
    QCOMPARE(result.fieldCount(), 2);
    QCOMPARE(result.recordCount(), 26);
    result.close();
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts()[0].icon, Icon::Error);
    // The engine names the first vehicle field the result lacks.
    QVERIFY2(m_dialogs->prompts()[0].text.contains(QStringLiteral("Index")),
             qPrintable(m_dialogs->prompts()[0].text));
    // The list stays closed and the current name falls back to the register until "Standard"
    // reopens it.
    QVERIFY(!m_form->vehicles()->isActive());
    QCOMPARE(m_form->currentTableName(), Register);

    command("Standard1");
    QVERIFY(m_form->vehicles()->isActive());
    QCOMPARE(m_form->vehicles()->tableName(), Register);
    QCOMPARE(m_form->vehicles()->recordCount(), 26);
}

void TstQuickSearch::missingErgebnisLeavesTheListClosed() {
    // The demo copy holds an Ergebnis.db, so the removal must succeed. Cancelling the query then
    // finds no previous result to show, which gives one error prompt.
    QVERIFY(QFile::remove(m_folder->filePath(Result)));
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    driver.click(QStringLiteral("TBCancel"));
    command("ExpertSuche1");
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts()[0].icon, Icon::Error);
    QVERIFY(!m_form->vehicles()->isActive());
    QCOMPARE(m_form->currentTableName(), Register);
    command("Standard1");
    QVERIFY(m_form->vehicles()->isActive());
}

// A result is a copy: an edit there would never reach the register, so the
// result refuses it rather than let it be lost after "Standard".
void TstQuickSearch::editingAResultIsRefused() {
    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 105"))
        .click(QStringLiteral("BOK"));
    command("Suche1");
    // The same Table object is kept across the switch to "Standard", which shows it is reopened on
    // the register and not replaced.
    Table* list = m_form->vehicles();
    QCOMPARE(list->tableName(), Result);
    // The refusal is visible both in canModify and in edit and delete, which throw.
    QVERIFY(!list->canModify());
    QVERIFY_THROWS_EXCEPTION(EngineError, list->edit());
    QVERIFY_THROWS_EXCEPTION(EngineError, list->deleteRecord());

    command("Standard1");
    QVERIFY(list->canModify());
    QVERIFY(list->locate(QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 105")));
    // The register's record is unchanged by the refused edits.
    QCOMPARE(list->asString(QStringLiteral("Modell")), QStringLiteral("Astra"));
}

void TstQuickSearch::aPendingChangeIsSavedBeforeTheListSwitches() {
    Table* list = m_form->vehicles();
    QVERIFY(list->locate(QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 105")));
    // The edit is left pending, not posted, before the sort is triggered.
    list->edit();
    list->setValue(QStringLiteral("Marke"), QStringLiteral("Aaa-Opel"));
    command("OrdnennachKfzTyp1"); // the change is not left behind
    QCOMPARE(m_form->currentTableName(), Result);
    // "Aaa-Opel" sorts first only if the pending change was saved before the sort query ran.
    QCOMPARE(listColumn(QStringLiteral("Marke")).constFirst(), QStringLiteral("Aaa-Opel"));

    // A separate table on Master.db confirms that the change reached the file.
    Table master(m_folder->path(), Register);
    master.open();
    QVERIFY(master.locate(QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 105")));
    QCOMPARE(master.asString(QStringLiteral("Marke")), QStringLiteral("Aaa-Opel"));
}

QTEST_MAIN(TstQuickSearch)
#include "tst_quicksearch.moc"
