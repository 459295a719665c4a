/*
 * Runs the import of old tables from the command line. After checking the folder, taking the
 * single-instance guard and undoing any interrupted replacement, it prepares the take-over, prints
 * one report line per table, and commits only if preparation succeeded.
 */
#include "backup/HeadlessParadox.h"

#include "backup/Backup.h"
#include "backup/ParadoxTakeOver.h"
#include "components/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace qv::paradox {

int runImportCommand(const QString& programFolder, const QString& source, QTextStream& out,
                     QTextStream& err) {
    const QString program = QDir(programFolder).absolutePath();
    if (!QFileInfo(program).isDir()) {
        err << QStringLiteral("Der Ordner „%1“ existiert nicht.\n")
                   .arg(QDir::toNativeSeparators(program));
        return 1;
    }
    SingleInstanceGuard guard;
    if (!guard.tryAcquire()) {
        err << QStringLiteral("QV-Pendrova ist geöffnet. Bitte beenden Sie das Programm, bevor "
                              "Sie alte Tabellen übernehmen.\n");
        return 1;
    }
    QString error;
    if (!backup::recoverProgramFolder(program, &error)) {
        err << error << '\n';
        return 1;
    }
    TableTakeOver takeOver(program);
    const bool prepared = takeOver.prepare(source);
    // Reports are printed and flushed before any error, also when preparation failed.
    for (const TableReport& report : takeOver.reports())
        out << report.summary() << '\n';
    out.flush();
    if (!prepared) {
        err << takeOver.error() << '\n';
        return 1;
    }
    // The guard stays held through the commit, since it lives until the function returns.
    if (!takeOver.commit(&error)) {
        err << error << '\n';
        return 1;
    }
    out << QStringLiteral("%1 Tabellen aus „%2“ übernommen.\n")
               .arg(takeOver.reports().size())
               .arg(QDir::toNativeSeparators(source));
    return 0;
}

} // namespace qv::paradox
