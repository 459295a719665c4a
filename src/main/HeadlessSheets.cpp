/*
 * Runs two spreadsheet commands without a window: export writes the rows of a query into a CSV or
 * XLSX file, and import-tanken reads refuellings from a CSV statement into the folder. Both first
 * pass the folder through openFolder, which recovers it and then adds later fields to its tables.
 * Both turn an EngineError into its message and exit code 1, and a wrong argument count gives exit
 * code 2.
 */
#include "main/HeadlessSheets.h"

#include "backup/Backup.h"
#include "evaluations/RefuellingImport.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace qv {

namespace {

// The schema step runs only on a folder whose recovery succeeded. Either failure prints a message
// and returns false.
bool openFolder(const QString& folder, QTextStream& err) {
    QString recovery;
    if (!backup::recoverProgramFolder(folder, &recovery)) {
        err << recovery << "\n";
        return false;
    }
    try {
        schema::addLaterFieldsInFolder(folder);
    } catch (const EngineError& e) {
        err << e.message() << "\n";
        return false;
    }
    return true;
}

} // namespace

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 3) {
        err << "Aufruf: qv-pendrova export ORDNER \"ABFRAGE\" DATEI.csv|DATEI.xlsx\n";
        return 2;
    }
    const QString folder = QDir(args[0]).absolutePath();
    if (!openFolder(folder, err))
        return 1;
    try {
        // The file format is checked before the query runs, so a wrong suffix never runs a query.
        if (!sheetexport::formatOf(args[2]))
            throw EngineError(QStringLiteral("Der Dateiname muss auf „.csv“ oder „.xlsx“ enden."));
        Query query;
        query.setFolder(folder);
        query.setSql(args[1]);
        query.open();
        const qint64 rows = sheetexport::exportQuery(query, args[2]);
        out << QStringLiteral("%1 Zeilen exportiert nach %2\n")
                   .arg(rows)
                   .arg(QDir::toNativeSeparators(QDir(args[2]).absolutePath()));
    } catch (const EngineError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

int runImportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    // --skip-bad may stand anywhere and may repeat. Removing every copy must leave exactly the
    // folder and the file.
    const bool skipBad = rest.removeAll(QStringLiteral("--skip-bad")) > 0;
    if (rest.size() != 2) {
        err << "Aufruf: qv-pendrova import-tanken ORDNER DATEI.csv [--skip-bad]\n";
        return 2;
    }
    const QString folder = QDir(rest[0]).absolutePath();
    if (!openFolder(folder, err))
        return 1;
    QFile file(rest[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2\n")
                   .arg(QDir::toNativeSeparators(rest[1]), file.errorString());
        return 1;
    }
    try {
        statement::Layout layout;
        // read splits the decoded file into a sheet and fills layout with the column mapping. An
        // unusable mapping stops the import before any row is checked.
        const statement::Sheet sheet = statement::read(statement::decode(file.readAll()), &layout);
        const QString problem = refuellingimport::mappingProblem(layout);
        if (!problem.isEmpty()) {
            err << problem << " Es wurde nichts eingelesen.\n";
            return 1;
        }
        // Every row is checked before anything is written. If rows are rejected and --skip-bad is
        // absent, nothing is written. With --skip-bad, only the accepted rows are written and the
        // rejected count is appended to the success line.
        const refuellingimport::Plan plan = refuellingimport::check(sheet, layout, folder);
        for (const refuellingimport::Rejection& r : plan.rejected)
            err << refuellingimport::rejectionText(r) << "\n";
        if (!plan.rejected.isEmpty() && !skipBad) {
            err << QStringLiteral("%1 fehlerhafte Zeilen; es wurde nichts eingelesen "
                                  "(--skip-bad liest die übrigen ein).\n")
                       .arg(plan.rejected.size());
            return 1;
        }
        const int written = refuellingimport::write(plan, folder);
        out << refuellingimport::writtenText(written);
        if (!plan.rejected.isEmpty())
            out << QStringLiteral(", %1 fehlerhafte Zeilen übersprungen").arg(plan.rejected.size());
        out << "\n";
    } catch (const EngineError& e) {
        err << e.message() << " Es wurde nichts eingelesen.\n";
        return 1;
    }
    return 0;
}

} // namespace qv
