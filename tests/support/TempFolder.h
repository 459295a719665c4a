#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <source_location>

namespace qv::test {

// A temporary folder for a test, removed with the object: the program folder
// of a test, or any scratch folder.
class TempFolder {
public:
    explicit TempFolder(std::source_location where = std::source_location::current());

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Creates the empty tables of the program in the folder.
    TempFolder& withTables(std::source_location where = std::source_location::current());
    // Writes `content` into the file `name` (folders below are created).
    bool writeFile(const QString& name, const QByteArray& content,
                   std::source_location where = std::source_location::current()) const;

private:
    QTemporaryDir m_dir;
};

} // namespace qv::test
