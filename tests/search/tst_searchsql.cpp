// The search text of the search dialog and the query files of the query
// dialog: what is searched, and what is read and written.
#include "search/QueryFile.h"
#include "search/SearchSql.h"
#include "store/Query.h"

#include "DemoFleetFolder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

using namespace qv;
using qv::test::demoFleetFolder;
using qv::test::platesOf;
using qv::test::TempFolder;

// Checks two things apart: the SELECT text that searchSql builds from a field, a search text and
// the part-of-text flag, and how loadQueryFile, saveQueryFile, linesOfText and textOfLines turn
// query lines into file bytes and editor text and back.
class TstSearchSql : public QObject {
    Q_OBJECT
private slots:
    void searchText_data();
    void searchText();
    void searchFindsTheRegisterRows_data();
    void searchFindsTheRegisterRows();

    void queryFileIsWrittenWithCrLf();
    void queryFileReadsEveryLineEnd_data();
    void queryFileReadsEveryLineEnd();
    void unreadableOrUnwritableFileFails();
    void editorTextAndLines();
};

// Each row pins the exact string searchSql returns for table Master.db. An exact search uses = and
// a part-of-text search wraps the text in % for LIKE. The text sits in double quotes, so a quote
// inside it is doubled: O"Neil becomes "O""Neil".
void TstSearchSql::searchText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partOfText");
    QTest::addColumn<QString>("sql");

    QTest::newRow("exact") << "Kennzeichen"
                           << "HH-QV 101" << false
                           << R"(SELECT * FROM Master.db WHERE Kennzeichen = "HH-QV 101")";
    QTest::newRow("part of text") << "Kennzeichen"
                                  << "12" << true
                                  << R"(SELECT * FROM Master.db WHERE Kennzeichen LIKE "%12%")";
    QTest::newRow("double quote doubled")
        << "Fahrer"
        << R"(O"Neil)" << false << R"(SELECT * FROM Master.db WHERE Fahrer = "O""Neil")";
    QTest::newRow("double quote in a pattern")
        << "Fahrer"
        << R"(")" << true << R"(SELECT * FROM Master.db WHERE Fahrer LIKE "%""%")";
    // An empty text gets no special case: it still yields a WHERE clause, = "" for an exact search
    // and LIKE "%%" for a part-of-text one.
    QTest::newRow("empty text, exact")
        << "Fahrer"
        << "" << false << R"(SELECT * FROM Master.db WHERE Fahrer = "")";
    QTest::newRow("empty text, part of text")
        << "Fahrer"
        << "" << true << R"(SELECT * FROM Master.db WHERE Fahrer LIKE "%%")";
    // A field name with a blank is put in square brackets, while names without one stay bare.
    QTest::newRow("field with a blank")
        << "Art der Reparatur"
        << "Bremsen" << false << R"(SELECT * FROM Master.db WHERE [Art der Reparatur] = "Bremsen")";
}

// The whole string is compared, so any change of spacing, quoting or keyword case in searchSql
// fails these rows.
void TstSearchSql::searchText() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, partOfText);
    QFETCH(QString, sql);
    QCOMPARE(searchSql(QStringLiteral("Master.db"), field, text, partOfText), sql);
}

// Expected plates are listed in ascending order because the test sorts what it finds, and the
// generated SQL has no ORDER BY.
void TstSearchSql::searchFindsTheRegisterRows_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partOfText");
    QTest::addColumn<QStringList>("plates");

    // A part-of-text search matches 12 wherever it occurs in a plate, X-12 included.
    QTest::newRow("12 anywhere in the plate")
        << "Kennzeichen"
        << "12" << true << QStringList{"HH-QV 112", "HH-QV 120", "HH-QV 121", "HH-QV 122",
                                       "HH-QV 123", "HH-QV 124", "HH-QV 125", "X-12"};
    QTest::newRow("whole plate") << "Kennzeichen"
                                 << "HH-QV 112" << false << QStringList{"HH-QV 112"};
    // The same text as an exact search matches no plate, since = compares the whole value.
    QTest::newRow("part of a plate is no whole plate") << "Kennzeichen"
                                                       << "12" << false << QStringList{};
    // Lower-case müller must find the rows with Müller, so the engine's LIKE has to ignore case
    // for umlauts as well.
    QTest::newRow("müller finds Müller")
        << "Fahrer"
        << "müller" << true << QStringList{"HH-QV 101", "HH-QV 119"};
    // The doubled quote from searchSql reaches the engine as one quote and matches the single
    // driver whose name holds it.
    QTest::newRow("a driver with a double quote")
        << "Fahrer"
        << R"(O"Neil, Sean)" << false << QStringList{"X-12"};
    QTest::newRow("a double quote as part of the text") << "Fahrer"
                                                        << R"(")" << true << QStringList{"X-12"};
    QTest::newRow("chassis number") << "Fahrgestell"
                                    << "WDB9100000Z000" << false << QStringList{"HH-QV 101"};
}

void TstSearchSql::searchFindsTheRegisterRows() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, partOfText);
    QFETCH(QStringList, plates);

    Query query;
    query.setFolder(demoFleetFolder());
    query.setSql(searchSql(QStringLiteral("Master.db"), field, text, partOfText));
    query.open();
    QStringList found = platesOf(query);
    found.sort();
    QCOMPARE(found, plates);
    // SELECT * must keep all 23 columns of Master, whatever rows the filter leaves.
    QCOMPARE(query.fieldCount(), 23); // every column of the register
}

// Three lines, the last one empty, give three CR LF pairs, because every line ends with CR LF, the
// last one included. Loading the file gives the same three lines back, so the trailing empty line
// survives the round trip.
void TstSearchSql::queryFileIsWrittenWithCrLf() {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("fahrer.qvq"));
    QVERIFY(saveQueryFile(path, {QStringLiteral("SELECT * FROM Master"),
                                 QStringLiteral("WHERE Fahrer LIKE \"%Müller%\""), QString()}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("SELECT * FROM Master\r\n"
                                        "WHERE Fahrer LIKE \"%M\xC3\xBCller%\"\r\n"
                                        "\r\n"));
    // value_or turns a failed load into a list that cannot match, so the failure shows in the
    // comparison instead of as a dereferenced empty optional.
    QCOMPARE(loadQueryFile(path).value_or(QStringList{QStringLiteral("nothing")}),
             (QStringList{"SELECT * FROM Master", "WHERE Fahrer LIKE \"%Müller%\"", ""}));
}

// Each row pairs raw file bytes with the lines loadQueryFile must return. CR LF, LF and a lone CR
// all end a line, and a line end closes a line without starting an empty one. A last line without
// an end still counts, and an empty line between two others is kept.
void TstSearchSql::queryFileReadsEveryLineEnd_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");

    const QStringList two{"SELECT *", "FROM Master"};
    QTest::newRow("CR LF") << QByteArray("SELECT *\r\nFROM Master\r\n") << two;
    QTest::newRow("LF, no last line end") << QByteArray("SELECT *\nFROM Master") << two;
    QTest::newRow("CR alone") << QByteArray("SELECT *\rFROM Master\r") << two;
    QTest::newRow("empty line kept") << QByteArray("SELECT *\r\n\r\nFROM Master\r\n")
                                     << QStringList{"SELECT *", "", "FROM Master"};
    // An empty file is read successfully as no lines, not as a failure.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // These bytes carry no byte order mark, yet must give the same line as the UTF-8 row below, so
    // the loader has to tell the two encodings apart.
    QTest::newRow("Windows-1252") << QByteArray("WHERE Fahrer = \"\xD6zt\xFCrk\"\r\n")
                                  << QStringList{"WHERE Fahrer = \"Öztürk\""};
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBFWHERE Fahrer = \"\xC3\x96zt\xC3\xBCrk\"\r\n")
        << QStringList{"WHERE Fahrer = \"Öztürk\""};
}

void TstSearchSql::queryFileReadsEveryLineEnd() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    TempFolder folder;
    folder.writeFile(QStringLiteral("a.qvq"), content);
    const auto read = loadQueryFile(folder.filePath(QStringLiteral("a.qvq")));
    QVERIFY(read.has_value());
    QCOMPARE(*read, lines);
}

// Reading fails with an empty optional both for a missing file and for a path that names a folder.
void TstSearchSql::unreadableOrUnwritableFileFails() {
    TempFolder folder;
    QVERIFY(!loadQueryFile(folder.filePath(QStringLiteral("fehlt.qvq"))).has_value());
    QVERIFY(!loadQueryFile(folder.path()).has_value()); // a folder is no file

    const QString missingFolder = folder.filePath(QStringLiteral("fehlt/a.qvq"));
    // Saving into a folder that does not exist returns false and leaves no file behind.
    QVERIFY(!saveQueryFile(missingFolder, {QStringLiteral("SELECT * FROM Master")}));
    QVERIFY(!QFile::exists(missingFolder));

    // A failed save leaves the old file as it was.
    folder.writeFile(QStringLiteral("alt.qvq"), "SELECT 1\r\n");
    // Only the folder loses its write bit, and alt.qvq itself stays writable. The save is still
    // expected to fail, so saving must need to change the folder's entries rather than only
    // rewrite the file in place.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool saved =
        saveQueryFile(folder.filePath(QStringLiteral("alt.qvq")), {QStringLiteral("SELECT 2")});
    // Write access comes back before any check can return early, so the TempFolder can still
    // delete its contents.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Permission bits do not stop root, so the save succeeds there and the rest cannot be checked.
    if (saved)
        QSKIP("the folder stays writable (running as root)");
    QCOMPARE(loadQueryFile(folder.filePath(QStringLiteral("alt.qvq"))),
             std::optional<QStringList>(QStringList{QStringLiteral("SELECT 1")}));
}

// linesOfText splits on LF and drops the empty part after a final line end, and an empty text
// gives no lines. textOfLines joins with LF and adds no trailing one.
void TstSearchSql::editorTextAndLines() {
    QCOMPARE(linesOfText(QStringLiteral("SELECT *\nFROM Master")),
             (QStringList{"SELECT *", "FROM Master"}));
    QCOMPARE(linesOfText(QStringLiteral("SELECT *\n")), QStringList{"SELECT *"});
    QCOMPARE(linesOfText(QString()), QStringList{});
    QCOMPARE(textOfLines({QStringLiteral("SELECT *"), QStringLiteral("FROM Master")}),
             QStringLiteral("SELECT *\nFROM Master"));
}

// No widgets are created here, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TstSearchSql)
#include "tst_searchsql.moc"
