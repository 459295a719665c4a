#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class TStammForm;

struct StartUpOptions {
    QString programFolder; // the tables and side files; default: the executable's folder
    QString lockFolder;    // where the single-instance lock lies; empty: the user's runtime folder
};

// "--folder DIR" points the program at another folder than its own; nullopt
// when the arguments are not understood.
std::optional<StartUpOptions> parseStartUpArguments(const QStringList& arguments,
                                                    const QString& executableFolder);

// Creates the program's windows in their order: the main window (whose
// FormCreate runs now), the persons window, the settings window and the user
// administration window. Only the caller shows the main window.
TStammForm* createWindows(const QString& programFolder);

// The program's start: refuses a second instance ("QV-Pendrova is already in
// use !"), sets the title and the German locale, creates the windows, shows
// the main window and runs until it is closed. Returns the exit code.
int runProgram(const StartUpOptions& options);

} // namespace qv
