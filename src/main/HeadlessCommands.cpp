#include "main/HeadlessCommands.h"

#include "backup/Backup.h"
#include "backup/HeadlessBackup.h"
#include "main/HeadlessSheets.h"
#include "store/DemoFleet.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace qv {

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage() {
    err() << "Aufruf:\n"
             "  qv-pendrova                      startet das Programm im Programmordner\n"
             "  qv-pendrova --folder ORDNER      startet das Programm mit den Tabellen in ORDNER\n"
             "  qv-pendrova init ORDNER          legt ORDNER mit den leeren Tabellen und den\n"
             "                                   Installationsdateien an\n"
             "  qv-pendrova demo ORDNER          wie init, dazu ein Beispiel-Fuhrpark\n"
             "  qv-pendrova sql ORDNER \"ABFRAGE\" führt eine Abfrage aus und gibt die Zeilen\n"
             "                                   durch Tabulatoren getrennt aus\n"
             "  qv-pendrova backup ORDNER ZIEL   sichert die Tabellen in ZIEL/daten.pd\n"
             "  qv-pendrova restore ORDNER QUELLE lädt die Tabellen aus QUELLE/daten.pd\n"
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
    const QDir source(QCoreApplication::applicationDirPath());
    if (source == QDir(target))
        return;
    QFile list(source.filePath(QStringLiteral("installation-files.txt")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    for (const QString& relative : files) {
        if (relative.trimmed().isEmpty() || relative.contains(QLatin1String("..")))
            continue;
        const QString destination = QDir(target).filePath(relative);
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (!QFileInfo::exists(destination))
            QFile::copy(source.filePath(relative), destination);
    }
}

int initFolder(const QStringList& args, bool withDemo) {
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
    for (const FieldDef& f : query.fields())
        header << cell(f.name);
    out() << header.join(QLatin1Char('\t')) << "\n";
    for (int r = 0; r < query.recordCount(); ++r) {
        QStringList line;
        for (int f = 0; f < query.fieldCount(); ++f)
            line << cell(query.displayTextAt(r, f));
        out() << line.join(QLatin1Char('\t')) << "\n";
    }
    return 0;
}

} // namespace

std::optional<int> runHeadlessCommand(int argc, char* argv[]) {
    if (argc < 2)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    static const QStringList commands = {
        QStringLiteral("init"),          QStringLiteral("demo"),    QStringLiteral("sql"),
        QStringLiteral("backup"),        QStringLiteral("restore"), QStringLiteral("export"),
        QStringLiteral("import-tanken"), QStringLiteral("--help"),  QStringLiteral("-h")};
    if (!commands.contains(command))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    out().setEncoding(QStringConverter::Utf8);
    err().setEncoding(QStringConverter::Utf8);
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
    else if (command == QLatin1String("export"))
        result = runExportCommand(args, out(), err());
    else if (command == QLatin1String("import-tanken"))
        result = runImportCommand(args, out(), err());
    else
        result = usage();
    out().flush();
    err().flush();
    return result;
}

} // namespace qv
