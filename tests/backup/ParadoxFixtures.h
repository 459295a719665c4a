#pragma once

// Old-format table files for the take-over tests, written with pxlib's own
// writer: fields of every kind, texts given as bytes of the table's code page.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace qv::test::paradoxfx {

struct Field {
    const char* name; // bytes of the table's code page
    char type;        // pxfAlpha, pxfDate, ...
    int length;
};

// One record: per field a null QVariant (empty), QByteArray (alpha and memo
// bytes), qint64 (short, long, autoincrement), double (number, currency),
// bool, QDate, QTime or QDateTime.
using Row = QList<QVariant>;

inline void ignoreMessages(pxdoc_t*, int, const char*, void*) {
}

// Writes `dbPath` (and `mbPath`, when not empty, for the memos). False when
// pxlib refuses.
inline bool writeTable(const QString& dbPath, const QList<Field>& fields, int codePage,
                       const QList<Row>& rows, const QString& mbPath = {}) {
    pxdoc_t* doc = PX_new2(ignoreMessages, nullptr, nullptr, nullptr);
    if (!doc)
        return false;
    // pxlib takes over the field list and frees it with the document.
    auto* list = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "t"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const size_t nameLength = std::strlen(fields[i].name) + 1;
        list[i].px_fname = static_cast<char*>(doc->malloc(doc, nameLength, "t"));
        std::memcpy(list[i].px_fname, fields[i].name, nameLength);
        list[i].px_ftype = fields[i].type;
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    bool ok = PX_create_file(doc, list, int(fields.size()), QFile::encodeName(dbPath).constData(),
                             pxfFileTypNonIndexDB) == 0 &&
              PX_set_value(doc, "codepage", float(codePage)) == 0;
    if (ok && !mbPath.isEmpty())
        ok = PX_set_blob_file(doc, QFile::encodeName(mbPath).constData()) == 0;
    for (const Row& row : rows) {
        if (!ok)
            break;
        std::vector<pxval_t> values(fields.size());
        std::vector<pxval_t*> pointers(fields.size());
        std::vector<QByteArray> texts(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            pxval_t& value = values[i];
            std::memset(&value, 0, sizeof(value));
            pointers[i] = &value;
            value.type = fields[i].type;
            const QVariant given = i < row.size() ? row[i] : QVariant();
            if (!given.isValid() || given.isNull()) {
                value.isnull = 1;
                continue;
            }
            switch (given.typeId()) {
            case QMetaType::QByteArray:
                texts[i] = given.toByteArray();
                value.value.str.val = texts[i].data();
                value.value.str.len = int(texts[i].size());
                break;
            case QMetaType::Double:
                value.value.dval = given.toDouble();
                break;
            case QMetaType::Bool:
                value.value.lval = given.toBool() ? 1 : 0;
                break;
            case QMetaType::QDate:
                value.value.lval = long(given.toDate().toJulianDay() - 1721425);
                break;
            case QMetaType::QTime:
                value.value.lval = given.toTime().msecsSinceStartOfDay();
                break;
            case QMetaType::QDateTime: {
                const QDateTime stamp = given.toDateTime();
                value.value.dval = double(stamp.date().toJulianDay() - 1721425) * 86400000.0 +
                                   stamp.time().msecsSinceStartOfDay();
                break;
            }
            default:
                value.value.lval = long(given.toLongLong());
            }
        }
        ok = PX_insert_record(doc, pointers.data()) >= 0;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

// ---- An old installation ----------------------------------------------------

// "Müller Straße" in code page 850 and "Groß Öl" in 1252.
inline const QByteArray kMuellerCp850 = QByteArray("M\x81ller Stra\xE1\x65");
inline const QByteArray kGrossCp1252 = QByteArray("Gro\xDF \xD6l");

// The vehicle table: code page 850, an autoincrement, texts, a logical, a
// date into a text field, a short, a memo, a field the program lacks and
// one of a kind that is not taken over.
inline const QList<Field> kMasterFields = {
    {"Index", pxfAutoInc, 4},         {"Kennzeichen", pxfAlpha, 20}, {"Marke", pxfAlpha, 40},
    {"Personen", pxfLogical, 1},      {"Erstzulassung", pxfDate, 4}, {"Hubraum", pxfShort, 2},
    {"Bemerkungen", pxfMemoBLOb, 20}, {"Farbe", pxfAlpha, 10},       {"Fahrgestell", pxfBytes, 8},
};

inline Row vehicle(qint64 index, const QByteArray& plate, const QByteArray& make,
                   const QVariant& memo) {
    return {index, plate, make, true, QDate(2001, 3, 4), qint64(1998), memo, QByteArray("rot")};
}

// The fuel log: code page 1252, long, number and currency.
inline const QList<Field> kTankenFields = {
    {"Kennzeichen", pxfAlpha, 10}, {"Fahrer", pxfAlpha, 60}, {"Km-Stand", pxfLong, 4},
    {"Km", pxfNumber, 8},          {"Liter", pxfNumber, 8},  {"Literpreis", pxfCurrency, 8},
    {"Betrag", pxfCurrency, 8},
};

// The trip log: dates, times and a timestamp.
inline const QList<Field> kTripFields = {
    {"Fahrzeug", pxfAlpha, 15},   {"Abfahrt Datum", pxfDate, 4},
    {"Abfahrt Zeit", pxfTime, 4}, {"Ankunft Datum", pxfTimestamp, 8},
    {"Ankunft Zeit", pxfTime, 4}, {"Strecke (km)", pxfNumber, 8},
};

// Tax and insurance: formatted memo, logical, long, currency.
inline const QList<Field> kSteuerFields = {
    {"Kennzeichen", pxfAlpha, 20},           {"Steuersatz", pxfCurrency, 8},
    {"STErinnerung", pxfLogical, 1},         {"STBetrag", pxfLong, 4},
    {"SteuerBemerkung", pxfFmtMemoBLOb, 15}, {"Steuerdatum", pxfDate, 4},
};

// The cash book: two counters and a plain number.
inline const QList<Field> kKasseFields = {
    {"Nummer", pxfLong, 4},     {"Zaehler", pxfAutoInc, 4}, {"Datum", pxfDate, 4},
    {"Fahrzeug", pxfAlpha, 15}, {"Betrag", pxfNumber, 8},
};

inline QByteArray longMemo() {
    QByteArray memo = kMuellerCp850 + ' ';
    while (memo.size() < 3000)
        memo += "Bremsen erneuert; ";
    return memo;
}

// A whole old installation in `folder`.
inline bool writeOldFleet(const QString& folder) {
    const QList<Row> vehicles = {
        vehicle(1, "B-QV 1", kMuellerCp850, QByteArray("kurz")),
        vehicle(2, "M-\x99L 2", "Opel", longMemo()), // "M-ÖL 2" in 850
        {qint64(3), QByteArray("HH-LEER 3"), {}, {}, {}, {}, {}, {}},
    };
    return writeTable(folder + "/MASTER.DB", kMasterFields, 850, vehicles, folder + "/MASTER.MB") &&
           writeTable(folder + "/Tanken.db", kTankenFields, 1252,
                      {{QByteArray("B-QV 1"), kGrossCp1252, qint64(120500), 512.5, 41.25, 1.459,
                        60.18}}) &&
           writeTable(folder + "/fahrtenbuch.db", kTripFields, 850,
                      {{QByteArray("B-QV 1"), QDate(2024, 2, 29), QTime(7, 30),
                        QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QTime(18, 5), 433.5}}) &&
           writeTable(folder + "/Steuer.db", kSteuerFields, 1252,
                      {{QByteArray("B-QV 1"), 256.0, false, qint64(256), QByteArray("j\xE4hrlich"),
                        QDate(2025, 1, 15)}},
                      folder + "/Steuer.mb") &&
           writeTable(folder + "/KASSE.DB", kKasseFields, 850,
                      {{qint64(1), qint64(7), QDate(2024, 5, 2), QByteArray("B-QV 1"), 19.99}});
}

} // namespace qv::test::paradoxfx
