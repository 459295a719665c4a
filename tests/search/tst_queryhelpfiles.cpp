// The help files of the query dialog: readable, complete, in both languages,
// and every example query in them runs on the demo fleet.
#include "components/RtfReader.h"
#include "store/BatchMove.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"

#include "DemoFleetFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace qv;
using namespace qv::test;

class TstQueryHelpFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void helpFileReadsCompletely_data();
    void helpFileReadsCompletely();
    void everyExampleRunsOnTheDemoFleet_data();
    void everyExampleRunsOnTheDemoFleet();
    void bothLanguagesShowTheSameExamples();
};

namespace {

// German and English versions of the two help files.
const QStringList HelpFiles{"TQVQ_D.rtf", "TQVQT_D.rtf", "TQVQ_E.rtf", "TQVQT_E.rtf"};

QString helpFilePath(const QString& name) {
    // The help files are read from the source data folder's sql directory.
    return QDir(QStringLiteral(QV_SOURCE_DATA_DIR "/sql")).filePath(name);
}

// The example queries of a help file: its paragraphs that begin with SELECT,
// line breaks inside a paragraph kept.
QStringList examplesOf(const QString& name) {
    // RTF line breaks inside a paragraph become QChar::LineSeparator. Replacing them with '\n'
    // keeps a query that spans several lines as one example. The text is trimmed before the prefix
    // test, so leading spaces do not hide an example, and "SELECT" must be followed by a space.
    QTextDocument document;
    loadRtfFile(document, helpFilePath(name));
    QStringList examples;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (text.trimmed().startsWith(QLatin1String("SELECT ")))
            examples.append(text.trimmed());
    }
    return examples;
}

} // namespace

void TstQueryHelpFiles::initTestCase() {
    // Fills the demo fleet before the first test runs, so that test does not pay for the filling.
    demoFleetFolder();
}

void TstQueryHelpFiles::helpFileReadsCompletely_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sample"); // a text with umlauts or quotes from the body

    QTest::newRow("TQVQ_D") << "TQVQ_D.rtf"
                            << "Hilfe zu Abfragen"
                            << "Schlüsselwörter, Tabellen- und Feldnamen dürfen Sie groß";
    QTest::newRow("TQVQT_D") << "TQVQT_D.rtf"
                             << "Tabellen, Felder und Werte"
                             << "Golf \"Blitz\"";
    QTest::newRow("TQVQ_E") << "TQVQ_E.rtf"
                            << "Help on queries"
                            << "“The Query looks great !”";
    QTest::newRow("TQVQT_E") << "TQVQT_E.rtf"
                             << "Tables, fields and values"
                             << "payment mode: Jährlich"; // the German names are kept
}

void TstQueryHelpFiles::helpFileReadsCompletely() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, sample);

    QTextDocument document;
    QFile file(helpFilePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    // Reads the bytes through loadRtf, so a parse error's text appears in the failure message. The
    // first paragraph of the document must be the title.
    QVERIFY2(loadRtf(document, file.readAll(), &error), qPrintable(error));
    QCOMPARE(document.begin().text(), title);
    QVERIFY2(document.toPlainText().contains(sample), qPrintable(sample));
}

void TstQueryHelpFiles::everyExampleRunsOnTheDemoFleet_data() {
    QTest::addColumn<QString>("example");
    for (const QString& name : HelpFiles) {
        const QStringList examples = examplesOf(name);
        // Each file must yield at least five examples, which also catches a file that reads as
        // empty.
        QVERIFY2(examples.size() >= 5, qPrintable(name + QStringLiteral(": too few examples")));
        for (int i = 0; i < examples.size(); ++i)
            QTest::addRow("%s #%d", qPrintable(name), i + 1) << examples[i];
    }
}

void TstQueryHelpFiles::everyExampleRunsOnTheDemoFleet() {
    QFETCH(QString, example);
    Query query;
    query.setFolder(demoFleetFolder());
    query.setSql(example);
    try {
        query.open();
    } catch (const EngineError& error) {
        QFAIL(qPrintable(error.message() + QStringLiteral("\n") + example));
    }
    // Opening without an error is not enough: each example must also return at least one row.
    QVERIFY2(query.recordCount() > 0, qPrintable(QStringLiteral("no rows: ") + example));

    // What the help calls a vehicle list can be shown as one.
    if (example.startsWith(QLatin1String("SELECT * FROM Master"))) {
        DemoFleetCopy folder;
        BatchMove::copy(query, folder.path(), QStringLiteral("Ergebnis.db"));
        Table list(folder.path(), QStringLiteral("Ergebnis.db"));
        QStringList vehicleFields;
        for (const FieldDef& field : schema::find(QStringLiteral("Master.db"))->fields)
            vehicleFields.append(field.name);
        list.setRequiredFieldNames(vehicleFields);
        list.open();
        QCOMPARE(list.recordCount(), query.recordCount());
    }
}

void TstQueryHelpFiles::bothLanguagesShowTheSameExamples() {
    // The English examples must equal the German ones, text and order.
    QCOMPARE(examplesOf(QStringLiteral("TQVQ_E.rtf")), examplesOf(QStringLiteral("TQVQ_D.rtf")));
    QCOMPARE(examplesOf(QStringLiteral("TQVQT_E.rtf")), examplesOf(QStringLiteral("TQVQT_D.rtf")));
}

QTEST_GUILESS_MAIN(TstQueryHelpFiles)
#include "tst_queryhelpfiles.moc"
