/*
 * Checks the German text ordering, the German LIKE and the German upper and lower, both as direct
 * calls and as functions registered on an SQLite connection. Data slots supply rows that the
 * matching test slots fetch, and compare() checks each pair in both directions and again through
 * the UTF-8 byte entry point, so the QString and byte forms must agree. A random-text test checks
 * that the ordering is a total order over the letters that differ only by accent or case. The Db
 * helper opens a fresh in-memory connection for each use, registers the functions on it, and reads
 * back the first result column as strings, turning NULL and errors into marker texts so one
 * QCOMPARE covers them.
 */
#include "store/GermanText.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <sqlite3.h>

using namespace qv;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend only on the sign and not on
// whatever magnitude germanCompare returns.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Calls the byte form with explicit byte lengths, the same shape of arguments an SQLite collation
// callback receives, so the tests cover that entry point as well as the QString one.
int compareUtf8(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return germanCompare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

// An in-memory SQLite connection with the German functions registered.
class Db {
public:
    // Neither call's result is checked; registration must come before any statement here that uses
    // COLLATE GERMAN, LIKE, upper or lower, or SQLite's built-in behaviour would be tested
    // instead.
    Db() {
        sqlite3_open(":memory:", &m_db);
        registerGermanTextFunctions(m_db);
    }
    ~Db() { sqlite3_close(m_db); }

    // The SQLite message is copied into a QString before it is freed. QFAIL returns from exec, not
    // from the calling test, so the caller keeps running after marking the test failed.
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            QFAIL(qPrintable(message));
        }
    }

    // First column of every row; NULL reads as "<NULL>". An error reads as
    // "<ERROR: message>".
    QStringList column(const QString& sql, const QStringList& parameters = {}) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // A prepare error yields a single marker row, so callers can compare or search it like
        // ordinary data.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("<ERROR: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)))};
        for (int i = 0; i < parameters.size(); ++i) {
            const QByteArray p = parameters[i].toUtf8();
            // Parameters bind by 1-based index in list order; SQLITE_TRANSIENT makes SQLite copy
            // the bytes, which is needed because p is destroyed at the end of each iteration.
            sqlite3_bind_text(stmt, i + 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        }
        QStringList out;
        int rc;
        // Only column 0 is read; sqlite3_column_text converts numbers to text, so a stored 2.5
        // reads back as "2.5".
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // NULL is tested by type because sqlite3_column_text gives a null pointer for NULL,
            // which would otherwise read as an empty string and be indistinguishable from ''.
            if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
                out << QStringLiteral("<NULL>");
            else
                out << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        // A step error replaces any rows already read, so a partial result can never pass as a
        // match.
        if (rc != SQLITE_DONE)
            out = QStringList{
                QStringLiteral("<ERROR: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)))};
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// Kept as two code points so the text stays decomposed; the rows use it to check that a combining
// mark is ordered with the letter before it.
const QString kDecomposedUe = QStringLiteral("u\u0308"); // u + combining diaeresis

} // namespace

// Each private slot is a QtTest test function; a slot with the _data suffix fills the row table
// that its namesake reads with QFETCH.
class TestGermanText : public QObject {
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void sortsByLevels();
    void isTotalOrderOnMixedTexts();
    void collationInSqlite();
    void like_data();
    void like();
    void likeInSqliteHandlesNullAndEscapeErrors();
    void lowerAndUpper_data();
    void lowerAndUpper();
};

// Each row gives a, b and the expected sign of germanCompare(a, b). Together the rows pin down a
// levelled order: base letters decide first (Ä ranks as A, so "Ärger" precedes "Zander"), then
// accents ("Arger" before "Ärger"), then case with lower case first, while ß falls between ss and
// st and æ between a written-out ae and af.
void TestGermanText::compare_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("umlaut sorts as its base letter") << "Ärger"
                                                     << "Zander" << -1;
    QTest::newRow("Öztürk among the O's, after Obst") << "Obst"
                                                      << "Öztürk" << -1;
    QTest::newRow("Öztürk among the O's, after Ozean") << "Öztürk"
                                                       << "Ozean" << 1;
    // ü compares as u at the base level, so the fourth letters decide: l against e, and l is
    // larger, giving 1.
    QTest::newRow("Müller after Mueller (u-e vs u-l)") << "Müller"
                                                       << "Mueller" << 1;
    QTest::newRow("lower case first") << "abc"
                                      << "Abc" << -1;
    QTest::newRow("plain letter before umlaut") << "Ärger"
                                                << "Arger" << 1;
    QTest::newRow("accent decides before case") << "Abc"
                                                << "äbc" << -1;
    QTest::newRow("ß after ss") << "Masse"
                                << "Maße" << -1;
    QTest::newRow("ß before st") << "Maße"
                                 << "Mast" << -1;
    QTest::newRow("digits before letters") << "9"
                                           << "a" << -1;
    QTest::newRow("digits before capitals") << "1"
                                            << "A" << -1;
    // Plates compare character by character with no numeric reading: "1" sorts before "2", so
    // "B-XY 12" comes before "B-XY 2".
    QTest::newRow("plates character by character") << "B-XY 12"
                                                   << "B-XY 2" << -1;
    QTest::newRow("prefix first") << "B-XY"
                                  << "B-XY 1" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    QTest::newRow("equal") << "Kennzeichen"
                           << "Kennzeichen" << 0;
    QTest::newRow("equal umlauts") << "Übung"
                                   << "Übung" << 0;
    QTest::newRow("é files under e") << "été"
                                     << "f" << -1;
    QTest::newRow("æ files as ae") << "Cæsar"
                                   << "Cafe" << -1;
    QTest::newRow("æ after a written-out ae") << "Cæsar"
                                              << "Caesar" << 1;
    QTest::newRow("combining mark belongs to the letter before")
        << QString(QStringLiteral("M") + kDecomposedUe + QStringLiteral("ller")) << "Mulm" << -1;
    // The decomposed ü has the same base letter as u, so only the accent level decides, and the
    // accented text comes after.
    QTest::newRow("decomposed umlaut after the plain letter") << QString(kDecomposedUe) << "u" << 1;
    QTest::newRow("Zander after Ärger in ASCII-first strings") << "Zander"
                                                               << "Ärger" << 1;
    // Case only decides when base letters and accents tie, and then at the first position where
    // case differs: lower a against upper A decides -1, whatever follows.
    QTest::newRow("first case difference decides") << "aB"
                                                   << "Ab" << -1;
}

// The second check demands antisymmetry for each row, and the third that the UTF-8 byte form gives
// the same sign as the QString form.
void TestGermanText::compare() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(germanCompare(a, b)), expected);
    QCOMPARE(sign(germanCompare(b, a)), -expected);
    QCOMPARE(sign(compareUtf8(a, b)), expected);
}

// "abc", "Abc", "äbc" and "Äbc" share the base "abc" and are ordered among themselves by accent,
// then case; "abd" follows all four because the base level decides before the accent on "äbc" is
// considered.
void TestGermanText::sortsByLevels() {
    QStringList words = {"Zander", "Äbc", "abd", "äbc", "Abc", "abc", "Ärger", "Arger", "arg"};
    std::sort(words.begin(), words.end(),
              [](const QString& x, const QString& y) { return germanCompare(x, y) < 0; });
    const QStringList expected = {"abc", "Abc",   "äbc",   "Äbc",   "abd",
                                  "arg", "Arger", "Ärger", "Zander"};
    QCOMPARE(words, expected);
}

// A collation must be a total order: antisymmetric, transitive, and 0 only for
// equal texts. Random texts over the letters that stress the levels.
void TestGermanText::isTotalOrderOnMixedTexts() {
    const QStringList alphabet = {"a", "A", "ä", "Ä", "s",      "ß", "o", "Ö",
                                  "z", "1", " ", "-", "\u0308", "é", "E", "æ"};
    // A fixed seed makes the generated texts the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(4711);
    QStringList texts;
    for (int i = 0; i < 400; ++i) {
        QString s;
        // Lengths run from 0 to 4, so empty texts and exact duplicates occur and exercise the rule
        // that 0 is returned only for identical texts.
        const int length = int(random.bounded(5));
        for (int k = 0; k < length; ++k)
            s += alphabet[int(random.bounded(int(alphabet.size())))];
        texts << s;
    }
    // std::sort requires a strict weak ordering; the loops below check afterwards that the byte
    // form really is one over these texts.
    std::sort(texts.begin(), texts.end(),
              [](const QString& x, const QString& y) { return compareUtf8(x, y) < 0; });
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i; j < texts.size(); ++j) {
            const int forward = sign(compareUtf8(texts[i], texts[j]));
            const int backward = sign(compareUtf8(texts[j], texts[i]));
            if (forward > 0)
                QFAIL(qPrintable(
                    QStringLiteral("not sorted: '%1' after '%2'").arg(texts[i], texts[j])));
            QCOMPARE(backward, -forward);
            QCOMPARE(forward == 0, texts[i] == texts[j]);
        }
    }
}

// The expected order follows the same levels as compare_data: "Ärger" first, ss before ß,
// lower-case "obst" before "Obst", and "Öztürk" among the O's after "Ozean".
void TestGermanText::collationInSqlite() {
    Db db;
    db.exec("CREATE TABLE t(name TEXT, n)");
    db.exec("INSERT INTO t VALUES ('Zander', 1), ('Öztürk', 2), ('Ärger', 3), ('Ozean', 4), "
            "('obst', 5), ('Obst', 6), ('Maße', 7), ('Masse', 8)");
    QCOMPARE(db.column("SELECT name FROM t ORDER BY name COLLATE GERMAN"),
             QStringList({"Ärger", "Masse", "Maße", "obst", "Obst", "Ozean", "Öztürk", "Zander"}));
    // Numbers are unaffected by the collation.
    db.exec("CREATE TABLE nums(v)");
    // Integers and a real in one untyped column; SQLite orders numeric values numerically and
    // applies a collation only between texts, so 2.5, 9, 10, 100 come back in numeric order, where
    // a text order would have put "10" first.
    db.exec("INSERT INTO nums VALUES (10), (9), (100), (2.5)");
    QCOMPARE(db.column("SELECT v FROM nums ORDER BY v COLLATE GERMAN"),
             QStringList({"2.5", "9", "10", "100"}));
}

// An empty escape column means no ESCAPE clause. The rows show that case is folded for umlauts and
// other non-ASCII letters too, but accents are not folded, and that "_" consumes one character:
// "ä" is two bytes in UTF-8, so "h__nsel" would match "Hänsel" if the matcher counted bytes.
void TestGermanText::like_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("expected");

    QTest::newRow("umlaut, any case") << "müller"
                                      << "%Müller%"
                                      << "" << true;
    QTest::newRow("upper-case umlaut text") << "MÜLLER-Lüdenscheidt"
                                            << "%müller%"
                                            << "" << true;
    QTest::newRow("umlaut only in text, ASCII pattern") << "Hänsel"
                                                        << "h_nsel"
                                                        << "" << true;
    QTest::newRow("underscore is one character, not one byte") << "Hänsel"
                                                               << "h__nsel"
                                                               << "" << false;
    QTest::newRow("part of a plate") << "B-XY 1234"
                                     << "%12%"
                                     << "" << true;
    QTest::newRow("not in the plate") << "B-XY 3456"
                                      << "%12%"
                                      << "" << false;
    QTest::newRow("prefix any case") << "b-xy 1"
                                     << "B%"
                                     << "" << true;
    QTest::newRow("exact any case") << "abc"
                                    << "ABC"
                                    << "" << true;
    QTest::newRow("exact mismatch") << "abcd"
                                    << "abc"
                                    << "" << false;
    QTest::newRow("empty with empty") << ""
                                      << ""
                                      << "" << true;
    QTest::newRow("two percent signs match empty") << ""
                                                   << "%%"
                                                   << "" << true;
    QTest::newRow("underscore needs a character") << ""
                                                  << "_"
                                                  << "" << false;
    // Each "%" has to be retried at later positions: "%a%b%c" succeeds on "aXbYc", while a
    // trailing "Z" makes the whole match fail because the pattern's last literal must end the
    // text.
    QTest::newRow("backtracking") << "aXbYc"
                                  << "%a%b%c"
                                  << "" << true;
    QTest::newRow("backtracking, tail must end") << "aXbYcZ"
                                                 << "%a%b%c"
                                                 << "" << false;
    // The leading "%" must skip exactly one "a" of "aaab"; anchoring the literal "aab" at the
    // first "a" and giving up would report no match.
    QTest::newRow("repeated prefix") << "aaab"
                                     << "%aab"
                                     << "" << true;
    QTest::newRow("escaped percent") << "a%b"
                                     << "a\\%b"
                                     << "\\" << true;
    QTest::newRow("escaped percent is literal") << "axb"
                                                << "a\\%b"
                                                << "\\" << false;
    QTest::newRow("escaped underscore") << "a_b"
                                        << "a!_b"
                                        << "!" << true;
    // A pattern that ends in the escape character has nothing to escape, and the row expects no
    // match rather than an error.
    QTest::newRow("escape at the end matches nothing") << "a"
                                                       << "a!"
                                                       << "!" << false;
    QTest::newRow("quote and backslash literal") << "O\"Neil\\x"
                                                 << "%\"neil\\%"
                                                 << "" << true;
    // The text holds the capital sharp s, which must fold to the pattern's ß.
    QTest::newRow("non-ASCII pattern, non-ASCII case") << "STRAẞE"
                                                       << "%straße%"
                                                       << "" << true;
    QTest::newRow("accents are not folded") << "Muller"
                                            << "Müller"
                                            << "" << false;
}

// The same row is checked by direct call and by SQLite's LIKE. Note the argument order: germanLike
// takes the pattern first, while SQL writes text LIKE pattern; a null QChar means no escape
// character. The SQL result comes back as integer 1 or 0, read as text.
void TestGermanText::like() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(bool, expected);
    QCOMPARE(germanLike(pattern, text, escape.isEmpty() ? QChar() : escape[0]), expected);

    Db db;
    // Both operands and the escape are bound as parameters, so the row's quotes, backslashes and
    // percent signs reach LIKE unchanged.
    const QString sql = escape.isEmpty() ? QStringLiteral("SELECT ? LIKE ?")
                                         : QStringLiteral("SELECT ? LIKE ? ESCAPE ?");
    QStringList parameters = {text, pattern};
    if (!escape.isEmpty())
        parameters << escape;
    QCOMPARE(db.column(sql, parameters), QStringList{expected ? "1" : "0"});
}

// A NULL in any operand, the ESCAPE included, yields NULL rather than 0; an escape of two
// characters is an error whose message must carry SQLite's wording.
void TestGermanText::likeInSqliteHandlesNullAndEscapeErrors() {
    Db db;
    QCOMPARE(db.column("SELECT NULL LIKE 'a'"), QStringList{"<NULL>"});
    QCOMPARE(db.column("SELECT 'a' LIKE NULL"), QStringList{"<NULL>"});
    QCOMPARE(db.column("SELECT 'a' LIKE 'a' ESCAPE NULL"), QStringList{"<NULL>"});
    const QStringList twoChars = db.column("SELECT 'a' LIKE 'a' ESCAPE 'xy'");
    QVERIFY2(twoChars.first().contains("ESCAPE expression must be a single character"),
             qPrintable(twoChars.first()));
    // A number is matched by its text.
    QCOMPARE(db.column("SELECT 1234 LIKE '%23%'"), QStringList{"1"});
    db.exec("CREATE TABLE p(k TEXT)");
    // The NULL row and "Muller" drop out: NULL LIKE yields NULL, which WHERE treats as false, and
    // "Muller" lacks the umlaut. "Müller" precedes "MÜLLER" because lower case sorts first.
    db.exec("INSERT INTO p VALUES ('Müller'), ('MÜLLER'), ('Muller'), (NULL)");
    QCOMPARE(db.column("SELECT k FROM p WHERE k LIKE '%müll%' ORDER BY k COLLATE GERMAN"),
             QStringList({"Müller", "MÜLLER"}));
}

// upper maps ß to "SS", so "äß" becomes "ÄSS" and the text grows; NULL stays NULL and reads as the
// marker.
void TestGermanText::lowerAndUpper_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper umlauts") << "SELECT upper('müller öl äß')"
                                   << "MÜLLER ÖL ÄSS";
    QTest::newRow("lower umlauts") << "SELECT lower('ÄRGER ÖZTÜRK')"
                                   << "ärger öztürk";
    QTest::newRow("upper ASCII") << "SELECT upper('b-xy 12')"
                                 << "B-XY 12";
    QTest::newRow("lower ASCII") << "SELECT lower('B-XY 12')"
                                 << "b-xy 12";
    QTest::newRow("NULL stays NULL") << "SELECT upper(NULL)"
                                     << "<NULL>";
    QTest::newRow("empty") << "SELECT lower('')"
                           << "";
}

// Each row opens its own connection, so the registered upper and lower are the ones exercised.
void TestGermanText::lowerAndUpper() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    Db db;
    QCOMPARE(db.column(sql), QStringList{expected});
}

// Builds a main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestGermanText)
#include "tst_germantext.moc"
