/*
 * Runs save and restore from the command line. Each command makes the program folder absolute,
 * checks that it exists and undoes any interrupted replacement through recoverProgramFolder. It
 * then runs the archive operation with archiver messages on the error stream and turns the outcome
 * into an exit code and a result line. Restore also holds the single-instance guard from before
 * recovery until it returns.
 */
#include "backup/HeadlessBackup.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "components/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace qv::backup {

namespace {

QString absolute(const QString& folder) {
    // An empty folder stays empty instead of turning into the current folder.
    return folder.isEmpty() ? folder : QDir(folder).absolutePath();
}

void configureForConsole(TZipArchiver& archiver, QTextStream& err) {
    configureArchiver(archiver);
    // The handler holds err by reference, so err must outlive the archiver; both commands keep the
    // archiver local to their call. Each message is flushed at once.
    archiver.SetMessageHandler([&err](const QString& message) {
        err << message << '\n';
        err.flush();
    });
}

// The folder must exist: a typing error must not become a folder of its own.
bool checkProgramFolder(const QString& folder, QTextStream& err) {
    if (QFileInfo(folder).isDir())
        return true;
    err << QStringLiteral("Der Ordner „%1“ existiert nicht.\n")
               .arg(QDir::toNativeSeparators(folder));
    return false;
}

bool recover(const QString& programFolder, QTextStream& err) {
    QString error;
    if (backup::recoverProgramFolder(programFolder, &error))
        return true;
    err << error << '\n';
    return false;
}

int finish(const Outcome& outcome, const QString& doneText, QTextStream& out, QTextStream& err) {
    if (!outcome.ok) {
        // When reported is set, the error is not printed again here.
        if (!outcome.reported)
            err << outcome.error << '\n';
        return 1;
    }
    // Example: with 12 files and archive "/srv/sich/daten.pd", the save prints "12 Dateien in
    // „/srv/sich/daten.pd“ gesichert."
    out << doneText.arg(outcome.files).arg(QDir::toNativeSeparators(outcome.archive)) << '\n';
    if (!outcome.skipped.isEmpty())
        out << skippedMembersText(outcome.skipped) << '\n';
    return 0;
}

} // namespace

int runSaveCommand(const QString& programFolder, const QString& backupFolder, QTextStream& out,
                   QTextStream& err) {
    const QString program = absolute(programFolder);
    if (!checkProgramFolder(program, err) || !recover(program, err))
        return 1;
    TZipArchiver archiver;
    configureForConsole(archiver, err);
    const Outcome outcome = save(archiver, program, absolute(backupFolder));
    return finish(outcome, QStringLiteral("%1 Dateien in „%2“ gesichert."), out, err);
}

int runRestoreCommand(const QString& programFolder, const QString& backupFolder, QTextStream& out,
                      QTextStream& err) {
    const QString program = absolute(programFolder);
    if (!checkProgramFolder(program, err))
        return 1;
    SingleInstanceGuard guard;
    if (!guard.tryAcquire()) {
        err << QStringLiteral("QV-Pendrova ist geöffnet. Bitte beenden Sie das Programm, bevor "
                              "Sie eine Sicherung laden.\n");
        return 1;
    }
    if (!recover(program, err))
        return 1;
    TZipArchiver archiver;
    configureForConsole(archiver, err);
    const Outcome outcome = restore(archiver, program, absolute(backupFolder));
    return finish(outcome, QStringLiteral("%1 Dateien aus „%2“ geladen."), out, err);
}

} // namespace qv::backup
