// Import of refuellings from CSV statements: the guessed layout, the checks a
// typed row gets, and all-or-nothing writing.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "evaluations/FuelStatement.h"
#include "evaluations/RefuellingImport.h"
#include "store/EngineError.h"
#include "store/Table.h"

#include <QStringEncoder>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Two vehicles; "HH-QV 101" was last refuelled at 50,000 km.
struct SmallFleet : TempFolder {
    // The Master rows make up the fleet, so a statement row with any other plate is rejected;
    // `withTables` must run first so both tables exist before rows are added.
    SmallFleet() {
        withTables();
        for (const char* plate : {"HH-QV 101", "B-AB 7"})
            addRow(path(), QStringLiteral("Master.db"),
                   {{QStringLiteral("Kennzeichen"), QString::fromUtf8(plate)}});
        // This stored reading is the baseline for imported odometers: 50,600 km on import gives a
        // distance of 600 km.
        addRow(path(), QStringLiteral("Tanken.db"),
               {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 101")},
                {QStringLiteral("Km-Stand"), 50000},
                {QStringLiteral("Liter"), 40.0}});
    }
    // Counts every Tanken row, the constructor's one included, so a fleet that nothing was written
    // to reports 1.
    int refuellings() const {
        return openQuery(path(), QStringLiteral("SELECT * FROM Tanken"))->recordCount();
    }
};

// The guessed layout is copied out only when the caller passes a place for it.
refuellingimport::Plan checkText(const SmallFleet& fleet, const QString& text,
                                 statement::Layout* layout = nullptr) {
    statement::Layout guessed;
    const statement::Sheet sheet = statement::read(text, &guessed);
    if (layout)
        *layout = guessed;
    // The check gets the same layout the reading produced, so separator, decimal mark and date
    // format are taken as guessed.
    return refuellingimport::check(sheet, guessed, fleet.path());
}

} // namespace

class RefuellingImportTest : public QObject {
    Q_OBJECT
private slots:
    void layoutIsGuessed_data();
    void layoutIsGuessed();
    void rowsAreCheckedLikeTypedRows();
    void kilometresComeFromTheOdometerInDateOrder();
    void windows1252IsRead();
    void quotedFieldsKeepSeparatorsAndLineBreaks();
    void aFailureWhileWritingWritesNothing();
};

void RefuellingImportTest::layoutIsGuessed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<double>("litres");
    QTest::addColumn<QDate>("date");
    // Each row pairs a statement with the layout the guess should find and the litres and date of
    // its single data row.
    QTest::newRow("German semicolons")
        << "Datum;Kfz-Kennzeichen;Fahrer;Km-Stand;Menge (l);Betrag EUR\n"
           "05.03.2024;HH-QV 101;Müller;50.700;41,25;73,50\n"
        << QChar(';') << QChar(',') << int(statement::DateFormat::German) << 41.25
        << QDate(2024, 3, 5);
    // The time after the ISO date must not keep the date from being read.
    QTest::newRow("ISO with commas") << "date,plate,odometer,litres,price per litre\n"
                                        "2024-03-05 14:33,HH-QV 101,50700,41.25,1.789\n"
                                     << QChar(',') << QChar('.') << int(statement::DateFormat::Iso)
                                     << 41.25 << QDate(2024, 3, 5);
    // "1.073,50" has a point before the decimal comma, so point and comma must not both be taken
    // as decimal marks.
    QTest::newRow("tabs, short years")
        << "Tankdatum\tKennzeichen\tLiter\tUmsatz\n05.03.24\tHH-QV 101\t41,25\t1.073,50\n"
        << QChar('\t') << QChar(',') << int(statement::DateFormat::GermanShortYear) << 41.25
        << QDate(2024, 3, 5);
}

void RefuellingImportTest::layoutIsGuessed() {
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QChar, decimal);
    QFETCH(int, dateFormat);
    QFETCH(double, litres);
    QFETCH(QDate, date);
    SmallFleet fleet;
    statement::Layout layout;
    const refuellingimport::Plan plan = checkText(fleet, text, &layout);
    QCOMPARE(layout.separator, separator);
    QCOMPARE(layout.decimalMark, decimal);
    QCOMPARE(int(layout.dateFormat), dateFormat);
    // On failure the first rejection's text is printed, so a wrong guess shows why its row was
    // refused.
    QVERIFY2(plan.rejected.isEmpty(),
             qPrintable(refuellingimport::rejectionText(plan.rejected.value(0))));
    QCOMPARE(plan.good.size(), 1);
    QCOMPARE(plan.good[0].litres, litres);
    QCOMPARE(plan.good[0].date, date);
    QCOMPARE(plan.good[0].plate, QStringLiteral("HH-QV 101"));
    // Each statement gives either a total or a price per litre, never both, so the missing one has
    // to be filled from the other and the litres.
    QVERIFY(plan.good[0].amount && plan.good[0].price);
}

void RefuellingImportTest::rowsAreCheckedLikeTypedRows() {
    SmallFleet fleet;
    const refuellingimport::Plan plan =
        checkText(fleet, QStringLiteral("Kennzeichen;Datum;Km-Stand;Liter;Betrag\n"
                                        "hh-qv101;01.03.2024;50500;40,0;70,00\n"  // plate found
                                        "XX-1;02.03.2024;1000;40,0;70,00\n"       // unknown plate
                                        "HH-QV 101;03.03.2024;49000;40,0;70,00\n" // backwards
                                        "B-AB 7;04.03.2024;1000;0;0\n"            // no litres
                                        "B-AB 7;31.02.2024;1000;10;20\n"          // no date
                                        "B-AB 7;05.03.2024;viel;10;20\n"));       // no number
    // Only the first row passes: its plate matches although it is in lower case and has no blank,
    // and 50,500 km lies above the stored 50,000.
    QCOMPARE(plan.good.size(), 1);
    QCOMPARE(plan.good[0].plate, QStringLiteral("HH-QV 101"));
    QCOMPARE(plan.rejected.size(), 5);
    // Row 4 is measured against 50,500 from the accepted row above it, not the stored 50,000. The
    // 31st of February is refused rather than rolled over into March.
    const QStringList expected = {"Zeile 3: das Kennzeichen „XX-1“ gibt es im Fuhrpark nicht",
                                  "Zeile 4: der Km-Stand 49.000 liegt unter dem letzten "
                                  "bekannten Km-Stand 50.500",
                                  "Zeile 5: die Liter müssen größer als 0 sein",
                                  "Zeile 6: „31.02.2024“ ist kein Datum im Format TT.MM.JJJJ",
                                  "Zeile 7: Km-Stand „viel“ ist keine Zahl"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(refuellingimport::rejectionText(plan.rejected[i]), expected[i]);
    QCOMPARE(fleet.refuellings(), 1); // checking writes nothing
}

void RefuellingImportTest::kilometresComeFromTheOdometerInDateOrder() {
    SmallFleet fleet;
    // Newest first, as many statements list them.
    const refuellingimport::Plan plan =
        checkText(fleet, QStringLiteral("Datum;Kennzeichen;Km-Stand;Liter\n"
                                        "20.03.2024;HH-QV 101;51000;30\n"
                                        "10.03.2024;HH-QV 101;50600;36\n"
                                        "12.03.2024;B-AB 7;7000;20\n"));
    // Reading is in date order for each plate, not file order: 10.03 with 50,600 km comes before
    // 20.03 with 51,000 km.
    QVERIFY(plan.rejected.isEmpty());
    QCOMPARE(plan.good.size(), 3);
    // `write` returns the number of refuellings it wrote.
    QCOMPARE(refuellingimport::write(plan, fleet.path()), 3);
    // The fixture's refuelling has no date and is left out, so the rows come as 10.03 HH-QV 101,
    // 12.03 B-AB 7, 20.03 HH-QV 101.
    const auto rows = openQuery(
        fleet.path(),
        QStringLiteral("SELECT Kennzeichen, [Km-Stand], Km, Durchschnitt, Datum FROM Tanken "
                       "WHERE Datum IS NOT NULL ORDER BY Datum"));
    QCOMPARE(rows->recordCount(), 3);
    QCOMPARE(rows->displayTextAt(0, 2), QStringLiteral("600")); // 50600 - 50000
    // Durchschnitt is litres per 100 km: 36 / 600 × 100 = 6.
    QCOMPARE(rows->displayTextAt(0, 3), QStringLiteral("6"));   // 36 l / 600 km
    // B-AB 7 had no earlier reading, so no distance can be worked out for it.
    QCOMPARE(rows->displayTextAt(1, 2), QString());             // first known odometer
    QCOMPARE(rows->displayTextAt(2, 2), QStringLiteral("400")); // 51000 - 50600
    // 30 l over 400 km gives 7.5 l per 100 km, shown with a decimal comma.
    QCOMPARE(rows->displayTextAt(2, 3), QStringLiteral("7,5"));
    QCOMPARE(rows->displayTextAt(2, 4), QStringLiteral("20.03.2024"));
}

void RefuellingImportTest::windows1252IsRead() {
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes =
        encoder.encode(QStringLiteral("Kennzeichen;Fahrer;Liter\nB-AB 7;Jürgen Öztürk;12,5\n"));
    // In Windows-1252, ü is the single byte 0xFC, which is not valid UTF-8 on its own, so `decode`
    // has to recognise the older encoding.
    QVERIFY(bytes.contains('\xfc')); // not UTF-8
    SmallFleet fleet;
    const refuellingimport::Plan plan = checkText(fleet, statement::decode(bytes));
    QCOMPARE(plan.good.size(), 1);
    QCOMPARE(plan.good[0].driver, QStringLiteral("Jürgen Öztürk"));
    // UTF-8 with a byte-order mark reads the same.
    const QByteArray utf8 =
        "\xEF\xBB\xBF" + QStringLiteral("Kennzeichen;Fahrer\nB;Jürgen").toUtf8();
    // The byte-order mark must not survive as a leading character, or the first column name would
    // no longer match.
    QCOMPARE(statement::decode(utf8), QStringLiteral("Kennzeichen;Fahrer\nB;Jürgen"));
    // So does a spreadsheet's "Unicode text": UTF-16 in either byte order
    // behind its byte-order mark, which Windows-1252 would turn to rubbish.
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        // `WriteBom` puts the byte-order mark in front, which is what `decode` recognises.
        QStringEncoder utf16(encoding, QStringEncoder::Flag::WriteBom);
        const QByteArray unicodeText =
            utf16.encode(QStringLiteral("Kennzeichen\tFahrer\nB\tJürgen"));
        QCOMPARE(statement::decode(unicodeText), QStringLiteral("Kennzeichen\tFahrer\nB\tJürgen"));
    }
}

void RefuellingImportTest::quotedFieldsKeepSeparatorsAndLineBreaks() {
    // The text mixes CRLF line ends, a blank line, a quoted line break, doubled quotes and
    // trailing empty fields.
    const statement::Sheet sheet = statement::parse(
        QStringLiteral("a;b;c\r\n\"x;1\";\"zwei\nZeilen\";\"\"\"q\"\"\"\r\n\r\nletzte;;\r\n"),
        QLatin1Char(';'));
    QCOMPARE(sheet.header, QStringList({"a", "b", "c"}));
    QCOMPARE(sheet.rows.size(), 2);
    // Quotes protect the separator and the line break, and a doubled quote inside quotes stands
    // for one quote.
    QCOMPARE(sheet.rows[0], QStringList({"x;1", "zwei\nZeilen", "\"q\""}));
    // Trailing separators still give empty fields, so this row has all three columns. The blank
    // line produces no row.
    QCOMPARE(sheet.rows[1], QStringList({"letzte", "", ""}));
    QCOMPARE(sheet.lines, QList<int>({2, 5}));
}

void RefuellingImportTest::aFailureWhileWritingWritesNothing() {
    SmallFleet fleet;
    refuellingimport::Plan plan =
        checkText(fleet, QStringLiteral("Kennzeichen;Liter\nB-AB 7;10\nB-AB 7;11\nB-AB 7;12\n"));
    QCOMPARE(plan.good.size(), 3);
    // Only the middle row fails, after the first row was already handed to the engine.
    plan.good[1].driver = QString(61, QLatin1Char('x')); // the engine refuses this row
    QVERIFY_THROWS_EXCEPTION(EngineError, refuellingimport::write(plan, fleet.path()));
    // Still only the fixture row: the first row, written before the failure, was taken back too.
    QCOMPARE(fleet.refuellings(), 1);
}

QTEST_GUILESS_MAIN(RefuellingImportTest)
#include "tst_refuellingimport.moc"
