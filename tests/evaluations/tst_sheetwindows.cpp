// The spreadsheet parts of the window, through their widgets: a grid's export
// in the columns as the user arranged them, and the statement import dialog
// with its guessed mapping, its checks and its writing.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/GridExport.h"
#include "evaluations/widgets/TImportForm.h"
#include "store/DataSource.h"
#include "store/Table.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Button = DialogService::Button;

namespace {

// One vehicle with one dated refuelling at 1,000 km, which gives the grid a row to export and the
// import a reading to measure from.
struct Fleet : TempFolder {
    Fleet() {
        withTables();
        addRow(path(), QStringLiteral("Master.db"),
               {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 101")}});
        addRow(path(), QStringLiteral("Tanken.db"),
               {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 101")},
                {QStringLiteral("Km-Stand"), 1000},
                {QStringLiteral("Liter"), 40.0},
                {QStringLiteral("Betrag"), 70.5},
                {QStringLiteral("Datum"), QDate(2024, 3, 5)}});
    }
};

} // namespace

class SheetWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void gridExportFollowsTheColumnsTheUserSees();
    void importDialogChecksAndWrites();
};

void SheetWindowsTest::gridExportFollowsTheColumnsTheUserSees() {
    Fleet fleet;
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    DataSource source(&fuel, nullptr);
    DBGrid grid;
    grid.setObjectName(QStringLiteral("DBGTanken"));
    // In model order the columns are Kennzeichen 0, Liter 1, Betrag 2 and Datum 3.
    grid.setColumns({{QStringLiteral("Kennzeichen")},
                     {QStringLiteral("Liter")},
                     {QStringLiteral("Betrag")},
                     {QStringLiteral("Datum")}});
    grid.setDataSource(&source);
    gridexport::addContextMenuEntry(grid);
    // `moveSection` changes only the visual order, so the hidden column 1 is still Liter. The
    // export must therefore read Datum;Kennzeichen;Betrag.
    grid.horizontalHeader()->moveSection(3, 0); // the date first
    grid.setColumnHidden(1, true);              // no litres

    auto& dialogs = ScriptedDialogService::install();
    const QString out = fleet.filePath(QStringLiteral("raster.csv"));
    // The scripted save dialog returns this path when the export asks where to write.
    dialogs.answerFile(out);
    QAction* entry = grid.actions().value(0);
    QVERIFY(entry);
    QCOMPARE(entry->text(), gridexport::ActionText);
    entry->trigger();
    // Fails if the export never asked for a file, leaving the queued answer unused.
    QVERIFY(dialogs.expectAllAnswersUsed());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The export writes UTF-8 with a byte-order mark, semicolons, CRLF line ends, and German dates
    // and decimals.
    QCOMPARE(file.readAll(),
             "\xEF\xBB\xBF" + QStringLiteral("Datum;Kennzeichen;Betrag\r\n05.03.2024;"
                                             "HH-QV 101;70,50\r\n")
                                  .toUtf8());
}

void SheetWindowsTest::importDialogChecksAndWrites() {
    Fleet fleet;
    QVERIFY(fleet.writeFile(QStringLiteral("abrechnung.csv"),
                            "date,plate,odometer,litres,amount\n"
                            "2024-03-09,HH-QV 101,1500,35.5,60.00\n"
                            "2024-03-10,XX-9,100,20,30\n"));
    auto& dialogs = ScriptedDialogService::install();
    TImportForm form(fleet.path());
    dialogs.answerFile(fleet.filePath(QStringLiteral("abrechnung.csv")));
    QVERIFY(form.chooseFile());
    // Choosing the file guesses the layout from the commas, points and ISO dates, and maps each
    // column to a field by its header.
    QCOMPARE(form.CBTrennzeichen->currentText(), QStringLiteral("Komma"));
    QCOMPARE(form.CBDezimalzeichen->currentText(), QStringLiteral("Punkt"));
    QCOMPARE(form.CBDatumsformat->currentText(), QStringLiteral("JJJJ-MM-TT"));
    // There is one column choice per statement column, five here.
    QCOMPARE(form.CBSpalten.size(), 5);
    QCOMPARE(form.CBSpalten[1]->currentText(), QStringLiteral("Kennzeichen"));
    QCOMPARE(form.CBSpalten[4]->currentText(), QStringLiteral("Betrag"));

    // Without a plate column nothing can be checked.
    form.CBSpalten[1]->setCurrentIndex(0);
    // The result label names the missing mapping.
    QVERIFY(!form.BtnPruefen->isEnabled());
    QVERIFY(form.LErgebnis->text().contains(QStringLiteral("Kennzeichen")));
    form.CBSpalten[1]->setCurrentText(QStringLiteral("Kennzeichen"));
    QVERIFY(form.BtnPruefen->isEnabled());

    form.BtnPruefen->click();
    QCOMPARE(form.LBAbgelehnt->count(), 1);
    QCOMPARE(form.LBAbgelehnt->item(0)->text(),
             QStringLiteral("Zeile 3: das Kennzeichen „XX-9“ gibt es im Fuhrpark nicht"));
    QVERIFY(form.BtnEinlesen->isEnabled());
    // Queued for the message that reports the count after writing.
    dialogs.answerButton(Button::Ok);
    form.BtnEinlesen->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(dialogs.messageTexts().value(0), QStringLiteral("1 Tankvorgang eingelesen."));
    const auto rows = openQuery(fleet.path(), QStringLiteral("SELECT Km, Literpreis FROM Tanken "
                                                             "WHERE [Km-Stand] = 1500"));
    QCOMPARE(rows->recordCount(), 1);
    // The distance comes from the fixture's reading: 1,500 − 1,000 = 500.
    QCOMPARE(rows->displayTextAt(0, 0), QStringLiteral("500"));
}

QTEST_MAIN(SheetWindowsTest)
#include "tst_sheetwindows.moc"
