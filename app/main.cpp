/*
 * Chooses one of three start paths: a headless command when the first check claims the arguments,
 * the report viewer for exactly "ansicht FILE", or else the windowed program with parsed start
 * options.
 */
#include "main/HeadlessCommands.h"
#include "main/widgets/StartUp.h"
#include "reports/widgets/ReportFileViewer.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (auto exitCode = qv::runHeadlessCommand(argc, argv))
        return *exitCode;
    // Built only after the headless check, so a headless run returns before any QApplication is
    // constructed here.
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("ansicht"))
        return qv::runReportFileViewer(QString::fromLocal8Bit(argv[2]));
    auto options = qv::parseStartUpArguments(app.arguments(), QApplication::applicationDirPath());
    if (!options) {
        QTextStream(stderr) << "Aufruf: qv-pendrova [--folder ORDNER]\n"
                               "        qv-pendrova ansicht BERICHT.PGR\n"
                               "        qv-pendrova --help   (die Befehle ohne Fenster)\n";
        // Exit code 2 when the start arguments cannot be parsed, after the usage text.
        return 2;
    }
    return qv::runProgram(*options);
}
