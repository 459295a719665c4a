/*
 * Reads the memo texts of old tables. MemoPointer::fromField splits a record's memo field into its
 * in-record leader and a little-endian pointer, and MemoFile holds the whole memo file in memory
 * after load and resolves pointers against it. read chooses between the leader, a single-memo
 * block and a slot in a shared block. Each branch checks offsets and lengths against the loaded
 * bytes before copying. read needs a prior successful load unless the leader holds the whole memo.
 */
#include "backup/ParadoxMemoFile.h"

#include <QFile>
#include <QtEndian>

namespace qv::paradox {

namespace {

// Memo files beyond this are refused rather than read into memory.
constexpr qint64 kLargestMemoFile = qint64(1) << 31;

// Block kinds: one memo spread over whole blocks, or up to 64 small memos
// sharing one block through a slot table after the block's 12-byte head.
constexpr char kSingleMemoBlock = 2;
constexpr char kSharedBlock = 3;
// A single-memo block keeps its memo length as 32 bits at byte 3 of its head, and the text starts
// at byte 9.
constexpr int kSingleHeadSize = 9;
constexpr int kSlotTableStart = 12;
constexpr int kSlotSize = 5;
constexpr int kSlotCount = 64;
// Each slot entry gives its memo's start and length in 16-byte units; see readSlot.
constexpr int kSlotUnit = 16;

constexpr int kPointerSize = 10;

QString damaged(const QString& what) {
    return QStringLiteral("die Memo-Datei ist beschädigt (%1)").arg(what);
}

} // namespace

std::optional<MemoPointer> MemoPointer::fromField(QByteArrayView field) {
    if (field.size() < kPointerSize)
        return std::nullopt;
    // The pointer is always the field's last 10 bytes; with a 20-byte field the leader is bytes 0
    // to 9 and the pointer bytes 10 to 19.
    const qsizetype leaderSize = field.size() - kPointerSize;
    const auto* tail = reinterpret_cast<const uchar*>(field.data() + leaderSize);
    MemoPointer pointer;
    pointer.leader = field.first(leaderSize).toByteArray();
    pointer.offset = qFromLittleEndian<quint32>(tail);
    pointer.length = qFromLittleEndian<quint32>(tail + 4);
    pointer.modification = qFromLittleEndian<quint16>(tail + 8);
    return pointer;
}

bool MemoFile::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("die Memo-Datei ist nicht lesbar (%1)").arg(file.errorString());
        return false;
    }
    if (file.size() > kLargestMemoFile) {
        *error = QStringLiteral("die Memo-Datei ist zu groß");
        return false;
    }
    m_bytes = file.readAll();
    // A short read is treated as unreadable rather than leaving a truncated file for read to use.
    if (m_bytes.size() != file.size()) {
        *error = QStringLiteral("die Memo-Datei ist nicht lesbar (%1)").arg(file.errorString());
        return false;
    }
    // The last block may end early: its memo ends the file.
    if (m_bytes.size() < BlockSize) {
        *error = damaged(QStringLiteral("sie ist kürzer als ihr Kopf"));
        return false;
    }
    m_loaded = true;
    return true;
}

std::optional<QByteArray> MemoFile::read(const MemoPointer& pointer, QString* error) const {
    if (pointer.length == 0)
        return QByteArray();
    // Offset 0 means the memo lies wholly in the leader; a length beyond the leader has nowhere to
    // come from.
    if (pointer.offset == 0) {
        if (pointer.length <= quint32(pointer.leader.size()))
            return pointer.leader.first(pointer.length);
        *error = QStringLiteral("ein Memo verweist auf keine Stelle der Memo-Datei");
        return std::nullopt;
    }
    if (!m_loaded) {
        *error = QStringLiteral("die Memo-Datei (.MB) fehlt");
        return std::nullopt;
    }
    // The block position is the offset with its low byte cleared, and the slot is its low byte:
    // offset 0x2003 gives block 8192, slot 3. Slot 0xFF marks a block that holds one memo.
    const qint64 block = qint64(pointer.offset & ~quint32(0xFF));
    const int slot = int(pointer.offset & 0xFF);
    // Block 0 is the file's head; a memo lies in a later, whole block.
    if (block < BlockSize || block % BlockSize != 0 || block + kSlotTableStart > m_bytes.size()) {
        *error = damaged(QStringLiteral("Verweis auf Position %1").arg(block));
        return std::nullopt;
    }
    return slot == 0xFF ? readSingle(block, pointer.length, error)
                        : readSlot(block, slot, pointer.length, error);
}

std::optional<QByteArray> MemoFile::readSingle(qint64 block, quint32 length, QString* error) const {
    const auto* head = reinterpret_cast<const uchar*>(m_bytes.constData() + block);
    if (char(head[0]) != kSingleMemoBlock) {
        *error = damaged(QStringLiteral("unerwartete Blockart %1").arg(head[0]));
        return std::nullopt;
    }
    const quint32 stored = qFromLittleEndian<quint32>(head + 3);
    const qint64 end = block + kSingleHeadSize + qint64(length);
    // Both the block's own length and the end of the text must agree with the pointer, so a
    // mismatch reads as damage rather than as a shorter memo.
    if (stored != length || end > m_bytes.size()) {
        *error = damaged(QStringLiteral("Memo-Länge %1 statt %2").arg(stored).arg(length));
        return std::nullopt;
    }
    return m_bytes.mid(block + kSingleHeadSize, length);
}

std::optional<QByteArray> MemoFile::readSlot(qint64 block, int slot, quint32 length,
                                             QString* error) const {
    const auto* head = reinterpret_cast<const uchar*>(m_bytes.constData() + block);
    if (char(head[0]) != kSharedBlock || slot >= kSlotCount) {
        *error = damaged(QStringLiteral("unerwartete Blockart %1").arg(head[0]));
        return std::nullopt;
    }
    if (block + kSlotTableStart + kSlotCount * kSlotSize > m_bytes.size()) {
        *error = damaged(QStringLiteral("Block bei Position %1 unvollständig").arg(block));
        return std::nullopt;
    }
    const uchar* entry = head + kSlotTableStart + slot * kSlotSize;
    // Worked example: entry bytes 21 (start), 3 (units) and 5 (last byte) give start 336 and
    // length 2 × 16 + 5 = 37; zero units gives -1, which never matches a length.
    const qint64 start = qint64(entry[0]) * kSlotUnit;
    const qint64 units = entry[1];
    const qint64 stored = units == 0 ? -1 : (units - 1) * kSlotUnit + entry[4];
    const qint64 tableEnd = kSlotTableStart + kSlotCount * kSlotSize;
    // The memo must begin after the 332-byte slot table and end within both the 4096-byte block
    // and the file.
    if (stored != qint64(length) || start < tableEnd || start + length > BlockSize ||
        block + start + length > m_bytes.size()) {
        *error = damaged(QStringLiteral("Memo-Länge %1 statt %2").arg(stored).arg(length));
        return std::nullopt;
    }
    return m_bytes.mid(block + start, length);
}

} // namespace qv::paradox
