#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace qv {

class SettingsStore;

// Every setting the program keeps in its settings key, with its default. They
// are read once at start-up and written back once when the program closes; in
// between only this memory changes.
struct AppSettings {
    // Section "Programm"
    int tabelle1 = 400;      // "Tabelle1": height of the upper part above the vehicle grid
    int tabelle2 = 300;      // "Tabelle2": width of the tab area
    bool hints = true;       // "Hints": tool tips in the main window
    bool driverCheck = true; // "Fahrer": check the driver after a vehicle is saved
    bool druckSetup = false; // "DruckSetup": the table print asks with the printer dialog
    bool time1 = true;       // "Time1": warn of appointments due in five days
    bool time2 = true;       // "Time2": warn of appointments due today
    bool preview = true;     // "Preview": reports go to the preview window
    bool linien = true;      // "Linien": the table print draws lines between rows
    bool drPortrait = false; // "DRPortrait": the table print in portrait orientation
    QString own1 = QStringLiteral("Frei1"); // "Own1": caption beside `Sonstiges1`
    QString own2 = QStringLiteral("Frei2"); // "Own2": caption beside `Sonstiges2`
    // Section "Pfade"
    QString dataPath; // "Datenpfad": the standard backup folder; default the program folder
    QString netPath;  // "Netzpfad": the network backup folder
    // The data folder whose backup folders these are. The two folders above
    // belong to one fleet: they are kept per data folder (a section of their
    // own), so that another fleet never offers this one's archive.
    QString dataFolder;
    // Section "Programm"
    int linienlaenge = 500; // "Linienlaenge": line length of the table print
    int fensterTop = 25;
    int fensterHeight = 440;
    int fensterLeft = 25;
    int fensterWidth = 600;
    int fensterStatus = 0; // "FensterStatus": 1 normal, 2 maximised, 3 minimised, else as designed
    // Whether an earlier run stored the window's place; without it the
    // window opens large enough for its form and a good part of the list.
    bool windowStored = false;

    // Reads every value; missing or unreadable values keep their defaults.
    // `programFolder` is the default of "Datenpfad".
    void read(const SettingsStore& store, const QString& programFolder);
    // Writes every value, in the order of the program's shut-down.
    void write(SettingsStore& store) const;

    bool operator==(const AppSettings&) const = default;

    // "Pfade" names the data folder its two folders were written for.
    static inline const QString DataFolderName = QStringLiteral("Datenordner");

private:
    void readPaths(const SettingsStore& store, const QString& programFolder);
    static bool sameFolder(const QString& a, const QString& b);
};

namespace settings {
inline const QString Programm = QStringLiteral("Programm");
inline const QString Pfade = QStringLiteral("Pfade");
// The section that keeps the backup folders of one data folder.
QString pathsSectionOf(const QString& dataFolder);
} // namespace settings

// "FensterStatus" 1, 2 and 3 as a window state; nullopt for any other value,
// which leaves the window as designed.
std::optional<Qt::WindowState> windowStateFromFensterStatus(int fensterStatus);
// A window's state as "FensterStatus": minimised 3, maximised 2, otherwise 1.
int fensterStatusFromWindowState(Qt::WindowStates state);

// The program folder without a trailing separator ('/' or '\'); a root folder
// keeps its separator.
QString normalizeProgramFolder(const QString& folder);

} // namespace qv
