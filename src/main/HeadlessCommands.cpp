/*
 * Runs the command-line commands that work without the main window. runHeadlessCommand checks the
 * first argument against a fixed list, creates the fitting Qt application object and sets both
 * output streams to UTF-8. It then dispatches to a handler. An unlisted first argument returns
 * nullopt, so the caller can start the normal program instead. Handlers write results to the
 * shared stdout stream and messages to the stderr stream. Their exit codes, as used here, are 0
 * for success, 1 for an engine error and 2 for wrong arguments after the usage text.
 */
#include "main/HeadlessCommands.h"

#include "backup/Backup.h"
#include "backup/HeadlessBackup.h"
#include "backup/HeadlessParadox.h"
#include "components/ReferenceRates.h"
#include "main/HeadlessReport.h"
#include "main/HeadlessSheets.h"
#include "reports/ReportPdfCommand.h"
#include "store/DemoFleet.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Query.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace qv {

namespace {

// One stream per process, created on first use, so every handler shares its encoding and buffer.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Returns 2, so a handler can end with `return usage();`.
int usage() {
    err()
        << "Aufruf:\n"
           "  qv-pendrova                      startet das Programm im Programmordner\n"
           "  qv-pendrova --folder ORDNER      startet das Programm mit den Tabellen in ORDNER\n"
           "  qv-pendrova init ORDNER          legt ORDNER mit den leeren Tabellen und den\n"
           "                                   Installationsdateien an\n"
           "  qv-pendrova demo ORDNER          wie init, dazu ein Beispiel-Fuhrpark\n"
           "  qv-pendrova sql ORDNER \"ABFRAGE\" führt eine Abfrage aus und gibt die Zeilen\n"
           "                                   durch Tabulatoren getrennt aus\n"
           "  qv-pendrova backup ORDNER ZIEL   sichert die Tabellen in ZIEL/daten.pd\n"
           "  qv-pendrova restore ORDNER QUELLE lädt die Tabellen aus QUELLE/daten.pd\n"
           "  qv-pendrova kurse ORDNER DATEI   übernimmt die Euro-Referenzkurse aus DATEI (CSV)\n"
           "                                   in die Währungsdateien von ORDNER\n"
           "  qv-pendrova import-paradox ORDNER QUELLE\n"
           "                                   übernimmt alte Tabellen (Ordner oder daten.pd)\n"
           "  qv-pendrova pdf BERICHT.PGR ZIEL.pdf  schreibt eine Berichtsdatei als PDF\n"
           "  qv-pendrova ansicht BERICHT.PGR  zeigt eine Berichtsdatei in der Vorschau\n"
           "  qv-pendrova report ORDNER NAME ZIEL.pdf|ZIEL.pgr [--kennzeichen KENNZEICHEN]\n"
           "                                   [--person \"ANZEIGE\"]  druckt einen Bericht ohne\n"
           "                                   Fenster; NAME: fahrzeugliste personenliste\n"
           "                                   personendetail steuerdetails steuerliste termine\n"
           "                                   ausgaben fahrtenbuch tankbericht reparaturbericht\n"
           "  qv-pendrova export ORDNER \"ABFRAGE\" DATEI.csv|DATEI.xlsx\n"
           "                                   schreibt das Ergebnis einer Abfrage in eine\n"
           "                                   Tabellenkalkulationsdatei\n"
           "  qv-pendrova import-tanken ORDNER DATEI.csv [--skip-bad]\n"
           "                                   liest Tankvorgänge aus einer Abrechnung ein\n";
    err().flush();
    return 2;
}

// The installation files beside the program (language, sql, Information,
// currency files, ...) that the build lists in "installation-files.txt",
// copied into a new data folder.
void copyInstallationFiles(const QString& target) {
    // Nothing is copied when the target is the program folder itself.
    const QDir source(QCoreApplication::applicationDirPath());
    if (source == QDir(target))
        return;
    QFile list(source.filePath(QStringLiteral("installation-files.txt")));
    // A missing list file is not an error; the folder is then left with its tables only.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    for (const QString& relative : files) {
        // Blank entries are skipped, and so is any entry containing "..", so no entry climbs out
        // of either folder.
        if (relative.trimmed().isEmpty() || relative.contains(QLatin1String("..")))
            continue;
        const QString destination = QDir(target).filePath(relative);
        // Creates the entry's parent folders. An existing file is kept, so a changed file survives
        // a second init.
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (!QFileInfo::exists(destination))
            QFile::copy(source.filePath(relative), destination);
    }
}

int initFolder(const QStringList& args, bool withDemo) {
    // --tables-only may stand anywhere among the arguments. Exactly one other argument, the
    // folder, must remain.
    const bool tablesOnly = args.contains(QStringLiteral("--tables-only"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--tables-only"));
    if (rest.size() != 1)
        return usage();
    const QString folder = QDir(rest.first()).absolutePath();
    try {
        if (tablesOnly) {
            // The build prepares its program folder this way, again and again.
            schema::createMissingTables(folder);
            return 0;
        }
        schema::createTables(folder);
        copyInstallationFiles(folder);
        if (withDemo)
            fillDemoFleet(folder, QDate::currentDate());
    } catch (const EngineError& e) {
        err() << e.message() << "\n";
        return 1;
    }
    out() << (withDemo ? "Beispiel-Fuhrpark angelegt in " : "Leere Tabellen angelegt in ")
          << QDir::toNativeSeparators(folder) << "\n";
    return 0;
}

// Fits one value into one tab-separated field: tabs and every kind of line break become spaces.
// "\r\n" is replaced first so it yields one space, not two.
QString cell(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

int runSql(const QStringList& args) {
    if (args.size() != 2)
        return usage();
    const QString folder = QDir(args[0]).absolutePath();
    QString recovery;
    // The program folder is recovered before the query runs. A failure prints its message and
    // returns 1.
    if (!backup::recoverProgramFolder(folder, &recovery)) {
        err() << recovery << "\n";
        return 1;
    }
    Query query;
    query.setFolder(folder);
    query.setSql(args[1]);
    try {
        query.open();
    } catch (const EngineError& e) {
        err() << e.message() << "\n";
        return 1;
    }
    QStringList header;
    const FieldList fields = query.fields();
    for (const FieldDef& f : fields)
        header << cell(f.name);
    // The header line is printed before any row, even when the result turns out empty.
    out() << header.join(QLatin1Char('\t')) << "\n";
    // Rows are printed as they come and not kept: a long result costs no memory.
    try {
        query.streamRows([&](const Row& row) {
            QStringList line;
            for (int f = 0; f < fields.size(); ++f)
                line << cell(fieldvalue::displayText(fields[f], row.value(f)));
            out() << line.join(QLatin1Char('\t')) << "\n";
        });
    } catch (const EngineError& e) {
        // Rows already printed are flushed before the error text, so the output shows how far the
        // result got.
        out().flush();
        err() << e.message() << "\n";
        return 1;
    }
    return 0;
}

int updateRates(const QStringList& args) {
    if (args.size() != 2)
        return usage();
    QString error;
    // On failure the message comes back through error; on success the update lists the accepted
    // currencies and their date.
    const std::optional<RatesUpdate> update = updateReferenceRates(args[0], args[1], &error);
    if (!update) {
        err() << error << "\n";
        return 1;
    }
    out() << update->updated.size() << " Kurse übernommen (Stand " << update->date
          << "): " << update->updated.join(QStringLiteral(", ")) << "\n";
    return 0;
}

} // namespace

std::optional<int> runHeadlessCommand(int argc, char* argv[]) {
    if (argc < 2)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    static const QStringList commands = {QStringLiteral("init"),
                                         QStringLiteral("demo"),
                                         QStringLiteral("sql"),
                                         QStringLiteral("backup"),
                                         QStringLiteral("restore"),
                                         QStringLiteral("kurse"),
                                         QStringLiteral("import-paradox"),
                                         QStringLiteral("pdf"),
                                         QStringLiteral("export"),
                                         QStringLiteral("report"),
                                         QStringLiteral("import-tanken"),
                                         QStringLiteral("--help"),
                                         QStringLiteral("-h")};
    // Anything else, --folder included, returns nullopt so the normal program starts.
    if (!commands.contains(command))
        return std::nullopt;
    // Drawing pages needs fonts, hence a GUI application, but no display.
    const bool drawsPages = command == QLatin1String("pdf") || command == QLatin1String("report");
    // A platform already set in the environment is respected; only an unset one becomes offscreen.
    // The variable must be set before the application object below is built.
    if (drawsPages && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    if (drawsPages)
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    out().setEncoding(QStringConverter::Utf8);
    err().setEncoding(QStringConverter::Utf8);
    // Arguments after the command, taken from the application so they are decoded by Qt.
    QStringList args = app.arguments().mid(2);
    int result = 2;
    if (command == QLatin1String("init"))
        result = initFolder(args, false);
    else if (command == QLatin1String("demo"))
        result = initFolder(args, true);
    else if (command == QLatin1String("sql"))
        result = runSql(args);
    else if (command == QLatin1String("backup") && args.size() == 2)
        result = backup::runSaveCommand(args[0], args[1], out(), err());
    else if (command == QLatin1String("restore") && args.size() == 2)
        result = backup::runRestoreCommand(args[0], args[1], out(), err());
    else if (command == QLatin1String("kurse"))
        result = updateRates(args);
    else if (command == QLatin1String("import-paradox") && args.size() == 2)
        result = paradox::runImportCommand(args[0], args[1], out(), err());
    else if (command == QLatin1String("pdf") && args.size() == 2)
        result = runReportPdfCommand(args[0], args[1], out(), err());
    else if (command == QLatin1String("report")) {
        result = runReportCommand(args, out(), err());
        // runReportCommand signals bad arguments with 2, and only then is the usage text printed.
        if (result == 2)
            result = usage();
    } else if (command == QLatin1String("export"))
        result = runExportCommand(args, out(), err());
    else if (command == QLatin1String("import-tanken"))
        result = runImportCommand(args, out(), err());
    else
        result = usage();
    // Both streams are flushed before returning, since their static objects may outlive the
    // application.
    out().flush();
    err().flush();
    return result;
}

} // namespace qv
