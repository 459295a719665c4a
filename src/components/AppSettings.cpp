/*
 * Moves the program's settings between an AppSettings value and a SettingsStore. read() resets
 * every field to its default, then takes each stored value; write() stores them back. The two
 * backup folders are kept twice: once in the shared "Pfade" section, and once in a section of
 * their own per data folder, named by pathsSectionOf() from the normalised folder path.
 * readPaths() chooses which of the two to trust. The free functions translate "FensterStatus" to
 * and from Qt window states, and strip trailing separators so that paths written with and without
 * one compare equal.
 */
#include "components/AppSettings.h"

#include "components/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>

namespace qv {

using settings::Pfade;
using settings::Programm;

void AppSettings::read(const SettingsStore& store, const QString& programFolder) {
    *this = AppSettings{};
    tabelle1 = store.readInteger(Programm, QStringLiteral("Tabelle1"), tabelle1);
    tabelle2 = store.readInteger(Programm, QStringLiteral("Tabelle2"), tabelle2);
    hints = store.readBool(Programm, QStringLiteral("Hints"), hints);
    driverCheck = store.readBool(Programm, QStringLiteral("Fahrer"), driverCheck);
    druckSetup = store.readBool(Programm, QStringLiteral("DruckSetup"), druckSetup);
    time1 = store.readBool(Programm, QStringLiteral("Time1"), time1);
    time2 = store.readBool(Programm, QStringLiteral("Time2"), time2);
    preview = store.readBool(Programm, QStringLiteral("Preview"), preview);
    linien = store.readBool(Programm, QStringLiteral("Linien"), linien);
    drPortrait = store.readBool(Programm, QStringLiteral("DRPortrait"), drPortrait);
    own1 = store.readString(Programm, QStringLiteral("Own1"), own1);
    own2 = store.readString(Programm, QStringLiteral("Own2"), own2);
    readPaths(store, programFolder);
    linienlaenge = store.readInteger(Programm, QStringLiteral("Linienlaenge"), linienlaenge);
    fensterTop = store.readInteger(Programm, QStringLiteral("FensterTop"), fensterTop);
    fensterHeight = store.readInteger(Programm, QStringLiteral("FensterHeight"), fensterHeight);
    fensterLeft = store.readInteger(Programm, QStringLiteral("FensterLeft"), fensterLeft);
    fensterWidth = store.readInteger(Programm, QStringLiteral("FensterWidth"), fensterWidth);
    fensterStatus = store.readInteger(Programm, QStringLiteral("FensterStatus"), fensterStatus);
    // Only width and height count, so a store holding just the position still counts as no stored
    // window.
    windowStored = store.hasValue(Programm, QStringLiteral("FensterWidth")) &&
                   store.hasValue(Programm, QStringLiteral("FensterHeight"));
}

// The folders of this data folder's own section; else those of "Pfade" when
// they were written for this data folder (or by a version that did not say
// for which); else the defaults.
void AppSettings::readPaths(const SettingsStore& store, const QString& programFolder) {
    // These are the defaults when no section is chosen: the data folder is the program folder,
    // backups go to it, and there is no network folder.
    dataFolder = programFolder;
    dataPath = programFolder;
    netPath.clear();
    const QString own = settings::pathsSectionOf(programFolder);
    const QString owner = store.readString(Pfade, DataFolderName, QString());
    QString section;
    if (store.hasValue(own, QStringLiteral("Datenpfad")))
        section = own;
    else if (owner.isEmpty() || sameFolder(owner, programFolder))
        section = Pfade;
    if (section.isEmpty())
        return;
    // A chosen section may still lack "Datenpfad", since "Pfade" can be chosen without it, so the
    // program folder stays the fallback.
    dataPath = store.readString(section, QStringLiteral("Datenpfad"), programFolder);
    netPath = store.readString(section, QStringLiteral("Netzpfad"), netPath);
}

bool AppSettings::sameFolder(const QString& a, const QString& b) {
    // Both sides are cleaned and lose trailing separators, so "D:/Flotte/" and "D:/Flotte" match;
    // apart from that the comparison is exact.
    return normalizeProgramFolder(QDir::cleanPath(a)) == normalizeProgramFolder(QDir::cleanPath(b));
}

void AppSettings::write(SettingsStore& store) const {
    store.writeInteger(Programm, QStringLiteral("Tabelle1"), tabelle1);
    store.writeInteger(Programm, QStringLiteral("Tabelle2"), tabelle2);
    store.writeBool(Programm, QStringLiteral("Hints"), hints);
    store.writeBool(Programm, QStringLiteral("Preview"), preview);
    store.writeBool(Programm, QStringLiteral("Linien"), linien);
    store.writeBool(Programm, QStringLiteral("DruckSetup"), druckSetup);
    store.writeBool(Programm, QStringLiteral("Fahrer"), driverCheck);
    store.writeBool(Programm, QStringLiteral("Time1"), time1);
    store.writeBool(Programm, QStringLiteral("Time2"), time2);
    store.writeString(Programm, QStringLiteral("Own1"), own1);
    store.writeString(Programm, QStringLiteral("Own2"), own2);
    store.writeBool(Programm, QStringLiteral("DRPortrait"), drPortrait);
    // "Pfade" always receives the current folders, so a reader without its own section can still
    // find the latest ones when the owner written below matches its folder.
    store.writeString(Pfade, QStringLiteral("Datenpfad"), dataPath);
    store.writeString(Pfade, QStringLiteral("Netzpfad"), netPath);
    // Without a data folder only the shared keys are written, and the owner entry and any
    // per-folder section keep what they held.
    if (!dataFolder.isEmpty()) {
        store.writeString(Pfade, DataFolderName, dataFolder);
        const QString own = settings::pathsSectionOf(dataFolder);
        // The section name is a hash, so the folder is also stored in plain text beside its paths.
        store.writeString(own, QStringLiteral("Ordner"), dataFolder);
        store.writeString(own, QStringLiteral("Datenpfad"), dataPath);
        store.writeString(own, QStringLiteral("Netzpfad"), netPath);
    }
    store.writeInteger(Programm, QStringLiteral("LinienLaenge"), linienlaenge);
    store.writeInteger(Programm, QStringLiteral("FensterTop"), fensterTop);
    store.writeInteger(Programm, QStringLiteral("FensterHeight"), fensterHeight);
    store.writeInteger(Programm, QStringLiteral("FensterLeft"), fensterLeft);
    store.writeInteger(Programm, QStringLiteral("FensterWidth"), fensterWidth);
    store.writeInteger(Programm, QStringLiteral("FensterStatus"), fensterStatus);
}

QString settings::pathsSectionOf(const QString& dataFolder) {
    const QByteArray key = normalizeProgramFolder(QDir::cleanPath(dataFolder)).toUtf8();
    // The name is "Pfade " followed by the first 16 hex digits of the SHA-1 of that key, 22
    // characters in all, so "D:/Flotte" and "D:/Flotte/" share one section.
    return QStringLiteral("Pfade ") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

std::optional<Qt::WindowState> windowStateFromFensterStatus(int fensterStatus) {
    switch (fensterStatus) {
    case 1:
        return Qt::WindowNoState;
    case 2:
        return Qt::WindowMaximized;
    case 3:
        return Qt::WindowMinimized;
    default:
        return std::nullopt;
    }
}

int fensterStatusFromWindowState(Qt::WindowStates state) {
    // Minimised is tested first, so a window minimised from the maximised state, which carries
    // both flags, is stored as 3.
    if (state & Qt::WindowMinimized)
        return 3;
    if (state & Qt::WindowMaximized)
        return 2;
    return 1;
}

QString normalizeProgramFolder(const QString& folder) {
    QString normalized = folder;
    auto endsInSeparator = [](const QString& text) {
        return text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
    };
    // The size check keeps a lone separator, so "/" stays "/" while "data//" becomes "data".
    while (normalized.size() > 1 && endsInSeparator(normalized))
        normalized.chop(1);
    return normalized;
}

} // namespace qv
