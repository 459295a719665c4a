// The five backup commands of the main window, with tables that the test
// closes and opens itself, the way the main window does.
#include "BackupFixtures.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "backup/widgets/BackupCommands.h"
#include "components/widgets/TQVPath.h"
#include "store/Schema.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using namespace qv::test::backupfx;
using Icon = DialogService::Icon;

namespace {

// These are the nine tables the test opens as Table objects, the way the main window does.
// Tanken.db is last because tanken() takes the final entry.
const QStringList kWorkingTables = {"Master.db",    "Personen.db", "Termine.DB",
                                    "Kasse.db",     "Steuer.db",   "Fahrtenbuch.db",
                                    "Reparatur.db", "Vorlagen.DB", "Tanken.db"};

// This works the same as in tst_backup.cpp: it truncates, and it returns true only when every byte
// was written.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Each test gets a fresh program folder with 40 "ALT" refuellings, a second empty folder, a shown
// main window and scripted dialog answers. m_events records every close and open of the tables, in
// order.
class TestBackupCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveWithDefaultsWritesIntoTheProgramFolder();
    void saveAsIntoAChosenFolderMakesItTheStandardFolder();
    void saveAsCancelledWritesNothing();
    void withoutNetworkFolder_data();
    void withoutNetworkFolder();
    void networkSaveAndRestoreUseTheNetworkFolder();
    void restoreBringsBackTheSavedTables();
    void restoreWithoutArchiveChangesNothing();
    void damagedArchiveIsReportedOnce();

private:
    // Builds a new BackupCommands on each call, wired to the close and open callbacks. Each
    // callback logs an event, so tests can check that tables were closed before and reopened after
    // a command.
    BackupCommands commands() {
        return BackupCommands(*m_window, *m_archiver, *m_chooser,
                              {[this] { closeTables(); },
                               [this] {
                                   openTables();
                               }},
                              m_program->path());
    }
    // The event is logged before closing, so it is recorded even when there are no tables.
    void closeTables() {
        m_events.append("close");
        for (Table* table : std::as_const(m_tables))
            table->close();
    }
    void openTables() {
        m_events.append("open");
        for (Table* table : std::as_const(m_tables))
            table->open();
    }
    // This is true only when every Table reports itself active, which is how tests confirm the
    // reopen after a command.
    bool allTablesOpen() const {
        return std::all_of(m_tables.cbegin(), m_tables.cend(),
                           [](const Table* table) { return table->isActive(); });
    }
    Table* tanken() const { return m_tables.last(); }
    QString programPath(const QString& name) const { return m_program->filePath(name); }

    std::unique_ptr<TempFolder> m_program;
    std::unique_ptr<TempFolder> m_elsewhere;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<TZipArchiver> m_archiver;
    // The chooser is parented to the window, so it is deleted when m_window is reset.
    TQVPath* m_chooser = nullptr;
    // The tables are parented to the window, which deletes them. The list is cleared in cleanup
    // before the window is reset, so it never holds deleted pointers.
    QList<Table*> m_tables;
    QStringList m_events;
    ScriptedDialogService* m_dialogs = nullptr;
};

void TestBackupCommands::init() {
    // Dialogs in this test run through the scripted service. Each answer must be queued before the
    // command that asks for it.
    m_dialogs = &ScriptedDialogService::install();
    m_program = std::make_unique<TempFolder>();
    m_program->withTables();
    m_elsewhere = std::make_unique<TempFolder>();
    QCOMPARE(addRefuellings(m_program->path(), 40, "ALT"), QString());
    m_window = std::make_unique<QMainWindow>();
    // The window is shown so that the progress bar's isVisible check in the save test can be true
    // at all.
    m_window->show();
    m_archiver = std::make_unique<TZipArchiver>();
    backup::configureArchiver(*m_archiver);
    // Archiver messages appear as error dialogs, which makes them visible in the scripted
    // service's prompts and messageTexts.
    m_archiver->SetMessageHandler([this](const QString& message) {
        DialogService::instance().error(message, m_window.get());
    });
    m_chooser = new TQVPath(m_window.get());
    m_chooser->setLanguageCodeLetter("D");
    m_tables.clear();
    for (const QString& name : kWorkingTables)
        m_tables.append(new Table(m_program->path(), name, m_window.get()));
    m_events.clear();
    // Opening all tables mirrors a running program. Clearing the events afterwards leaves only
    // those that the commands cause.
    openTables();
    m_events.clear();
}

void TestBackupCommands::cleanup() {
    // Every queued dialog answer must have been used, so a test that scripts too many answers
    // fails.
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    m_tables.clear();
    // Destroying the window also deletes the chooser, the tables and any dialogs left parented to
    // it.
    m_window.reset();
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TestBackupCommands::saveWithDefaultsWritesIntoTheProgramFolder() {
    // While the save runs, the progress bar shows in the status bar.
    bool barShown = false;
    // A zero-delay timer fires only when the event loop runs, so it sees the bar only if save
    // processes events while it works.
    QTimer::singleShot(0, m_window.get(), [&] {
        auto* bar = m_window->findChild<QProgressBar*>("BackupProgress");
        barShown = bar && bar->isVisible();
    });
    commands().save(m_program->path());

    QVERIFY(barShown);
    // The progress bar must be removed once the save ends, not just hidden.
    QCOMPARE(m_window->findChild<QProgressBar*>("BackupProgress"), nullptr);
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());
    const QString archive = programPath("daten.pd");
    QVERIFY(QFileInfo::exists(archive));
    // The status bar text is built with 12 files and the path of the archive.
    QCOMPARE(m_window->statusBar()->currentMessage(), BackupCommands::savedText(12, archive));
    QVERIFY(m_dialogs->prompts().isEmpty());
    // The appointments and templates are saved although their names end in ".DB".
    QVERIFY(unzipNames(archive).contains("Termine.DB") || !haveTool("unzip"));
    QVERIFY(unzipNames(archive).contains("Vorlagen.DB") || !haveTool("unzip"));
}

void TestBackupCommands::saveAsIntoAChosenFolderMakesItTheStandardFolder() {
    QString dataPath = m_program->path();
    m_dialogs->answerFolder(m_elsewhere->path());
    // saveAs writes the chosen folder back into dataPath.
    commands().saveAs(dataPath);

    QCOMPARE(dataPath, m_elsewhere->path());
    QVERIFY(QFileInfo::exists(m_elsewhere->filePath("daten.pd")));
    QVERIFY(!QFileInfo::exists(programPath("daten.pd")));
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());

    // The chooser opens at the folder last chosen in it.
    m_dialogs->answerCancel();
    commands().saveAs(dataPath);
    // The cancelled second call still shows the chooser, and it opens at the folder chosen the
    // first time.
    QCOMPARE(m_dialogs->prompts().last().startFolder, m_elsewhere->path());
}

void TestBackupCommands::saveAsCancelledWritesNothing() {
    QString dataPath = m_program->path();
    m_dialogs->answerCancel();
    commands().saveAs(dataPath);

    // Cancelling keeps dataPath, asks once, and writes no archive, yet the tables are still closed
    // and reopened.
    QCOMPARE(dataPath, m_program->path());
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QVERIFY(!QFileInfo::exists(programPath("daten.pd")));
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());
}

void TestBackupCommands::withoutNetworkFolder_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("Netz Sicherung") << false;
    QTest::newRow("Laden aus Netzpfad") << true;
}

void TestBackupCommands::withoutNetworkFolder() {
    QFETCH(bool, restore);
    // The existing daten.pd holds text that no command would write, so any read or write of an
    // archive would change the comparison below.
    QVERIFY(writeFile(programPath("daten.pd"), "kept")); // no archive is read or written
    const Files before = allFiles(m_program->path());
    // One Ok answer is queued for the single error dialog each command is expected to show.
    m_dialogs->answerButton(DialogService::Button::Ok);
    if (restore)
        commands().restoreFromNetwork(QString());
    else
        commands().saveToNetwork(QString());

    QCOMPARE(m_dialogs->prompts().size(), 1);
    const auto& prompt = m_dialogs->prompts().first();
    // An error, said as one, with what is missing.
    QCOMPARE(prompt.text, BackupCommands::noNetworkFolderText());
    QVERIFY(prompt.text.startsWith("Fehler !"));
    QCOMPARE(prompt.icon, Icon::Error);
    QCOMPARE(prompt.caption, QString("Fehler"));
    QCOMPARE(prompt.buttons, DialogService::Buttons::Ok);
    QCOMPARE(allFiles(m_program->path()), before);
    // The tables are closed and reopened even though no archive is touched.
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());
}

void TestBackupCommands::networkSaveAndRestoreUseTheNetworkFolder() {
    // The network folder is passed directly, and no dialog is scripted, so any prompt would fail
    // the later isEmpty check.
    commands().saveToNetwork(m_elsewhere->path());
    QVERIFY(QFileInfo::exists(m_elsewhere->filePath("daten.pd")));
    const QByteArray saved = readAll(programPath("Tanken.db"));
    QCOMPARE(addRefuellings(m_program->path(), 3, "NEU"), QString());

    commands().restoreFromNetwork(m_elsewhere->path());
    QCOMPARE(readAll(programPath("Tanken.db")), saved);
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestBackupCommands::restoreBringsBackTheSavedTables() {
    commands().save(m_program->path());
    const Files saved = tableFiles(m_program->path());
    QCOMPARE(addRefuellings(m_program->path(), 25, "NEU"), QString());
    QVERIFY(writeFile(programPath("Notizen.txt"), "stays"));
    // Only the restore's own close and open events remain for the check below.
    m_events.clear();

    commands().restore(m_program->path());
    QCOMPARE(tableFiles(m_program->path()), saved);
    QCOMPARE(readAll(programPath("Notizen.txt")), QByteArray("stays"));
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());
    // The reopened table shows the restored rows.
    QCOMPARE(tanken()->recordCount(), 40);
    QCOMPARE(m_window->statusBar()->currentMessage(),
             BackupCommands::restoredText(12, programPath("daten.pd")));
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestBackupCommands::restoreWithoutArchiveChangesNothing() {
    const Files before = allFiles(m_program->path());
    m_dialogs->answerButton(DialogService::Button::Ok);
    // m_elsewhere holds no daten.pd, so the restore finds no archive.
    commands().restore(m_elsewhere->path());

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Error - no zip file specified"});
    QCOMPARE(m_dialogs->prompts().first().icon, Icon::Error);
    QCOMPARE(allFiles(m_program->path()), before);
    QCOMPARE(m_events, (QStringList{"close", "open"}));
    QVERIFY(allTablesOpen());
    QCOMPARE(tanken()->recordCount(), 40);
    // A failed restore leaves no status message.
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
}

void TestBackupCommands::damagedArchiveIsReportedOnce() {
    // 70000 bytes of 'x' make a file that is not a zip archive. One Ok answer is queued for each
    // of the two dialogs expected.
    QVERIFY(writeFile(m_elsewhere->filePath("daten.pd"), QByteArray(70000, 'x')));
    const Files before = allFiles(m_program->path());
    m_dialogs->answerButton(DialogService::Button::Ok).answerButton(DialogService::Button::Ok);
    commands().restore(m_elsewhere->path());

    // Setting the archive name reports the file, then the refused restore.
    const QStringList texts = m_dialogs->messageTexts();
    // Exactly two dialogs appear. The archiver's first message is not repeated by the refusal that
    // follows it.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), QString("No valid zip entries found"));
    QVERIFY2(texts.last().contains("Es wurde nichts verändert"), qPrintable(texts.last()));
    QCOMPARE(allFiles(m_program->path()), before);
    QVERIFY(allTablesOpen());
}

QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
