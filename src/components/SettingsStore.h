#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// The per-user settings store: one INI file per settings key, every value a
// string. Section and value names compare without regard to case, so
// "Linienlaenge" and "LinienLaenge" name one value and writing keeps a single
// entry. Values read back exactly as written, whatever characters they hold.
//
// The store is opened, read and written, then closed; closing merges this
// store's writes into the file as it is on disk at that moment (so two stores
// open on the same key do not drop each other's values) and replaces the file
// atomically. Reads see this store's own writes at once.
//
// The file of a key "Software\<Organisation>\<Application>" is
// "<Application>.ini" in the folder "<Organisation>" of the user's
// configuration folder; the environment variable QV_SETTINGS_DIR, when set,
// names the folder that holds the file instead.
class SettingsStore {
public:
    // The program's own key.
    static inline const QString ProgramKey = QStringLiteral("Software\\Quorvik\\QV-Pendrova");

    enum class OpenMode {
        Create,       // a missing key is created (the file is written on close)
        ExistingOnly, // a missing key makes open() fail
    };

    SettingsStore() = default;
    ~SettingsStore(); // closes, ignoring a failed write
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Where the file of `key` lies; empty when the key names no file.
    static QString filePathForKey(const QString& key);

    bool open(const QString& key = ProgramKey, OpenMode mode = OpenMode::Create);
    // Writes pending changes and closes. False when the file could not be
    // written; the file on disk is then unchanged.
    bool close();
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_filePath; }
    QString errorString() const { return m_error; }

    bool hasValue(const QString& section, const QString& name) const;
    QString readString(const QString& section, const QString& name,
                       const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after a leading "0x"; missing or not a number
    // gives the default.
    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    // True when the value is a number other than 0; missing or not a number
    // gives the default.
    bool readBool(const QString& section, const QString& name, bool defaultValue) const;

    // Section and value names must be non-empty, free of line breaks and of
    // leading or trailing blanks; a value name must not contain '=' nor start
    // with '[', ';' or '#', a section name must not contain ']'. A write with
    // such a name (or to a closed store) is refused and returns false.
    bool writeString(const QString& section, const QString& name, const QString& value);
    bool writeInteger(const QString& section, const QString& name, int value);
    bool writeBool(const QString& section, const QString& name, bool value);

    // The file's text as sections of entries, in file order.
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    using Content = QList<Section>;
    static Content parse(const QByteArray& utf8);
    static QByteArray format(const Content& content);
    static std::optional<int> parseInteger(const QString& text);

private:
    struct Write {
        QString section;
        QString name;
        QString value;
    };

    static void apply(Content& content, const Write& write);
    bool readFile(Content& content);
    void reset();

    bool m_open = false;
    bool m_createFile = false;
    QString m_filePath;
    QString m_error;
    Content m_content;
    QList<Write> m_pending;
};

} // namespace qv
