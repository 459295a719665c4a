/*
 * Tests the INI-style settings store and the application settings built on it. Each test runs
 * inside a ScopedSettingsFolder, so the store reads and writes a throwaway program settings file.
 * The first group drives SettingsStore directly: key-to-file mapping, case-insensitive names,
 * tolerant reading of hand-edited files, integer and truth parsing, values that must read back
 * unchanged, whole-file replacement, failed writes, stores open together and refused names. The
 * second group drives AppSettings through a store: defaults, fallbacks for unreadable values, the
 * written order, backup paths kept per data folder, a full round trip, and the window-state and
 * program-folder helpers.
 */
#include "components/AppSettings.h"
#include "components/SettingsStore.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using namespace qv;
using qv::test::ScopedSettingsFolder;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any existing content, which lets a test put a hand-written settings file in place
// before a store opens it.
void writeAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The value lines of the file, "Name=value", in file order.
QStringList valueLines(const QString& path) {
    // Section headers and blank lines carry no '=' and are dropped, so the list size is the number
    // of value lines; on CRLF files each line keeps its trailing '\r'.
    QStringList lines;
    for (const QByteArray& line : readAll(path).split('\n')) {
        if (line.contains('='))
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

} // namespace

class TstSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void keyMapsToFileInSettingsFolder();
    void namesCompareWithoutCase();
    void readsHandEditedFile();
    void parsesIntegers_data();
    void parsesIntegers();
    void readsTruthValues_data();
    void readsTruthValues();
    void oddValuesReadBackUnchanged_data();
    void oddValuesReadBackUnchanged();
    void replacesFileAsAWhole();
    void failedWriteIsReportedAndKeepsFile();
    void storesOpenTogetherKeepEachOthersValues();
    void existingOnlyDoesNotCreateTheKey();
    void refusesNamesThatWouldBreakTheFile();

    void appSettingsDefaultsOnFirstStart();
    void appSettingsUnreadableValuesGiveDefaults();
    void appSettingsWriteInShutDownOrder();
    void appSettingsRoundTrip();
    void backupFoldersBelongToTheirDataFolder();
    void fensterStatusHexReadsAsMaximised();
    void fensterStatusMapping();
    void programFolderLosesTrailingSeparator_data();
    void programFolderLosesTrailingSeparator();
};

void TstSettingsStore::keyMapsToFileInSettingsFolder() {
    ScopedSettingsFolder folder;
    // The key and its form with a trailing slash both resolve to the same file in the folder the
    // scope set up.
    QCOMPARE(SettingsStore::filePathForKey(SettingsStore::ProgramKey),
             folder.path() + QStringLiteral("/QV-Pendrova.ini"));
    QCOMPARE(SettingsStore::filePathForKey(QStringLiteral("Software/Quorvik/QV-Pendrova/")),
             folder.path() + QStringLiteral("/QV-Pendrova.ini"));
    // An empty key and a key containing ".." both give an empty path instead of a file name.
    QVERIFY(SettingsStore::filePathForKey(QString()).isEmpty());
    QVERIFY(SettingsStore::filePathForKey(QStringLiteral("Software\\..")).isEmpty());

    SettingsStore store;
    // Opening a key that has no file path fails and leaves a message for the caller.
    QVERIFY(!store.open(QString()));
    QVERIFY(!store.errorString().isEmpty());
}

void TstSettingsStore::namesCompareWithoutCase() {
    ScopedSettingsFolder folder;
    // The file is written all in lower case, so every lookup below differs in case from what is on
    // disk.
    writeAll(folder.programSettingsFile(), "[programm]\nlinienlaenge=300\n");

    SettingsStore store;
    QVERIFY(store.open());
    QCOMPARE(store.readInteger(QStringLiteral("Programm"), QStringLiteral("LinienLaenge"), 500),
             300);
    // Writing under a differently cased section and name replaces the existing entry, and the read
    // after it, in yet another casing, sees "7".
    QVERIFY(store.writeInteger(QStringLiteral("PROGRAMM"), QStringLiteral("LinienLaenge"), 7));
    QCOMPARE(store.readString(QStringLiteral("Programm"), QStringLiteral("LINIENLAENGE")),
             QStringLiteral("7"));
    QVERIFY(store.close());

    const QByteArray text = readAll(folder.programSettingsFile());
    // Exactly one section header and one entry remain, so the write added neither a second section
    // nor a second name.
    QCOMPARE(text.toLower().count("[programm]"), 1);
    QCOMPARE(text.toLower().count("linienlaenge="), 1);
    QVERIFY(text.contains("=7\n"));
}

void TstSettingsStore::readsHandEditedFile() {
    ScopedSettingsFolder folder;
    // Covers what a hand edit may leave: a UTF-8 byte order mark, CRLF line ends, comments with
    // ';' and '#', a line before any section, blanks around section, name and value, a line
    // without '=', a name repeated in another case and a section header that repeats later in the
    // file.
    writeAll(folder.programSettingsFile(), "\xEF\xBB\xBF; edited by hand\r\n"
                                           "stray line before any section\r\n"
                                           "[ Programm ]\r\n"
                                           "  Own1 =  Fahrzeugführer  \r\n"
                                           "# another comment\r\n"
                                           "no equals sign here\r\n"
                                           "Own2=first\r\n"
                                           "OWN2=second\r\n"
                                           "[Pfade]\r\n"
                                           "Datenpfad=C:\\Daten\\\r\n"
                                           "[programm]\r\n"
                                           "Hints=0\r\n");
    SettingsStore store;
    QVERIFY(store.open());
    const QString programm = QStringLiteral("Programm");
    // Blanks around name and value are trimmed, and the non-ASCII text is decoded as UTF-8.
    QCOMPARE(store.readString(programm, QStringLiteral("Own1")), QStringLiteral("Fahrzeugführer"));
    // Of two entries whose names differ only in case, the later one wins.
    QCOMPARE(store.readString(programm, QStringLiteral("Own2")), QStringLiteral("second"));
    // The backslashes of a hand-written value are kept as written, including the trailing one.
    QCOMPARE(store.readString(QStringLiteral("Pfade"), QStringLiteral("Datenpfad")),
             QStringLiteral("C:\\Daten\\"));
    // The second "[programm]" header continues the same section, so Hints is found there and "0"
    // reads as false over the default true.
    QCOMPARE(store.readBool(programm, QStringLiteral("Hints"), true), false);
    // The line without '=' does not become a name with an empty value.
    QVERIFY(!store.hasValue(programm, QStringLiteral("no equals sign here")));
}

void TstSettingsStore::parsesIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("expected");
    // An empty optional in the expected column means the text is not accepted as a number.
    QTest::newRow("decimal") << "440" << std::optional<int>(440);
    QTest::newRow("negative") << "-25" << std::optional<int>(-25);
    QTest::newRow("plus sign") << "+7" << std::optional<int>(7);
    QTest::newRow("hex") << "0x2" << std::optional<int>(2);
    QTest::newRow("hex upper") << "0X1F" << std::optional<int>(31);
    // Hex is read as the 32-bit pattern of an int, so 0xFFFFFFFF becomes -1; a ninth digit goes
    // past 32 bits and rejects the text instead of truncating it.
    QTest::newRow("hex all bits") << "0xFFFFFFFF" << std::optional<int>(-1);
    QTest::newRow("hex too long") << "0x100000000" << std::optional<int>();
    QTest::newRow("hex without digits") << "0x" << std::optional<int>();
    QTest::newRow("hex with sign") << "0x-2" << std::optional<int>();
    QTest::newRow("hex bad digit") << "0x2G" << std::optional<int>();
    QTest::newRow("empty") << "" << std::optional<int>();
    QTest::newRow("word") << "abc" << std::optional<int>();
    QTest::newRow("trailing letters") << "12abc" << std::optional<int>();
    // Only the whole text counts: trailing letters or a decimal comma reject it instead of
    // yielding the leading digits.
    QTest::newRow("decimal comma") << "1,5" << std::optional<int>();
    // Decimal must fit int: 2147483648 is one past the maximum and is rejected.
    QTest::newRow("too large") << "2147483648" << std::optional<int>();
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit int, so writing
    // -2147483648 would negate a wider type.
    QTest::newRow("smallest") << "-2147483648" << std::optional<int>(-2147483647 - 1);
    QTest::newRow("sign alone") << "-" << std::optional<int>();
}

void TstSettingsStore::parsesIntegers() {
    QFETCH(QString, text);
    QFETCH(std::optional<int>, expected);
    // The parser alone must match the table before the same text goes through a store.
    QCOMPARE(SettingsStore::parseInteger(text), expected);

    // Through the store: a value that is not a number gives the default.
    ScopedSettingsFolder folder;
    SettingsStore store;
    QVERIFY(store.open());
    // The text is stored as it is and read back as an integer, so readInteger must follow
    // parseInteger: "0X1F" gives 31, while "12abc" gives the default 4711.
    store.writeString(QStringLiteral("Programm"), QStringLiteral("Wert"), text);
    QCOMPARE(store.readInteger(QStringLiteral("Programm"), QStringLiteral("Wert"), 4711),
             expected.value_or(4711));
}

void TstSettingsStore::readsTruthValues_data() {
    QTest::addColumn<QString>("text"); // null: the value is missing
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    // Any value that parses as an integer decides the result: zero, also as "0x0", is false, and
    // every other number, such as "-3", is true.
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("any other number") << "-3" << false << true;
    QTest::newRow("hex zero") << "0x0" << true << false;
    // Text that is not a number falls back to the default, even "true", which reads as false when
    // the default is false.
    QTest::newRow("word, default true") << "ja" << true << true;
    QTest::newRow("word, default false") << "true" << false << false;
    QTest::newRow("missing, default true") << QString() << true << true;
    QTest::newRow("missing, default false") << QString() << false << false;
}

void TstSettingsStore::readsTruthValues() {
    QFETCH(QString, text);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    ScopedSettingsFolder folder;
    SettingsStore store;
    QVERIFY(store.open());
    // A null text leaves the entry unwritten, so readBool sees no value at all.
    if (!text.isNull())
        store.writeString(QStringLiteral("Programm"), QStringLiteral("Hints"), text);
    QCOMPARE(store.readBool(QStringLiteral("Programm"), QStringLiteral("Hints"), defaultValue),
             expected);
}

void TstSettingsStore::oddValuesReadBackUnchanged_data() {
    QTest::addColumn<QString>("value");
    // Each row carries something that a plain Name=value line could lose or misread, given that
    // hand-written values are trimmed: blanks at either end, separators, comment and section
    // signs, quotes, backslash sequences, line breaks, control characters and text beyond ASCII
    // and beyond the BMP.
    QTest::newRow("empty") << "";
    QTest::newRow("commas") << "Frei1, Frei2,Frei3";
    QTest::newRow("semicolons") << "a;b ; c";
    QTest::newRow("equals signs") << "a=b==c=";
    QTest::newRow("leading blanks") << "   eingerückt";
    QTest::newRow("trailing blanks") << "Ende   ";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("backslashes") << "C:\\Daten\\Backup\\";
    QTest::newRow("escape look-alikes") << "\\n \\x41 \\\" \\\\";
    QTest::newRow("quoted") << "\"Frei\"";
    QTest::newRow("one quote") << "\"";
    QTest::newRow("quotes inside") << "Er sagte \"Halt\" und ging";
    QTest::newRow("comment signs first") << "; kein Kommentar";
    QTest::newRow("hash first") << "# auch keiner";
    QTest::newRow("section look-alike") << "[Pfade]";
    QTest::newRow("line breaks") << "Zeile 1\r\nZeile 2\nZeile 3\r";
    QTest::newRow("tab and control") << QStringLiteral("a\tb") + QChar(1) + QChar(0x7f);
    QTest::newRow("umlauts and euro") << "Müller, Größe ÄÖÜ ß €";
    // Built from UTF-8 bytes so that the QString holds a character outside the BMP as a surrogate
    // pair.
    QTest::newRow("beyond the BMP") << QString::fromUtf8("Auto \xF0\x9F\x9A\x97");
}

void TstSettingsStore::oddValuesReadBackUnchanged() {
    QFETCH(QString, value);
    ScopedSettingsFolder folder;
    {
        SettingsStore store;
        QVERIFY(store.open());
        // A second value written after the odd one shows that the odd one did not spill into the
        // next entry.
        QVERIFY(store.writeString(QStringLiteral("Programm"), QStringLiteral("Own1"), value));
        QVERIFY(store.writeString(QStringLiteral("Programm"), QStringLiteral("Own2"), "danach"));
        QVERIFY(store.close());
    }
    SettingsStore store;
    // Opening with ExistingOnly also proves that the first store left the file in place when it
    // closed.
    QVERIFY(store.open(SettingsStore::ProgramKey, SettingsStore::OpenMode::ExistingOnly));
    // The default "fehlt" would come back if the value were lost; for the "empty" row this also
    // proves that an empty value counts as present.
    QCOMPARE(store.readString(QStringLiteral("Programm"), QStringLiteral("Own1"), "fehlt"), value);
    QCOMPARE(store.readString(QStringLiteral("Programm"), QStringLiteral("Own2")),
             QStringLiteral("danach"));
    // There are still exactly two value lines, so values with line breaks or '=' were each written
    // on a single line.
    QCOMPARE(valueLines(folder.programSettingsFile()).size(), 2);
}

// Written through a new file that replaces the old one: a reader of the old
// file (here a second link to it) never sees a half-written state.
void TstSettingsStore::replacesFileAsAWhole() {
    ScopedSettingsFolder folder;
    const QString path = folder.programSettingsFile();
    const QByteArray before = "[Programm]\nTabelle1=400\n";
    writeAll(path, before);
    const QString oldLink = folder.path() + QStringLiteral("/old-link");
    // The hard link keeps a second name for the original file; if the store rewrote that file in
    // place, the link would show the new contents as well.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldLink).constData()),
             0);

    SettingsStore store;
    QVERIFY(store.open());
    store.writeInteger(QStringLiteral("Programm"), QStringLiteral("Tabelle1"), 123);
    QVERIFY(store.close());

    // The link still holds the old bytes, so the new contents went into a different file that took
    // over the name.
    QCOMPARE(readAll(oldLink), before);
    QVERIFY(readAll(path).contains("Tabelle1=123"));
    // No temporary file is left beside the settings file after close.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    // Only the settings file and the link remain; hidden files are counted too, so a leftover dot
    // file would show here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TstSettingsStore::failedWriteIsReportedAndKeepsFile() {
    ScopedSettingsFolder folder;
    // The settings folder lies below a plain file and cannot be created.
    writeAll(folder.path() + QStringLiteral("/plain"), "x");
    // QV_SETTINGS_DIR moves the settings folder to a path below the plain file, which can never
    // become a directory.
    qputenv("QV_SETTINGS_DIR", QFile::encodeName(folder.path() + QStringLiteral("/plain/sub")));
    SettingsStore store;
    // Opening still succeeds, and the failure only appears when close writes the file.
    QVERIFY(store.open());
    store.writeBool(QStringLiteral("Programm"), QStringLiteral("Hints"), false);
    // close reports the failure and names the folder in errorString, and the plain file keeps its
    // single byte.
    QVERIFY(!store.close());
    QVERIFY2(store.errorString().contains(QStringLiteral("plain/sub")),
             qPrintable(store.errorString()));
    QCOMPARE(readAll(folder.path() + QStringLiteral("/plain")), QByteArray("x"));
}

void TstSettingsStore::storesOpenTogetherKeepEachOthersValues() {
    ScopedSettingsFolder folder;
    // Two stores on the same key, both opened before either of them writes.
    SettingsStore main;
    SettingsStore print;
    QVERIFY(main.open());
    QVERIFY(print.open());
    QVERIFY(print.writeString(QStringLiteral("Druck"), QStringLiteral("Text1"), "Kennzeichen"));
    // print writes and closes first, then main writes a different section on top of the state it
    // read at open.
    QVERIFY(print.close());
    QVERIFY(main.writeBool(QStringLiteral("Programm"), QStringLiteral("Hints"), false));
    QVERIFY(main.close());

    SettingsStore check;
    // Both values are present, so closing main did not drop the value that print wrote after main
    // had opened.
    QVERIFY(check.open());
    QCOMPARE(check.readString(QStringLiteral("Druck"), QStringLiteral("Text1")),
             QStringLiteral("Kennzeichen"));
    QCOMPARE(check.readBool(QStringLiteral("Programm"), QStringLiteral("Hints"), true), false);
}

void TstSettingsStore::existingOnlyDoesNotCreateTheKey() {
    ScopedSettingsFolder folder;
    {
        SettingsStore store;
        // With no file yet, ExistingOnly refuses to open; reads then give their default and writes
        // are refused.
        QVERIFY(!store.open(SettingsStore::ProgramKey, SettingsStore::OpenMode::ExistingOnly));
        QCOMPARE(store.readInteger(QStringLiteral("TipOfTheDay"), QStringLiteral("LastTipNr"), 0),
                 0);
        QVERIFY(!store.writeString(QStringLiteral("TipOfTheDay"), QStringLiteral("Show"), "1"));
    }
    // The refused store left no file behind.
    QVERIFY(!QFileInfo::exists(folder.programSettingsFile()));
    {
        SettingsStore store;
        QVERIFY(store.open()); // creates the key, even with nothing written
    }
    QVERIFY(QFileInfo::exists(folder.programSettingsFile()));
    SettingsStore store;
    // Once the default open has created the file, ExistingOnly succeeds.
    QVERIFY(store.open(SettingsStore::ProgramKey, SettingsStore::OpenMode::ExistingOnly));
}

void TstSettingsStore::refusesNamesThatWouldBreakTheFile() {
    ScopedSettingsFolder folder;
    SettingsStore store;
    QVERIFY(store.open());
    const QString programm = QStringLiteral("Programm");
    // Each refused name would break the line format: '=' would split name from value, a leading
    // blank would be trimmed away, '[' would start a section line, a line break would end the
    // line, and ']' in a section name would close the header early; an empty name is refused as
    // well.
    QVERIFY(!store.writeString(programm, QStringLiteral("a=b"), "1"));
    QVERIFY(!store.writeString(programm, QStringLiteral(""), "1"));
    QVERIFY(!store.writeString(programm, QStringLiteral(" Own1"), "1"));
    QVERIFY(!store.writeString(programm, QStringLiteral("[Own1"), "1"));
    QVERIFY(!store.writeString(programm, QStringLiteral("Own\n1"), "1"));
    QVERIFY(!store.writeString(QStringLiteral("Pro]gramm"), QStringLiteral("Own1"), "1"));
    // Inner blanks and non-ASCII letters are allowed in a name.
    QVERIFY(store.writeString(programm, QStringLiteral("Text 1 ä"), "1"));
    QVERIFY(store.close());
    // The refused writes left nothing in the file, and only the allowed entry was written.
    QCOMPARE(valueLines(folder.programSettingsFile()), QStringList{QStringLiteral("Text 1 ä=1")});
}

void TstSettingsStore::appSettingsDefaultsOnFirstStart() {
    ScopedSettingsFolder folder;
    SettingsStore store;
    QVERIFY(store.open());
    AppSettings settings;
    settings.fensterTop = -1; // read() starts from the defaults
    // The file is empty, so every field comes from its default, and the program folder passed here
    // becomes the default data path.
    settings.read(store, QStringLiteral("/opt/QV-Pendrova"));

    QCOMPARE(settings.fensterTop, 25);
    QCOMPARE(settings.fensterLeft, 25);
    QCOMPARE(settings.fensterWidth, 600);
    QCOMPARE(settings.fensterHeight, 440);
    QCOMPARE(settings.fensterStatus, 0);
    QCOMPARE(settings.tabelle1, 400);
    QCOMPARE(settings.tabelle2, 300);
    QVERIFY(settings.hints && settings.driverCheck && settings.time1 && settings.time2);
    QVERIFY(settings.preview && settings.linien);
    QVERIFY(!settings.druckSetup);
    QVERIFY(!settings.drPortrait); // the table print in landscape
    QCOMPARE(settings.own1, QStringLiteral("Frei1"));
    QCOMPARE(settings.own2, QStringLiteral("Frei2"));
    QCOMPARE(settings.dataPath, QStringLiteral("/opt/QV-Pendrova"));
    // With no stored value, the net path stays empty.
    QCOMPARE(settings.netPath, QString());
    QCOMPARE(settings.linienlaenge, 500);
}

void TstSettingsStore::appSettingsUnreadableValuesGiveDefaults() {
    ScopedSettingsFolder folder;
    // Every entry except FensterWidth is present but unusable, which shows that one bad value does
    // not throw away the others.
    writeAll(folder.programSettingsFile(), "[Programm]\n"
                                           "Tabelle1=abc\n"
                                           "Hints=nein\n"
                                           "FensterWidth=800\n"
                                           "FensterTop=\n");
    SettingsStore store;
    QVERIFY(store.open());
    AppSettings settings;
    settings.read(store, QStringLiteral("/p"));
    // "abc" is not an integer, so Tabelle1 keeps 400.
    QCOMPARE(settings.tabelle1, 400);
    // "nein" is not a number, so the truth value falls back to its default true.
    QCOMPARE(settings.hints, true);
    QCOMPARE(settings.fensterWidth, 800);
    // An empty value counts as unreadable and gives the default, not zero.
    QCOMPARE(settings.fensterTop, 25);
}

void TstSettingsStore::appSettingsWriteInShutDownOrder() {
    ScopedSettingsFolder folder;
    AppSettings settings;
    settings.dataPath = QStringLiteral("/daten");
    {
        SettingsStore store;
        QVERIFY(store.open());
        // The settings are defaults except for dataPath, so the expected lines below are the
        // default values.
        settings.write(store);
        QVERIFY(store.close());
    }
    // The values in the order write() stores them: the Programm entries first and the Pfade
    // entries last.
    const QStringList expected = {
        "Tabelle1=400",     "Tabelle2=300",    "Hints=1",           "Preview=1",
        "Linien=1",         "DruckSetup=0",    "Fahrer=1",          "Time1=1",
        "Time2=1",          "Own1=Frei1",      "Own2=Frei2",        "DRPortrait=0",
        "LinienLaenge=500", "FensterTop=25",   "FensterHeight=440", "FensterLeft=25",
        "FensterWidth=600", "FensterStatus=0", "Datenpfad=/daten",  "Netzpfad=",
    };
    QCOMPARE(valueLines(folder.programSettingsFile()), expected);
    // The two sections are separated by one blank line, with [Pfade] after [Programm].
    QVERIFY(readAll(folder.programSettingsFile())
                .contains("FensterStatus=0\n\n[Pfade]\nDatenpfad=/daten\nNetzpfad=\n"));

    // An existing "Linienlaenge" is the same value: it is replaced, not doubled.
    writeAll(folder.programSettingsFile(), "[Programm]\nLinienlaenge=300\n");
    settings.linienlaenge = 650;
    SettingsStore store;
    QVERIFY(store.open());
    settings.write(store);
    QVERIFY(store.close());
    const QByteArray text = readAll(folder.programSettingsFile());
    // One entry is left, and it holds the new value.
    QCOMPARE(text.toLower().count("linienlaenge="), 1);
    QVERIFY(text.contains("=650\n"));
}

void TstSettingsStore::backupFoldersBelongToTheirDataFolder() {
    ScopedSettingsFolder folder;
    // Each call opens its own store on the shared file and reads as the program would for the
    // given data folder.
    auto readFor = [](const QString& dataFolder) {
        SettingsStore store;
        store.open();
        AppSettings settings;
        settings.read(store, dataFolder);
        return settings;
    };
    // Written before the folders were kept per data folder: taken over.
    writeAll(folder.programSettingsFile(), "[Pfade]\nDatenpfad=/alt\nNetzpfad=//netz\n");
    // The first read for a data folder takes over the stored paths.
    AppSettings first = readFor(QStringLiteral("/fuhrpark/a"));
    QCOMPARE(first.dataPath, QStringLiteral("/alt"));
    QCOMPARE(first.netPath, QStringLiteral("//netz"));
    first.dataPath = QStringLiteral("/sicherung/a");
    {
        SettingsStore store;
        QVERIFY(store.open());
        // Writing stores the backup paths under data folder a.
        first.write(store);
        QVERIFY(store.close());
    }
    // Another fleet does not see them; the first one does, also written with
    // a trailing separator.
    const AppSettings other = readFor(QStringLiteral("/fuhrpark/b"));
    // For folder b the data path falls back to the folder itself, and the net path is empty.
    QCOMPARE(other.dataPath, QStringLiteral("/fuhrpark/b"));
    QCOMPARE(other.netPath, QString());
    // "/fuhrpark/a/" and "/fuhrpark/a" find the same entry.
    QCOMPARE(readFor(QStringLiteral("/fuhrpark/a/")).dataPath, QStringLiteral("/sicherung/a"));
    // The net path taken over earlier was written back for folder a as well.
    QCOMPARE(readFor(QStringLiteral("/fuhrpark/a")).netPath, QStringLiteral("//netz"));
}

void TstSettingsStore::appSettingsRoundTrip() {
    ScopedSettingsFolder folder;
    AppSettings written;
    // Every field is set away from its default, with values that test the store: a ';', a leading
    // blank followed by '=', backslashes, a trailing separator in a path and a negative top.
    written.tabelle1 = 321;
    written.tabelle2 = 123;
    written.hints = false;
    written.driverCheck = false;
    written.druckSetup = true;
    written.time1 = false;
    written.time2 = false;
    written.preview = false;
    written.linien = false;
    written.drPortrait = true;
    written.own1 = QStringLiteral("Kostenstelle; Abt. 3");
    written.own2 = QStringLiteral("  Tankkarte=Nr.");
    written.dataPath = QStringLiteral("/mnt/sicherung/");
    written.netPath = QStringLiteral("\\\\server\\freigabe");
    written.linienlaenge = 720;
    written.fensterTop = -8;
    written.fensterHeight = 900;
    written.fensterLeft = 1930;
    written.fensterWidth = 1280;
    written.fensterStatus = 3;
    written.windowStored = true; // read back from the stored width and height
    // dataFolder must equal the folder passed to read below, or the stored paths would not belong
    // to it.
    written.dataFolder = QStringLiteral("/anderswo");
    {
        SettingsStore store;
        QVERIFY(store.open());
        written.write(store);
        QVERIFY(store.close());
    }
    SettingsStore store;
    QVERIFY(store.open());
    AppSettings read;
    read.read(store, QStringLiteral("/anderswo"));
    // operator== compares the whole AppSettings, so any field lost or changed on the way fails
    // here.
    QVERIFY(read == written);
}

void TstSettingsStore::fensterStatusHexReadsAsMaximised() {
    ScopedSettingsFolder folder;
    // The status is stored in hex form, which parseInteger accepts.
    writeAll(folder.programSettingsFile(), "[Programm]\nFensterStatus=0x2\n");
    SettingsStore store;
    QVERIFY(store.open());
    AppSettings settings;
    settings.read(store, QStringLiteral("/p"));
    // 0x2 reads as 2, which maps to the maximised state.
    QCOMPARE(settings.fensterStatus, 2);
    QCOMPARE(windowStateFromFensterStatus(settings.fensterStatus),
             std::optional<Qt::WindowState>(Qt::WindowMaximized));
}

void TstSettingsStore::fensterStatusMapping() {
    using State = std::optional<Qt::WindowState>;
    // Only 1 to 3 map to a window state; 0 and every number outside that range give none.
    QCOMPARE(windowStateFromFensterStatus(0), State());
    QCOMPARE(windowStateFromFensterStatus(1), State(Qt::WindowNoState));
    QCOMPARE(windowStateFromFensterStatus(2), State(Qt::WindowMaximized));
    QCOMPARE(windowStateFromFensterStatus(3), State(Qt::WindowMinimized));
    QCOMPARE(windowStateFromFensterStatus(4), State());
    QCOMPARE(windowStateFromFensterStatus(-1), State());

    QCOMPARE(fensterStatusFromWindowState(Qt::WindowNoState), 1);
    QCOMPARE(fensterStatusFromWindowState(Qt::WindowMaximized), 2);
    QCOMPARE(fensterStatusFromWindowState(Qt::WindowMinimized), 3);
    // Minimised from the maximised state: it is minimised that comes back.
    QCOMPARE(fensterStatusFromWindowState(Qt::WindowMinimized | Qt::WindowMaximized), 3);
    // Full screen has no number of its own and is stored as 1, the same as the normal state.
    QCOMPARE(fensterStatusFromWindowState(Qt::WindowFullScreen), 1);
}

void TstSettingsStore::programFolderLosesTrailingSeparator_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // Every trailing '/' or '\' is removed, however many there are; a lone "/" is kept, and an
    // empty text stays empty.
    QTest::newRow("slash") << "/opt/QV-Pendrova/"
                           << "/opt/QV-Pendrova";
    QTest::newRow("backslash") << "C:\\QV-Pendrova\\"
                               << "C:\\QV-Pendrova";
    QTest::newRow("none") << "/opt/QV-Pendrova"
                          << "/opt/QV-Pendrova";
    QTest::newRow("doubled") << "/opt/QV-Pendrova//"
                             << "/opt/QV-Pendrova";
    QTest::newRow("root stays") << "/"
                                << "/";
    QTest::newRow("empty") << ""
                           << "";
}

void TstSettingsStore::programFolderLosesTrailingSeparator() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(normalizeProgramFolder(given), expected);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TstSettingsStore)
#include "tst_settingsstore.moc"
