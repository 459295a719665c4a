#pragma once

#include "backup/ParadoxMemoFile.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qv::paradox {

// The field types of old table files, numbered as the files number them.
enum class SourceType {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct SourceField {
    QString name;
    int type = 0; // a SourceType, or what the file says when it is none
    int length = 0;
    bool supported = false; // the reader turns its values into values of ours
};

QString sourceTypeName(int type);

// One table file of the old installation, read through pxlib, with its memo
// file beside it. Values come out as Unicode text (the table's code page
// converted), whole numbers (qint64), doubles, bool, QDate, QTime or
// QDateTime; an empty field is a null QVariant. Every byte is checked before
// it is used: a damaged file gives a German reason, never a crash.
class SourceTable {
public:
    SourceTable();
    ~SourceTable();
    SourceTable(const SourceTable&) = delete;
    SourceTable& operator=(const SourceTable&) = delete;

    // Opens the table file; `memoPath` may be empty when there is none.
    bool open(const QString& path, const QString& memoPath, QString* error);

    const QList<SourceField>& fields() const { return m_fields; }
    int codePage() const { return m_codePage; }
    int rowCount() const { return m_rowCount; }

    // The values of record `row` (0-based), one per field; unsupported
    // fields read as null.
    bool readRow(int row, QVariantList* values, QString* error);

private:
    struct Doc;
    bool checkLayout(qint64 fileSize, QString* error);
    bool readFields(QString* error);
    QVariant valueOf(const SourceField& field, char* data, QString* error);
    std::optional<QString> text(QByteArrayView bytes, QString* error) const;

    std::unique_ptr<Doc> m_doc;
    QList<SourceField> m_fields;
    MemoFile m_memo;
    QByteArray m_record;
    int m_codePage = 0;
    int m_rowCount = 0;
};

} // namespace qv::paradox
