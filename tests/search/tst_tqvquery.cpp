// The query component: its dialog with test, run and cancel, query files,
// the help window, and what a refused or failing query leaves behind.
#include "search/widgets/TQVQuery.h"
#include "search/widgets/TQVQueryDialog.h"
#include "search/widgets/TQVQueryHelpDialog.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include "DemoFleetFolder.h"
#include "QueryDialogInput.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using namespace qv;
using namespace qv::test;
using Icon = DialogService::Icon;
using Button = DialogService::Button;

// Drives the TQVQuery component end to end. Each test sets the language letter, help folder and
// data folder, scripts the modal query dialog with a ModalDriver and the message and file dialogs
// with the scripted dialog service, and then calls Execute. It then checks the prompts shown, the
// editor text, and the tables and files left on disk.
class TstTQVQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identityAndDefaults();
    void textsAndHelpFilesFollowTheLanguageLetter_data();
    void textsAndHelpFilesFollowTheLanguageLetter();
    void testOfAGoodQueryShowsSuccess();
    void testOfAWrongQueryShowsTheThreeLinesAndTheEnginesMessage_data();
    void testOfAWrongQueryShowsTheThreeLinesAndTheEnginesMessage();
    void executeCopiesTheResultIntoErgebnis();
    void executeOfAWrongQueryClosesAndKeepsErgebnis();
    void statementsThatChangeDataAreRefused_data();
    void statementsThatChangeDataAreRefused();
    void executeWhileErgebnisIsOpenElsewhere();
    void cancelReturnsTrueAndLeavesErgebnis();
    void loadReplacesTheTextAndACancelledLoadKeepsIt();
    void saveWritesTheLinesWithCrLf();
    void failedSaveIsReported();
    void helpButtonsBringTheirViewToTheFront();
    void missingHelpFileStopsBeforeTheDialog();
    void closesOnlyThroughItsButtons();
    void aLongQueryShowsProgressAndStopsOnAbbrechen();
    void aLongExecuteStopsOnAbbrechenAndKeepsErgebnis();

private:
    // Set in init before every test. Answers are queued and prompts read through this pointer; the
    // test never deletes what it points to.
    ScriptedDialogService* m_dialogs = nullptr;
};

namespace {

// The help folder holding the titles that the help tests read from the two help views.
const QString HelpPath = QStringLiteral(QV_SOURCE_DATA_DIR "/sql");
// The fixed German lines of the error box. Each ends with a bare CR, and the engine's own message
// is appended right after the last one.
const QString ErrorLines = QStringLiteral("Das Query hat einen falschen Syntax.\r"
                                          "Prüfen Sie bitte die Zeilen\r"
                                          "Für Hilfe bestätigen Sie den Hilfe Schalter auf "
                                          "diesem Fenster.\r");

QString queryText(QWidget* dialog) {
    return child<QPlainTextEdit>(dialog, "QText")->toPlainText();
}

// What the engine says when it opens `sql` on `folder`.
QString engineMessage(const QString& folder, const QString& sql) {
    Query query;
    query.setFolder(folder);
    query.setSql(sql);
    try {
        query.open();
    } catch (const EngineError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Calls demoFleetFolder once before the first test, so whatever it prepares is in place before any
// dialog is driven.
void TstTQVQuery::initTestCase() {
    demoFleetFolder();
}

void TstTQVQuery::init() {
    m_dialogs = &ScriptedDialogService::install();
}

// Fails the test if any dialog or help window is still open, which catches a query dialog that the
// scripted steps did not close.
void TstTQVQuery::cleanup() {
    expectNoTopLevelWindowsLeft();
}

// The defaults are no data path, no help path and language letter E. setProperty returns true only
// for a declared Qt property, so HelpPath is one, and it writes through to helpPath.
void TstTQVQuery::identityAndDefaults() {
    TQVQuery query;
    QCOMPARE(query.componentClassName(), QStringLiteral("TQVQuery"));
    QCOMPARE(query.version(), QStringLiteral("1.03"));
    QCOMPARE(query.releaseDate(), QStringLiteral("16.08.1999"));
    QCOMPARE(query.path(), QString());
    QCOMPARE(query.helpPath(), QString());
    QCOMPARE(query.property("LanguageCodeLetter").toString(), QStringLiteral("E"));
    QVERIFY(query.setProperty("HelpPath", QStringLiteral("/x/sql")));
    QCOMPARE(query.helpPath(), QStringLiteral("/x/sql"));
}

// Only D selects German. E and any other letter, lower-case f included, fall back to the English
// texts and help titles.
void TstTQVQuery::textsAndHelpFilesFollowTheLanguageLetter_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("texts"); // Execute, Test, Cancel, help hint, texts hint
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QStringList>("helpTitles"); // REHelp, RETexte

    const QStringList german{"Ausführen", "Testen", "Abbruch", "HILFE !!!!", "Text-Erklärungen"};
    const QStringList english{"Execute", "Test", "Cancel", "HELP ME !!!!", "Text Help"};
    const QString germanText = QStringLiteral(
        "Benutzen Sie dieses Formular um eine Abfrage zu erstellen. Sie können ein Query "
        "erstellen, speichern oder laden. Für mehr Informationen klicken Sie auf Hilfe.");
    const QString englishText =
        QStringLiteral("Use this window to create a query. You can create, load and save a "
                       "query. For more information, push the \"Help\" Button on this screen.");
    const QStringList germanHelp{"Hilfe zu Abfragen", "Tabellen, Felder und Werte"};
    const QStringList englishHelp{"Help on queries", "Tables, fields and values"};
    QTest::newRow("D") << "D" << german << germanText << germanHelp;
    QTest::newRow("E") << "E" << english << englishText << englishHelp;
    QTest::newRow("any other letter") << "f" << english << englishText << englishHelp;
}

void TstTQVQuery::textsAndHelpFilesFollowTheLanguageLetter() {
    QFETCH(QString, letter);
    QFETCH(QStringList, texts);
    QFETCH(QString, explanation);
    QFETCH(QStringList, helpTitles);

    TQVQuery query;
    query.setLanguageCodeLetter(letter);
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());

    QStringList seen, seenHints, seenHelp;
    QString seenExplanation, title;
    ModalDriver driver;
    // The driver waits for the modal dialog, reads its texts while it runs, then clicks Cancel to
    // end it.
    driver.waitFor(QStringLiteral("TQVQueryDialog"))
        .then([&](QWidget* dialog) {
            title = dialog->windowTitle();
            seen = {child<QToolButton>(dialog, "TBExecute")->text(),
                    child<QToolButton>(dialog, "TBTestQuery")->text(),
                    child<QToolButton>(dialog, "TBCancel")->text(),
                    child<QToolButton>(dialog, "TBHelp")->toolTip(),
                    child<QToolButton>(dialog, "TBTexte")->toolTip()};
            seenHints = {child<QToolButton>(dialog, "TBOpen")->toolTip(),
                         child<QToolButton>(dialog, "TBSave")->toolTip()};
            seenExplanation = child<QLabel>(dialog, "LQuery")->text();
            // The help dialog is already a child of the query dialog, with both texts loaded,
            // before any help button is pressed.
            auto* help = dialog->findChild<TQVQueryHelpDialog*>();
            seenHelp = {help->REHelp->document()->begin().text(),
                        help->RETexte->document()->begin().text()};
        })
        .click(QStringLiteral("TBCancel"));
    // Execute blocks until the dialog closes, and it returns true even when the dialog was left
    // through Cancel.
    QVERIFY(query.Execute());
    // finished confirms that every scripted step ran; a step still waiting for its widget would
    // leave it false.
    QVERIFY(driver.finished());
    QCOMPARE(title, QStringLiteral("TQV-Query"));
    QCOMPARE(seen, texts);
    QCOMPARE(seenHints, (QStringList{"Load File", "Save File"}));
    QCOMPARE(seenExplanation, explanation);
    QCOMPARE(seenHelp, helpTitles);
}

void TstTQVQuery::testOfAGoodQueryShowsSuccess() {
    // A copy of the demo folder, so anything written into Ergebnis.db never reaches the shared
    // folder.
    DemoFleetCopy folder;
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    // Queues the answer for the one message box this test raises; the scripted service records
    // that box as a prompt.
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    driver.type(QStringLiteral("QText"), QStringLiteral("SELECT * FROM Master.db"))
        .click(QStringLiteral("TBTestQuery"))
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    // A good test shows exactly one information box, with only an OK button.
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts()[0].icon, Icon::Information);
    QCOMPARE(m_dialogs->prompts()[0].text,
             QStringLiteral("Das Query scheint in Ordnung zu sein !\r"));
    QCOMPARE(m_dialogs->prompts()[0].buttons, DialogService::Buttons::Ok);
    // Testing does not touch the result table.
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{});
}

void TstTQVQuery::testOfAWrongQueryShowsTheThreeLinesAndTheEnginesMessage_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("lines");
    QTest::newRow("misspelt keyword") << "D"
                                      << "SELECT * FORM Master" << ErrorLines;
    QTest::newRow("unknown field, two lines") << "D"
                                              << "SELECT Gibtsnicht\nFROM Master" << ErrorLines;
    // An empty editor text also counts as a wrong query and gets the same three lines.
    QTest::newRow("empty text") << "D"
                                << "" << ErrorLines;
    QTest::newRow("English") << "E"
                             << "SELECT * FROM Gibtsnicht"
                             << "This query is wrong.\rCheck the lines\rCheck the Help Button on "
                                "this screen\r";
}

void TstTQVQuery::testOfAWrongQueryShowsTheThreeLinesAndTheEnginesMessage() {
    QFETCH(QString, letter);
    QFETCH(QString, sql);
    QFETCH(QString, lines);

    TQVQuery query;
    query.setLanguageCodeLetter(letter);
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, sql);
    driver.click(QStringLiteral("TBTestQuery")).click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());

    // The expected text is built from the engine's own message for the same SQL, so the test does
    // not depend on the engine's wording.
    const QString message = engineMessage(demoFleetFolder(), sql);
    QVERIFY(!message.isEmpty());
    QCOMPARE(m_dialogs->messageTexts(), QStringList{lines + message});
    QCOMPARE(m_dialogs->prompts()[0].icon, Icon::Error);
}

void TstTQVQuery::executeCopiesTheResultIntoErgebnis() {
    DemoFleetCopy folder;
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    ModalDriver driver;
    // Three typed lines run as one query. The expected plates are in descending order, following
    // the ORDER BY.
    driver
        .type(QStringLiteral("QText"),
              QStringLiteral("SELECT * FROM Master\nWHERE Fahrer LIKE \"%öz%\"\n"
                             "ORDER BY Kennzeichen DESC"))
        .click(QStringLiteral("TBExecute"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    // A successful execute raises no box at all.
    QCOMPARE(m_dialogs->prompts().size(), 0);
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")),
             (QStringList{"HH-QV 121", "HH-QV 112"}));

    // A result with columns of its own fills Ergebnis.db all the same.
    ModalDriver second;
    setQueryText(second, QStringLiteral("SELECT Fahrzeug, COUNT(*) AS Anzahl FROM Termine "
                                        "GROUP BY Fahrzeug ORDER BY Fahrzeug"));
    second.click(QStringLiteral("TBExecute"));
    QVERIFY(query.Execute());
    Table result(folder.path(), QStringLiteral("Ergebnis.db"));
    result.open();
    QCOMPARE(result.fieldCount(), 2);
    QCOMPARE(result.field(1).name, QStringLiteral("Anzahl"));
    QCOMPARE(result.asString(QStringLiteral("Fahrzeug")), QStringLiteral("HH-QV 101"));
}

void TstTQVQuery::executeOfAWrongQueryClosesAndKeepsErgebnis() {
    DemoFleetCopy folder;
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    {
        ModalDriver driver;
        setQueryText(driver, QStringLiteral("SELECT * FROM Master WHERE Marke = \"BMW\""));
        driver.click(QStringLiteral("TBExecute"));
        QVERIFY(query.Execute());
    }
    const QString sql = QStringLiteral("SELECT * FORM Master");
    // Two OK answers are queued: the failed execute shows the error box and then a second box for
    // the failed copy.
    m_dialogs->answerButton(Button::Ok).answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, sql);
    driver.click(QStringLiteral("TBExecute"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    const QString message = engineMessage(folder.path(), sql);
    // The error box, then the copy's own failure with the engine's message.
    QCOMPARE(m_dialogs->messageTexts(), (QStringList{ErrorLines + message, message}));
    // Ergebnis.db still holds the earlier run's rows, so the failed copy neither emptied nor
    // replaced them.
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")),
             (QStringList{"HH-QV 107", "HH-QV 120"}));
}

// Statements that change data must be refused, including a change hidden after a SELECT and
// keywords in lower case.
void TstTQVQuery::statementsThatChangeDataAreRefused_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("DELETE") << "DELETE FROM Master";
    QTest::newRow("DROP") << "DROP TABLE Master";
    QTest::newRow("UPDATE") << "UPDATE Master SET Marke = \"X\"";
    QTest::newRow("second statement") << "SELECT * FROM Master; DELETE FROM Master";
    QTest::newRow("lower case") << "delete from master.db";
}

void TstTQVQuery::statementsThatChangeDataAreRefused() {
    QFETCH(QString, sql);
    DemoFleetCopy folder;
    // Master's Marke column is read before and after the dialog to show that the statement never
    // ran.
    const QStringList makes =
        columnValues(folder.path(), QStringLiteral("Master.db"), QStringLiteral("Marke"));
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    // Three boxes are expected: one for Test, then the error box and the copy failure for Execute.
    // expectAllAnswersUsed checks that all three were shown.
    m_dialogs->answerButton(Button::Ok).answerButton(Button::Ok).answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, sql);
    driver.click(QStringLiteral("TBTestQuery")).click(QStringLiteral("TBExecute"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    // A refusal looks like a syntax error: the first box starts with the same three lines, and no
    // success box appears.
    QVERIFY(m_dialogs->messageTexts()[0].startsWith(ErrorLines));
    QVERIFY(!m_dialogs->messageTexts().contains(
        QStringLiteral("Das Query scheint in Ordnung zu sein !\r")));
    QCOMPARE(columnValues(folder.path(), QStringLiteral("Master.db"), QStringLiteral("Marke")),
             makes);
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{});
}

void TstTQVQuery::executeWhileErgebnisIsOpenElsewhere() {
    DemoFleetCopy folder;
    // A second Table object keeps Ergebnis.db open during the execute.
    Table holder(folder.path(), QStringLiteral("Ergebnis.db"));
    holder.open();
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, QStringLiteral("SELECT * FROM Master"));
    driver.click(QStringLiteral("TBExecute"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts()[0].icon, Icon::Error);
    // The copy fails with one error box naming Ergebnis.db, and the open table still sees no rows.
    QVERIFY(m_dialogs->prompts()[0].text.contains(QStringLiteral("Ergebnis.db")));
    QCOMPARE(holder.recordCount(), 0);
}

void TstTQVQuery::cancelReturnsTrueAndLeavesErgebnis() {
    DemoFleetCopy folder;
    const QString file = folder.filePath(QStringLiteral("Ergebnis.db"));
    // Captures the raw bytes of Ergebnis.db before the dialog runs. After Cancel the file must be
    // the same byte for byte, not merely hold the same rows.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    ModalDriver driver;
    setQueryText(driver, QStringLiteral("SELECT * FROM Master"));
    driver.click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(m_dialogs->prompts().size(), 0);
}

void TstTQVQuery::loadReplacesTheTextAndACancelledLoadKeepsIt() {
    TempFolder files;
    files.writeFile(QStringLiteral("vw.qvq"), "SELECT *\r\nFROM Master\r\n");
    const QString vw = files.filePath(QStringLiteral("vw.qvq"));
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    // Answers for three file dialogs, in order: vw.qvq, a cancelled dialog, and a file that does
    // not exist.
    m_dialogs->answerFile(vw).answerCancel().answerFile(
        files.filePath(QStringLiteral("fehlt.qvq")));

    QStringList texts;
    ModalDriver driver;
    driver.click(QStringLiteral("TBOpen"))
        .then([&](QWidget* dialog) { texts.append(queryText(dialog)); })
        .then([](QWidget* dialog) {
            auto* edit = child<QPlainTextEdit>(dialog, "QText");
            edit->moveCursor(QTextCursor::End);
            typeText(edit, QStringLiteral("\nWHERE Marke = \"VW\""));
        })
        .click(QStringLiteral("TBOpen")) // cancelled
        .then([&](QWidget* dialog) { texts.append(queryText(dialog)); })
        .click(QStringLiteral("TBOpen")) // a file that cannot be read
        .then([&](QWidget* dialog) { texts.append(queryText(dialog)); })
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    const QString edited = QStringLiteral("SELECT *\nFROM Master\nWHERE Marke = \"VW\"");
    // The loaded text uses LF and has no trailing line end. After the cancelled load and after the
    // unreadable file, the edited text is still there.
    QCOMPARE(texts, (QStringList{"SELECT *\nFROM Master", edited, edited}));

    const auto& prompts = m_dialogs->prompts();
    // The three prompts are the three file dialogs; a missing file raises no message.
    QCOMPARE(prompts.size(), 3); // no message for the unreadable file
    QCOMPARE(prompts[0].kind, ScriptedDialogService::Kind::OpenFile);
    QCOMPARE(prompts[0].filter, QStringLiteral("QV-Abfragen (*.qvq)"));
    QCOMPARE(prompts[0].startFolder, QString()); // the platform's own start
    // The first open dialog gets an empty start folder, and the second one starts at the file
    // chosen first.
    QCOMPARE(prompts[1].startFolder, vw);        // the last file chosen
}

void TstTQVQuery::saveWritesTheLinesWithCrLf() {
    TempFolder files;
    const QString target = files.filePath(QStringLiteral("lkw.qvq"));
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    // The first save dialog is cancelled and the second one returns the target file.
    m_dialogs->answerCancel().answerFile(target);
    ModalDriver driver;
    driver
        .type(QStringLiteral("QText"),
              QStringLiteral("SELECT * FROM Master\nWHERE Kennzeichnung LIKE \"LKW%\""))
        .click(QStringLiteral("TBSave")) // cancelled: nothing written
        .then([&](QWidget*) { QVERIFY(!QFile::exists(target)); })
        .click(QStringLiteral("TBSave"))
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    // Index 1 is the second save dialog, since the cancelled one is recorded first.
    QCOMPARE(m_dialogs->prompts()[1].kind, ScriptedDialogService::Kind::SaveFile);
    QCOMPARE(m_dialogs->prompts()[1].filter, QStringLiteral("QV-Abfragen (*.qvq)"));
    QCOMPARE(m_dialogs->prompts()[1].defaultSuffix, QStringLiteral("qvq"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line ends with CR LF, the last one included, although the editor text had no trailing
    // line end.
    QCOMPARE(file.readAll(),
             QByteArray("SELECT * FROM Master\r\nWHERE Kennzeichnung LIKE \"LKW%\"\r\n"));
}

void TstTQVQuery::failedSaveIsReported() {
    TempFolder files;
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    // The save target lies in a folder that does not exist, so saving fails, and the queued OK
    // answers its error box.
    m_dialogs->answerFile(files.filePath(QStringLiteral("fehlt/a.qvq"))).answerButton(Button::Ok);
    ModalDriver driver;
    driver.type(QStringLiteral("QText"), QStringLiteral("SELECT * FROM Master"))
        .click(QStringLiteral("TBSave"))
        .then([](QWidget* dialog) {
            QCOMPARE(queryText(dialog), QStringLiteral("SELECT * FROM Master"));
        })
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts()[1].icon, Icon::Error);
    // The message names only the file, not its path, and the editor keeps its text.
    QCOMPARE(m_dialogs->prompts()[1].text,
             QStringLiteral("Die Abfrage konnte nicht in der Datei „a.qvq“ gespeichert werden."));
}

void TstTQVQuery::helpButtonsBringTheirViewToTheFront() {
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("E"));
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    QStringList shown;
    auto helpOf = [](QWidget* dialog) {
        return dialog->findChild<TQVQueryHelpDialog*>();
    };
    ModalDriver driver;
    driver.click(QStringLiteral("TBHelp"))
        .then([&](QWidget* dialog) {
            TQVQueryHelpDialog* help = helpOf(dialog);
            // The help window is visible and not modal, so it takes input while the query dialog's
            // modal loop runs.
            QVERIFY(help->isVisible() && !help->isModal());
            shown.append(help->currentView()->objectName());
            shown.append(help->currentView()->document()->begin().text());
            // The text opens at its top.
            QCOMPARE(help->currentView()->textCursor().position(), 0);
            QCOMPARE(help->currentView()->verticalScrollBar()->value(), 0);
        })
        .click(QStringLiteral("TBTexte"))
        .then([&](QWidget* dialog) {
            TQVQueryHelpDialog* help = helpOf(dialog);
            shown.append(help->currentView()->objectName());
            shown.append(help->currentView()->document()->begin().text());
            // The close button of the help window follows the language letter, E here.
            QCOMPARE(help->TBBack->text(), QStringLiteral("Close Help"));
            // A mouse click: the help window takes input while the query dialog runs.
            click(help, QStringLiteral("TBBack"));
            QVERIFY(!help->isVisible());
        })
        .click(QStringLiteral("TBHelp"))
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(shown,
             (QStringList{"REHelp", "Help on queries", "RETexte", "Tables, fields and values"}));
    // cleanup(): the help window, left open, went with the dialog.
}

void TstTQVQuery::missingHelpFileStopsBeforeTheDialog() {
    TempFolder helpFolder;
    // Only one help file for letter D is present, so the other one, TQVQT_D.rtf, is missing.
    helpFolder.writeFile(QStringLiteral("TQVQ_D.rtf"), "{\\rtf1 Hilfe}");
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(helpFolder.path());
    query.setPath(demoFleetFolder());

    bool dialogShown = false;
    QTimer watch;
    // Polls every 20 ms for a modal window. If the dialog appears despite the missing file, the
    // flag records it and the window is closed, so Execute can return instead of hanging.
    connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            dialogShown = true;
            ModalDriver::closeAllModalWindows();
        }
    });
    watch.start(20);
    QString message;
    try {
        // Execute is expected to throw EngineError for the missing help file before it shows
        // anything.
        query.Execute();
    } catch (const EngineError& error) {
        message = error.message();
    }
    watch.stop();
    QVERIFY(!dialogShown);
    // The message must name the missing file; QVERIFY2 prints the message if it does not.
    QVERIFY2(message.contains(QStringLiteral("TQVQT_D.rtf")), qPrintable(message));
}

void TstTQVQuery::closesOnlyThroughItsButtons() {
    TQVQuery query;
    query.setHelpPath(HelpPath);
    query.setPath(demoFleetFolder());
    bool stillOpen = false;
    ModalDriver driver;
    driver
        .then(
            [](QWidget* dialog) { QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint)); })
        .click(QStringLiteral("TBTestQuery")) // focus off the editor
        .key(Qt::Key_Escape)
        .then([&](QWidget* dialog) { stillOpen = dialog->isVisible(); })
        .click(QStringLiteral("TBCancel"));
    m_dialogs->answerButton(Button::Ok); // the empty text fails its test
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    // Escape did not close the dialog; only its buttons do.
    QVERIFY(stillOpen);
}

void TstTQVQuery::aLongQueryShowsProgressAndStopsOnAbbrechen() {
    DemoFleetCopy folder;
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    m_dialogs->answerButton(Button::Ok);
    QString label;
    ModalDriver driver;
    // A recursive query with no end condition, so it runs until it is stopped.
    setQueryText(driver, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n) SELECT COUNT(*) FROM n"));
    // Test shows a separate QueryProgress window. Its BAbbrechen button stops the query, and the
    // driver then waits for the query dialog to come back.
    driver.click(QStringLiteral("TBTestQuery"))
        .waitFor(QStringLiteral("QueryProgress"))
        .then([&](QWidget* window) { label = child<QPushButton>(window, "BAbbrechen")->text(); })
        .click(QStringLiteral("BAbbrechen"))
        .waitFor(QStringLiteral("TQVQueryDialog"))
        .click(QStringLiteral("TBCancel"));
    QVERIFY(query.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(label, QStringLiteral("Abbrechen"));
    // The only box shown is the one saying the query was stopped.
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QVERIFY2(m_dialogs->prompts()[0].text.contains("Die Abfrage wurde abgebrochen."),
             qPrintable(m_dialogs->prompts()[0].text));
}

// Executing copies the result straight into Ergebnis.db: "Abbrechen" stops
// that too, before the disk fills, and Ergebnis keeps what it held.
void TstTQVQuery::aLongExecuteStopsOnAbbrechenAndKeepsErgebnis() {
    DemoFleetCopy folder;
    TQVQuery query;
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setHelpPath(HelpPath);
    query.setPath(folder.path());
    m_dialogs->answerButton(Button::Ok);
    ModalDriver driver;
    setQueryText(driver, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n) SELECT i FROM n"));
    // No scripted step closes the query dialog here, so the stopped execute must end it for
    // Execute to return and for driver.finished to hold.
    driver.click(QStringLiteral("TBExecute"))
        .waitFor(QStringLiteral("QueryProgress"))
        .click(QStringLiteral("BAbbrechen"));
    query.Execute();
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QVERIFY2(m_dialogs->prompts()[0].text.contains("Die Abfrage wurde abgebrochen."),
             qPrintable(m_dialogs->prompts()[0].text));
    // Ergebnis.db stays without rows, and no hidden file ending in .new is left in the folder.
    // QDir::Hidden is needed because those names start with a dot.
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{});
    QCOMPARE(QDir(folder.path()).entryList({".*.new"}, QDir::Files | QDir::Hidden), QStringList());
}

// The dialogs are real widgets, so a full QApplication is created.
QTEST_MAIN(TstTQVQuery)
#include "tst_tqvquery.moc"
