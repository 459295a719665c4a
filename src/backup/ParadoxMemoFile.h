#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qv::paradox {

// Where a memo field of a record says its text lies: the bytes kept in the
// record itself (the leader) and the pointer into the memo file.
struct MemoPointer {
    QByteArray leader;
    quint32 offset = 0; // block position in the memo file, low byte: slot in the block
    quint32 length = 0; // bytes of the whole memo
    quint16 modification = 0;

    // A memo field as stored in the record: the leader, then the pointer
    // (4 + 4 + 2 bytes, little endian). None when the field is too short.
    static std::optional<MemoPointer> fromField(QByteArrayView field);
};

// The memo file (".MB") beside a table, read whole and checked on every
// access, so that damaged or hostile bytes give an error, never a read
// outside the file.
class MemoFile {
public:
    static constexpr qint64 BlockSize = 4096;

    // False with a German reason when the file cannot be read or is no memo file.
    bool load(const QString& path, QString* error);
    bool isLoaded() const { return m_loaded; }

    // The memo's bytes: from the leader when it holds them all, else from
    // the file. None (German reason in *error) when the pointer does not lead
    // to a memo of the stated length.
    std::optional<QByteArray> read(const MemoPointer& pointer, QString* error) const;

private:
    std::optional<QByteArray> readSingle(qint64 block, quint32 length, QString* error) const;
    std::optional<QByteArray> readSlot(qint64 block, int slot, quint32 length,
                                       QString* error) const;

    QByteArray m_bytes;
    bool m_loaded = false;
};

} // namespace qv::paradox
