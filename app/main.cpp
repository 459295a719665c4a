#include "main/HeadlessCommands.h"
#include "main/widgets/StartUp.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (auto exitCode = qv::runHeadlessCommand(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    auto options = qv::parseStartUpArguments(app.arguments(), QApplication::applicationDirPath());
    if (!options) {
        QTextStream(stderr) << "Aufruf: qv-pendrova [--folder ORDNER]\n"
                               "        qv-pendrova --help   (die Befehle ohne Fenster)\n";
        return 2;
    }
    return qv::runProgram(*options);
}
