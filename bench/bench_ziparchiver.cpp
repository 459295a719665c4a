// Command-line driver for timing the archiver against the zip tools
// (bench/zip_vs_tools.sh):
//   bench_ziparchiver add <folder> <archive>      backs up the table files of <folder>
//   bench_ziparchiver extract <archive> <folder>  restores them into <folder>
#include "backup/TZipArchiver.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const QStringList kTablePatterns = {"*.mb", "*.db", "*.px", "*.val"};

int usage() {
    QTextStream(stderr) << "usage: bench_ziparchiver add <folder> <archive>\n"
                           "       bench_ziparchiver extract <archive> <folder>\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return usage();
    const QString command = args[1];

    qv::TZipArchiver archiver;
    archiver.SetMessageHandler(
        [](const QString& message) { QTextStream(stderr) << message << '\n'; });
    int count = 0;
    if (command == "add") {
        archiver.SetArchiveName(args[3]);
        for (const QString& pattern : kTablePatterns)
            archiver.FileSpecs().append(args[2] + "/" + pattern);
        count = archiver.Add();
    } else if (command == "extract") {
        archiver.SetArchiveName(args[2]);
        archiver.SetExtractBaseDir(args[3]);
        archiver.FileSpecs() = kTablePatterns;
        count = archiver.Extract();
    } else {
        return usage();
    }
    if (archiver.Failed())
        return 1;
    QTextStream(stdout) << count << " files\n";
    return 0;
}
