// The search component and its dialog, driven through the real widgets.
#include "components/TQVLanguage.h"
#include "components/widgets/GradientCaption.h"
#include "search/widgets/TQVSearch.h"
#include "search/widgets/TQVSearchDialog.h"
#include "store/Table.h"

#include "DemoFleetFolder.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Icon = DialogService::Icon;

// Each test runs TQVSearch::Execute() while a ModalDriver works the modal dialog through its named
// child widgets. Any message box goes to the scripted dialog service, so the tests can count and
// inspect it.
class TstTQVSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identityAndDefaults();
    void textsFollowTheLanguageLetter_data();
    void textsFollowTheLanguageLetter();
    void searchCopiesTheMatchingRowsIntoErgebnis_data();
    void searchCopiesTheMatchingRowsIntoErgebnis();
    void cancelLeavesErgebnisUntouched();
    void everySearchStartsWithAnEmptyText();
    void failedSearchIsShownAndStillConfirms_data();
    void failedSearchIsShownAndStillConfirms();
    void closesOnlyThroughItsButtons();

private:
    // Set in init() before every test. Tests use it to answer message boxes and to read prompts()
    // as the messages shown during that test.
    ScriptedDialogService* m_dialogs = nullptr;
};

namespace {

// Expected LSText label for German. It is compared verbatim, so any change to the dialog's wording
// has to be made here too.
const QString German = QStringLiteral(
    "Um nach Bruchstücken zu suchen, geben Sie diesen Bereich ein und klicken Sie auf die "
    "entsprechende Schaltfläche weiter oben. Weitere Informationen zu diesem Thema gibt es in "
    "der OnLine Hilfe.");
// Expected LSText label for every case that doesn't resolve to German.
const QString English = QStringLiteral(
    "You could search for \"Part of text\". To do this check the \"Like\" Box and write the "
    "text in the Text-Box at the top. For more information, please look to the Help File.");

// Points the component at Master.db in the given folder and sets German texts. It returns the same
// object so calls can be chained, and the search then writes Ergebnis.db into that folder.
TQVSearch& searchOn(TQVSearch& search, const QString& folder, const QString& field) {
    search.setPath(folder);
    search.setTable(QStringLiteral("Master.db"));
    search.setData(field);
    search.setLanguageCodeLetter(QStringLiteral("D"));
    return search;
}

} // namespace

void TstTQVSearch::initTestCase() {
    demoFleetFolder(); // filled once, before the first timed dialog
}

void TstTQVSearch::init() {
    // The tests compare prompts().size() with 0 or 1, so they rely on this install giving each
    // test its own record of prompts.
    m_dialogs = &ScriptedDialogService::install();
}

void TstTQVSearch::cleanup() {
    // A dialog or message box still open after a test, for example because a script step didn't
    // match, fails the test here.
    expectNoTopLevelWindowsLeft();
}

// Checks the published identity strings and the empty defaults. The language letter starts as E,
// and Data is also reachable as a Qt property, since setProperty returns true only for a declared
// property.
void TstTQVSearch::identityAndDefaults() {
    TQVSearch search;
    QCOMPARE(search.componentClassName(), QStringLiteral("TQVSearch"));
    QCOMPARE(search.version(), QStringLiteral("1.04"));
    QCOMPARE(search.releaseDate(), QStringLiteral("22.05.1999"));
    QCOMPARE(search.path(), QString());
    QCOMPARE(search.table(), QString());
    QCOMPARE(search.data(), QString());
    QCOMPARE(search.property("LanguageCodeLetter").toString(), QStringLiteral("E"));
    QVERIFY(search.setProperty("Data", QStringLiteral("Fahrer")));
    QCOMPARE(search.data(), QStringLiteral("Fahrer"));
}

// Only an upper-case D gives German. The component stores its own d as D, a linked TQVLanguage
// overrides the component's letter, and a linked lower-case d falls back to English.
void TstTQVSearch::textsFollowTheLanguageLetter_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("linkedLetter"); // empty: no language component
    QTest::addColumn<QStringList>("buttons");  // BOK, BCancel, BLoeschen, CBlike, GB
    QTest::addColumn<QString>("explanation");

    const QStringList german{"Suchen", "Abbrechen", "Löschen", "Teilbereich", "Erklärungen"};
    const QStringList english{"Search", "Cancel", "Delete", "Part of text", "Help me"};
    QTest::newRow("D") << "D"
                       << "" << german << German;
    QTest::newRow("d is stored as D") << "d"
                                      << "" << german << German;
    QTest::newRow("E") << "E"
                       << "" << english << English;
    QTest::newRow("any other letter") << "x"
                                      << "" << english << English;
    QTest::newRow("linked language wins") << "E"
                                          << "D" << german << German;
    QTest::newRow("linked lower-case d is not D") << "D"
                                                  << "d" << english << English;
}

// Opens the dialog, records every text while it is up, then cancels. The lists are compared only
// after Execute returns, so a mismatch reports both lists instead of stopping inside the modal
// loop.
void TstTQVSearch::textsFollowTheLanguageLetter() {
    QFETCH(QString, letter);
    QFETCH(QString, linkedLetter);
    QFETCH(QStringList, buttons);
    QFETCH(QString, explanation);

    TQVSearch search;
    search.setLanguageCodeLetter(letter);
    TQVLanguage language;
    // The language object outlives the Execute call because it lives on this stack frame. It is
    // linked only when the row gives a letter.
    if (!linkedLetter.isEmpty()) {
        language.setLanguageCodeLetter(linkedLetter);
        search.setLanguage(&language);
    }
    search.setTable(QStringLiteral("Master.db"));
    search.setData(QStringLiteral("Fahrer"));
    search.setCaptionEndColor(QColor(128, 0, 128));

    QStringList seen;
    QString seenExplanation;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVSearchDialog"))
        .then([&](QWidget* dialog) {
            // Order matches the buttons column: BOK, BCancel, BLoeschen, CBlike and the group box
            // title.
            seen = {child<QPushButton>(dialog, "BOK")->text(),
                    child<QPushButton>(dialog, "BCancel")->text(),
                    child<QPushButton>(dialog, "BLoeschen")->text(),
                    child<QCheckBox>(dialog, "CBlike")->text(),
                    child<QGroupBox>(dialog, "GB")->title()};
            seenExplanation = child<QLabel>(dialog, "LSText")->text();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("TQV-Search"));
            auto* caption = child<GradientCaption>(dialog, "GradientCaption");
            // The caption gradient runs from black to the end colour set on the component before
            // Execute.
            QCOMPARE(caption->beginColor(), QColor(Qt::black));
            QCOMPARE(caption->endColor(), QColor(128, 0, 128));
            auto* table = child<QLabel>(dialog, "LTable");
            auto* data = child<QLabel>(dialog, "LData");
            QCOMPARE(table->text(), QStringLiteral("Master.db"));
            QCOMPARE(data->text(), QStringLiteral("Fahrer"));
            // The table and field names reach the dialog as label texts, but those labels are
            // hidden.
            QVERIFY(!table->isVisible() && !data->isVisible());
        })
        .click(QStringLiteral("BCancel"));
    // Leaving through BCancel makes Execute return false.
    QVERIFY(!search.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(seen, buttons);
    QCOMPARE(seenExplanation, explanation);
}

// The expected plates are in sorted order because the found list is sorted before comparing.
// Part-of-text matches anywhere in the field, so 12 finds X-12 as well as HH-QV 112. Lower-case
// input with an umlaut still matches, and an exact search matches a value holding a double quote.
void TstTQVSearch::searchCopiesTheMatchingRowsIntoErgebnis_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partOfText");
    QTest::addColumn<QStringList>("plates");

    QTest::newRow("part of a plate")
        << "Kennzeichen"
        << "12" << true << QStringList{"HH-QV 112", "HH-QV 120", "HH-QV 121", "HH-QV 122",
                                       "HH-QV 123", "HH-QV 124", "HH-QV 125", "X-12"};
    QTest::newRow("driver typed in lower case with umlaut")
        << "Fahrer"
        << "müller" << true << QStringList{"HH-QV 101", "HH-QV 119"};
    QTest::newRow("driver with a double quote, exact")
        << "Fahrer"
        << "O\"Neil, Sean" << false << QStringList{"X-12"};
    QTest::newRow("chassis number, exact") << "Fahrgestell"
                                           << "WDB9100000Z000" << false << QStringList{"HH-QV 101"};
    // A search that finds nothing still writes Ergebnis.db, leaving it with no rows.
    QTest::newRow("nothing found empties Ergebnis") << "Kennzeichen"
                                                    << "ZZ" << true << QStringList{};
}

void TstTQVSearch::searchCopiesTheMatchingRowsIntoErgebnis() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, partOfText);
    QFETCH(QStringList, plates);

    DemoFleetCopy folder;
    // Master.db plates taken before the search, compared at the end to show the search doesn't
    // change the register.
    const QStringList register_ = platesInTable(folder.path(), QStringLiteral("Master.db"));
    TQVSearch search;
    searchOn(search, folder.path(), field);
    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), text)
        .check(QStringLiteral("CBlike"), partOfText)
        .click(QStringLiteral("BOK"));
    QVERIFY(search.Execute());
    QVERIFY(driver.finished());
    // A search that works shows no message box.
    QCOMPARE(m_dialogs->prompts().size(), 0);

    QStringList found = platesInTable(folder.path(), QStringLiteral("Ergebnis.db"));
    found.sort();
    QCOMPARE(found, plates);
    Table result(folder.path(), QStringLiteral("Ergebnis.db"));
    result.open();
    QCOMPARE(result.fieldCount(), 23); // all columns of the register
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Master.db")), register_);
}

// The first search leaves a single plate in Ergebnis.db. The cancelled second search must not
// write the file, which is checked both by its rows and by its modification time.
void TstTQVSearch::cancelLeavesErgebnisUntouched() {
    DemoFleetCopy folder;
    TQVSearch search;
    searchOn(search, folder.path(), QStringLiteral("Kennzeichen"));
    {
        ModalDriver driver;
        driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 105"))
            .click(QStringLiteral("BOK"));
        // The block ends the first driver before the second one is created, so only one script is
        // live during each Execute.
        QVERIFY(search.Execute());
    }
    const QString file = folder.filePath(QStringLiteral("Ergebnis.db"));
    const QDateTime written = QFileInfo(file).lastModified();

    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("1"))
        .check(QStringLiteral("CBlike"))
        .click(QStringLiteral("BCancel"));
    QVERIFY(!search.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{"HH-QV 105"});
    QCOMPARE(QFileInfo(file).lastModified(), written);
    QCOMPARE(m_dialogs->prompts().size(), 0);
}

// Runs Execute twice on the same component. Each time the dialog must open with an empty search
// text and an unchecked Like box, even though the call before left both set.
void TstTQVSearch::everySearchStartsWithAnEmptyText() {
    DemoFleetCopy folder;
    TQVSearch search;
    searchOn(search, folder.path(), QStringLiteral("Kennzeichen"));
    for (int call = 0; call < 2; ++call) {
        QString textAtStart = QStringLiteral("not read");
        bool likeAtStart = true;
        ModalDriver driver;
        driver
            .then([&](QWidget* dialog) {
                textAtStart = child<QLineEdit>(dialog, "ESuchtext")->text();
                likeAtStart = child<QCheckBox>(dialog, "CBlike")->isChecked();
            })
            .type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 10"))
            .check(QStringLiteral("CBlike"))
            .click(QStringLiteral("BOK"));
        QVERIFY(search.Execute());
        QVERIFY(driver.finished());
        QCOMPARE(textAtStart, QString());
        QVERIFY(!likeAtStart);
    }
    // Both part-of-text searches for HH-QV 10 are expected to leave nine plates.
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")).size(), 9);

    // "Löschen" empties the text: the search then looks for an empty plate.
    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 101"))
        .click(QStringLiteral("BLoeschen"))
        .then([](QWidget* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "ESuchtext")->text(), QString());
        })
        .click(QStringLiteral("BOK"));
    QVERIFY(search.Execute());
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{});
}

// Each row makes the second search fail differently: Ergebnis.db held open by another Table, a
// field or table that doesn't exist, or an empty field name. messagePart must appear in the error
// text; an empty part only requires the text to be non-empty.
void TstTQVSearch::failedSearchIsShownAndStillConfirms_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("holdErgebnisOpen");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("Ergebnis.db open elsewhere") << "Master.db"
                                                << "Kennzeichen" << true << "Ergebnis.db";
    QTest::newRow("unknown field") << "Master.db"
                                   << "Gibtsnicht" << false << "Gibtsnicht";
    QTest::newRow("empty field") << "Master.db"
                                 << "" << false << "";
    QTest::newRow("unknown table") << "Gibtsnicht.db"
                                   << "Kennzeichen" << false << "Gibtsnicht";
}

// The first, working search writes HH-QV 107. The last check shows that a failed search leaves
// that earlier Ergebnis.db as it was.
void TstTQVSearch::failedSearchIsShownAndStillConfirms() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, holdErgebnisOpen);
    QFETCH(QString, messagePart);

    DemoFleetCopy folder;
    TQVSearch search;
    searchOn(search, folder.path(), QStringLiteral("Kennzeichen"));
    {
        ModalDriver driver;
        driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 107"))
            .click(QStringLiteral("BOK"));
        QVERIFY(search.Execute());
    }
    Table holder(folder.path(), QStringLiteral("Ergebnis.db"));
    if (holdErgebnisOpen)
        holder.open();
    // Table and field are changed only after the working search, so searchOn's settings apply to
    // the first call only.
    search.setTable(table);
    search.setData(field);

    // The error box is answered with Ok. Execute still returns true, because the dialog itself was
    // confirmed with BOK.
    m_dialogs->answerButton(DialogService::Button::Ok);
    ModalDriver driver;
    driver.type(QStringLiteral("ESuchtext"), QStringLiteral("HH")).click(QStringLiteral("BOK"));
    QVERIFY(search.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(m_dialogs->prompts().size(), 1);
    const auto& prompt = m_dialogs->prompts().constFirst();
    QCOMPARE(prompt.icon, Icon::Error);
    // The prompt text is printed if this check fails.
    QVERIFY2(!prompt.text.isEmpty() && prompt.text.contains(messagePart), qPrintable(prompt.text));
    // Closed before Ergebnis.db is read back, so the holder no longer has the file open.
    holder.close();
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{"HH-QV 107"});
}

// The dialog has no close button in its title bar, and Escape doesn't dismiss it. Here only Return
// in the search text ends it, and it acts as a search.
void TstTQVSearch::closesOnlyThroughItsButtons() {
    DemoFleetCopy folder;
    TQVSearch search;
    searchOn(search, folder.path(), QStringLiteral("Kennzeichen"));
    bool stillOpenAfterEscape = false;
    ModalDriver driver;
    driver
        .then(
            [](QWidget* dialog) { QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint)); })
        .type(QStringLiteral("ESuchtext"), QStringLiteral("HH-QV 103"))
        .key(Qt::Key_Escape)
        .then([&](QWidget* dialog) {
            stillOpenAfterEscape = dialog->isVisible();
            // Return in the search text searches.
            QTest::keyClick(child<QLineEdit>(dialog, "ESuchtext"), Qt::Key_Return);
        });
    QVERIFY(search.Execute());
    QVERIFY(driver.finished());
    // Set inside the lambda after Escape, and checked only once the dialog has closed.
    QVERIFY(stillOpenAfterEscape);
    QCOMPARE(platesInTable(folder.path(), QStringLiteral("Ergebnis.db")), QStringList{"HH-QV 103"});
}

QTEST_MAIN(TstTQVSearch)
#include "tst_tqvsearch.moc"
