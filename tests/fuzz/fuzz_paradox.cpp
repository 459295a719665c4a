// Fuzz harness for the reader of old table files: the input is one table
// file and its memo file, both read the way the take-over reads them.
//
// Input layout: a 4-byte little-endian length N, N bytes of the table file,
// the rest the memo file (none when empty). Inputs shorter than 4 bytes are
// taken whole as the table file. Seeds in corpus/paradox/ were written with
// pxlib's writer (vehicles in code page 850 with memos, fuel log in 1252,
// times and timestamps, formatted memo, counters, memos of every block kind).
// Built with clang -fsanitize=fuzzer against the core library (which brings
// Qt Core and pxlib along).
#include "backup/ParadoxTable.h"
#include "backup/ParadoxValue.h"
#include "store/FieldDef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

// Enough records to reach every block of a small file, few enough to stay fast.
constexpr int kMaxRows = 2000;

bool writeFile(const QString& path, const char* data, qsizetype size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data, size) == size;
}

const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    qsizetype tableSize = qsizetype(size);
    const char* table = bytes;
    const char* memo = nullptr;
    qsizetype memoSize = 0;
    if (size >= 4) {
        const quint32 stated = qFromLittleEndian<quint32>(data);
        tableSize = std::min<qsizetype>(stated, qsizetype(size) - 4);
        table = bytes + 4;
        memo = table + tableSize;
        memoSize = qsizetype(size) - 4 - tableSize;
    }
    const QString tablePath = scratch().filePath(QStringLiteral("fuzz.db"));
    const QString memoPath = scratch().filePath(QStringLiteral("fuzz.mb"));
    QFile::remove(memoPath);
    if (!writeFile(tablePath, table, tableSize))
        return 0;
    if (memoSize > 0 && !writeFile(memoPath, memo, memoSize))
        return 0;

    qv::paradox::SourceTable reader;
    QString error;
    if (!reader.open(tablePath, memoSize > 0 ? memoPath : QString(), &error))
        return 0;
    // Every value also goes through the conversion into a field of each
    // type, as the take-over does.
    static const qv::FieldList targets = {
        {QStringLiteral("Text"), qv::FieldType::Text, 15},
        {QStringLiteral("Integer"), qv::FieldType::Integer},
        {QStringLiteral("Short"), qv::FieldType::Short},
        {QStringLiteral("AutoInc"), qv::FieldType::AutoInc},
        {QStringLiteral("Number"), qv::FieldType::Number},
        {QStringLiteral("Money"), qv::FieldType::Money},
        {QStringLiteral("Date"), qv::FieldType::Date},
        {QStringLiteral("Logical"), qv::FieldType::Logical},
        {QStringLiteral("Memo"), qv::FieldType::Memo},
    };
    QVariantList values;
    for (int row = 0; row < std::min(reader.rowCount(), kMaxRows); ++row) {
        if (!reader.readRow(row, &values, &error))
            break;
        for (const QVariant& value : std::as_const(values)) {
            for (const qv::FieldDef& field : targets) {
                QVariant stored;
                QString reason;
                qv::paradox::toFieldValue(field, value, &stored, &reason);
            }
        }
    }
    return 0;
}
