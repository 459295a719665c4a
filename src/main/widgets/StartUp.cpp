/*
 * Turns command-line arguments into start options and runs the program. runProgram takes the
 * single-instance lock, sets the names and the German locale, installs the printing windows,
 * creates the main window with its three child windows, and runs the event loop until the main
 * window is destroyed.
 */
#include "main/widgets/StartUp.h"

#include "components/SingleInstanceGuard.h"
#include "components/widgets/DialogService.h"
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TSetupForm.h"
#include "main/widgets/TStammForm.h"
#include "main/widgets/TSysopForm.h"
#include "reports/TPGPrinter.h"
#include "reports/widgets/PrintingWindows.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

namespace qv {

std::optional<StartUpOptions> parseStartUpArguments(const QStringList& arguments,
                                                    const QString& executableFolder) {
    StartUpOptions options;
    options.programFolder = executableFolder;
    // Index 0 is the program path and is skipped. A bare "--folder" with nothing after it, or any
    // other argument, yields nullopt. With "--folder=data", mid(9) strips "--folder=" and the
    // folder becomes "data" made absolute against the current directory.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--folder") && i + 1 < arguments.size())
            options.programFolder = QDir(arguments[++i]).absolutePath();
        else if (argument.startsWith(QLatin1String("--folder=")))
            options.programFolder = QDir(argument.mid(9)).absolutePath();
        else
            return std::nullopt;
    }
    return options;
}

TStammForm* createWindows(const QString& programFolder) {
    auto* form = new TStammForm(programFolder);
    // The other windows belong to the main window and go with it.
    // Made one after the other: persons, settings, users.
    auto* persons = new TPersonForm(
        form->personsSource(), form->templatesSource(),
        [form] { form->EditTemplateColumn(schema::TemplateFuehrerschein); }, form);
    auto* setup = new TSetupForm(form->settings(), form->folderChooser(), form);
    auto* users = new TSysopForm(form->operators(), form);
    form->setOtherWindows(persons, setup, users);
    return form;
}

int runProgram(const StartUpOptions& options) {
    // The guard lives until runProgram returns, so the lock is held for the whole run.
    SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName, options.lockFolder);
    if (!guard.tryAcquire()) {
        DialogService::instance().message(DialogService::Icon::Plain,
                                          QStringLiteral("QV-Pendrova is already in use !"));
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("QV-Pendrova"));
    QApplication::setApplicationDisplayName(QStringLiteral("QV-Pendrova"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    installPrintingWindows(TPGPrinter::instance());
    TStammForm* form = createWindows(options.programFolder);
    // Closing the main window (after "Programm beenden ?") frees it and ends
    // the program, whatever other window is still open.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Ending the event loop is tied to the main window's destruction, not to its close.
    QObject::connect(form, &QObject::destroyed, qApp, &QCoreApplication::quit);
    form->show();
    return QApplication::exec();
}

} // namespace qv
