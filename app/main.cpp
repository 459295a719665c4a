#include "main/HeadlessCommands.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    if (auto exitCode = qv::runHeadlessCommand(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV-Pendrova"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QV-Pendrova"));
    window.show();
    return app.exec();
}
