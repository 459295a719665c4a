/*
 * Keeps per-user settings as INI text in memory and writes them back on close. open() turns a key
 * into a file path and parses that file into a list of sections of entries, and every read looks
 * names up case-insensitively in that list. Each write is applied to the in-memory content at once
 * and also queued. close() rereads the file from disk, replays the queued writes on top of it and
 * saves the result through QSaveFile. Values that would not survive a bare round trip are written
 * quoted with backslash escapes, and parsing unquotes them again.
 */
#include "components/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <limits>

namespace qv {

namespace {

// Every section and entry lookup goes through this comparison, so "Main" and "MAIN" find the same
// section.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasOuterBlanks(const QString& text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Outer blanks are refused because parse trims the text between the brackets, and a line break
// would split the header line.
bool isValidSectionName(const QString& name) {
    return !name.isEmpty() && !hasOuterBlanks(name) && !hasLineBreak(name) &&
           !name.contains(QLatin1Char(']'));
}

// Parsing splits a line at its first '=', treats a leading '[' as a section header and a leading
// ';' or '#' as a comment, and trims the name, so any of these would change the name on reading.
bool isValidValueName(const QString& name) {
    if (name.isEmpty() || hasOuterBlanks(name) || hasLineBreak(name) ||
        name.contains(QLatin1Char('=')))
        return false;
    const QChar first = name.front();
    return first != QLatin1Char('[') && first != QLatin1Char(';') && first != QLatin1Char('#');
}

// A value is written bare unless reading it back bare would change it: outer
// blanks are trimmed on reading, control characters would break the line, and
// a leading quote would be taken for the quoted form.
bool needsQuoting(const QString& value) {
    // An empty value is written as "name=", and decodeValue reads that back as an empty string.
    if (value.isEmpty())
        return false;
    // For example the value "x" with its quotes, written bare, would be unquoted to x on reading,
    // so it is written as "\"x\"".
    if (hasOuterBlanks(value) || value.front() == QLatin1Char('"'))
        return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Backslash, quote, newline, carriage return and tab get letter escapes; other control characters
// get two hex digits, so U+0001 becomes \x01, which unquoted() reads back with base 16.
QString quoted(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The inverse of quoted(); nullopt when `text` is not a well-formed quoted value.
std::optional<QString> unquoted(const QString& text) {
    if (text.size() < 2 || text.front() != QLatin1Char('"') || text.back() != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"'))
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= end)
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            // Here i is at the 'x', and both hex digits must come before the closing quote at end;
            // "\x1" with its quotes has end 4 and i 2, so it is rejected.
            if (i + 2 >= end)
                return std::nullopt;
            bool ok = false;
            const ushort code = text.mid(i + 1, 2).toUShort(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += QChar(code);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Trimming comes before unquoting, so blanks around a quoted value are dropped while blanks inside
// the quotes are kept.
QString decodeValue(const QString& raw) {
    const QString trimmed = raw.trimmed();
    if (auto value = unquoted(trimmed))
        return *value;
    return trimmed;
}

// Finds the section or entry of `name` in a list of them, const or not.
template <typename List>
auto findNamed(List& list, const QString& name) -> decltype(&list.first()) {
    for (auto& item : list) {
        if (sameName(item.name, name))
            return &item;
    }
    return nullptr;
}

// Gives nullptr when either the section or the entry is missing.
const SettingsStore::Entry* findEntry(const SettingsStore::Content& content, const QString& section,
                                      const QString& name) {
    const auto* found = findNamed(content, section);
    return found ? findNamed(found->entries, name) : nullptr;
}

// Both separators are accepted and empty parts dropped, so "Software\Org\App" gives Software, Org
// and App; a "." or ".." part empties the result, and filePathForKey then returns an empty path.
QStringList keyParts(const QString& key) {
    QString unified = key;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    }
    return parts;
}

} // namespace

SettingsStore::~SettingsStore() {
    if (m_open)
        close();
}

// Only the last two parts count: "Software\Org\App" gives <config>/Org/App.ini and "App" alone
// gives <config>/App.ini; with QV_SETTINGS_DIR set, only the last part is used, giving
// <dir>/App.ini.
QString SettingsStore::filePathForKey(const QString& key) {
    const QStringList parts = keyParts(key);
    if (parts.isEmpty())
        return {};
    const QString fileName = parts.last() + QLatin1String(".ini");
    const QString overrideFolder = qEnvironmentVariable("QV_SETTINGS_DIR");
    if (!overrideFolder.isEmpty())
        return QDir(overrideFolder).filePath(fileName);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (parts.size() >= 2)
        folder = QDir(folder).filePath(parts.at(parts.size() - 2));
    return QDir(folder).filePath(fileName);
}

// Closing first saves the queued writes of a previously opened key before reset() discards them.
bool SettingsStore::open(const QString& key, OpenMode mode) {
    if (m_open)
        close();
    reset();
    m_filePath = filePathForKey(key);
    if (m_filePath.isEmpty()) {
        m_error = QStringLiteral("Ungültiger Schlüssel für die Einstellungen: \"%1\"").arg(key);
        return false;
    }
    if (!QFileInfo::exists(m_filePath)) {
        if (mode == OpenMode::ExistingOnly) {
            m_error = QStringLiteral("Die Einstellungen \"%1\" gibt es nicht.").arg(m_filePath);
            return false;
        }
        // The content stays empty, and close() writes the file even when nothing was written.
        m_createFile = true;
    } else if (!readFile(m_content)) {
        // readFile has set m_error, and the store stays closed.
        return false;
    }
    m_open = true;
    return true;
}

bool SettingsStore::close() {
    if (!m_open)
        return true;
    // The store counts as closed from here on, even when the write below fails.
    m_open = false;
    // Nothing needs saving when there were no writes and the file already existed at open.
    if (m_pending.isEmpty() && !m_createFile)
        return true;

    // Merge into the file as it is now: another store may have written since
    // this one was opened.
    Content merged;
    // When the existing file cannot be read, nothing is written, so queued writes are not merged
    // over content this store could not see.
    if (QFileInfo::exists(m_filePath) && !readFile(merged))
        return false;
    // Replaying in order lets the later of two writes to one name win, while names written by
    // other stores since open are kept.
    for (const Write& write : std::as_const(m_pending))
        apply(merged, write);

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file unchanged.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(format(merged)) < 0 || !file.commit()) {
        m_error =
            QStringLiteral("Die Einstellungen konnten nicht nach \"%1\" geschrieben werden: %2")
                .arg(m_filePath, file.errorString());
        return false;
    }
    // These are cleared only after a successful commit.
    m_pending.clear();
    m_createFile = false;
    return true;
}

// The in-memory content already holds this store's own writes, so they are visible here at once.
bool SettingsStore::hasValue(const QString& section, const QString& name) const {
    return m_open && findEntry(m_content, section, name) != nullptr;
}

QString SettingsStore::readString(const QString& section, const QString& name,
                                  const QString& defaultValue) const {
    if (!m_open)
        return defaultValue;
    const Entry* entry = findEntry(m_content, section, name);
    return entry ? entry->value : defaultValue;
}

int SettingsStore::readInteger(const QString& section, const QString& name,
                               int defaultValue) const {
    // Checked first, so a missing value and a present but unparsable one both give the default.
    if (!hasValue(section, name))
        return defaultValue;
    return parseInteger(readString(section, name)).value_or(defaultValue);
}

// "2" reads as true and "0" as false; words such as "true" are not numbers and give the default.
bool SettingsStore::readBool(const QString& section, const QString& name, bool defaultValue) const {
    if (!hasValue(section, name))
        return defaultValue;
    if (auto number = parseInteger(readString(section, name)))
        return *number != 0;
    return defaultValue;
}

bool SettingsStore::writeString(const QString& section, const QString& name, const QString& value) {
    // Only the names are checked; any value is accepted, and format() quotes it when needed.
    if (!m_open || !isValidSectionName(section) || !isValidValueName(name))
        return false;
    const Write write{section, name, value};
    apply(m_content, write);
    m_pending.append(write);
    return true;
}

bool SettingsStore::writeInteger(const QString& section, const QString& name, int value) {
    return writeString(section, name, QString::number(value));
}

bool SettingsStore::writeBool(const QString& section, const QString& name, bool value) {
    return writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<int> SettingsStore::parseInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        // A sign after "0x" is refused, so only plain hex digits form a bit pattern.
        if (digits.isEmpty() || digits.front() == QLatin1Char('+') ||
            digits.front() == QLatin1Char('-'))
            return std::nullopt;
        const qulonglong number = digits.toULongLong(&ok, 16);
        // A hexadecimal value is a 32-bit pattern: 0xFFFFFFFF reads as -1.
        if (!ok || number > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return static_cast<int>(static_cast<quint32>(number));
    }
    // Only an optional leading sign followed by ASCII digits passes, so "12abc" and "1 2" fail; an
    // empty text or a sign alone then fails in toInt.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    // toInt also fails outside the int range, e.g. "2147483648".
    const int number = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

// A UTF-8 byte order mark is dropped, and a trailing '\r' is cut from each line, so CRLF files
// parse the same.
SettingsStore::Content SettingsStore::parse(const QByteArray& utf8) {
    QByteArray bytes = utf8;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    Content content;
    std::optional<QString> currentSection;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        // "[ Main ]" names section "Main"; a repeated header reuses the earlier section, so its
        // entries merge into it.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            currentSection = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
            if (!findNamed(content, *currentSection))
                content.append(Section{*currentSection, {}});
            continue;
        }
        // The untrimmed line is split at its first '=', so "a=b=c" gives name "a" and value "b=c";
        // lines before the first header are dropped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!currentSection || equals < 0)
            continue; // not a value line: ignored, as a hand edit may leave one
        const QString name = line.first(equals).trimmed().toString();
        if (!name.isEmpty())
            apply(content,
                  Write{*currentSection, name, decodeValue(line.sliced(equals + 1).toString())});
    }
    return content;
}

// Sections are separated by a blank line; comments and ignored lines of a parsed file are not part
// of Content, so a written file no longer has them.
QByteArray SettingsStore::format(const Content& content) {
    QString text;
    for (const Section& section : content) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + section.name + QLatin1String("]\n");
        for (const Entry& entry : section.entries) {
            text += entry.name + QLatin1Char('=');
            text += needsQuoting(entry.value) ? quoted(entry.value) : entry.value;
            text += QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

// A missing section is appended at the end, after all existing ones.
void SettingsStore::apply(Content& content, const Write& write) {
    Section* section = findNamed(content, write.section);
    if (!section) {
        content.append(Section{write.section, {}});
        section = &content.last();
    }
    // An existing entry keeps its place and the spelling of its name.
    if (Entry* entry = findNamed(section->entries, write.name))
        entry->value = write.value;
    else
        section->entries.append(Entry{write.name, write.value});
}

// `content` is replaced only when the file opens.
bool SettingsStore::readFile(Content& content) {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Die Einstellungen \"%1\" konnten nicht gelesen werden: %2")
                      .arg(m_filePath, file.errorString());
        return false;
    }
    content = parse(file.readAll());
    return true;
}

// Every field returns to its default, including the error text.
void SettingsStore::reset() {
    m_open = false;
    m_createFile = false;
    m_filePath.clear();
    m_error.clear();
    m_content.clear();
    m_pending.clear();
}

} // namespace qv
