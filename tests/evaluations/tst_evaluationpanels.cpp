// The evaluation panels of the main window, driven through their controls:
// "Ausführen" fills the grid and the label, "Bearbeiten" puts the editable
// log back, the period buttons enable the date edits, and a rejected query
// leaves the labels alone.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DateMask.h"
#include "evaluations/widgets/CashBookPanel.h"
#include "evaluations/widgets/FuelPanel.h"
#include "evaluations/widgets/RepairPanel.h"
#include "main/MainWindowFixture.h"
#include "store/DataSource.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qv;
using namespace qv::test;
using Icon = DialogService::Icon;

namespace {

// Plates and drivers shared by the fleet rows and the checks; Kalle's name holds double quotes, so
// the driver filter must match quoted text literally.
const QString PlateA = QStringLiteral("HH-QV 101");
const QString PlateB = QStringLiteral("HH-QV 102");
const QString Krause = QStringLiteral("Krause, Heike");
const QString Kalle = QStringLiteral("Ebert, Karl \"Kalle\"");

// Two vehicles with refuellings, repairs and cash-book entries.
void fillFleet(const QString& folder) {
    addRow(folder, QStringLiteral("Master.db"), {{"Kennzeichen", PlateA}}); // Index 1
    addRow(folder, QStringLiteral("Master.db"), {{"Kennzeichen", PlateB}}); // Index 2

    // Vehicle A gets two refuellings: Krause's with a stored 8.0, and Kalle's with no Km and no
    // Durchschnitt. Vehicle B gets one with 6.0. A's mean is (8 + empty) / 2 = 4,00 l and all
    // three give 14 / 3 = 4,67 l.
    const QString tanken = QStringLiteral("Tanken.db");
    addRow(folder, tanken,
           {{"Kennzeichen", PlateA},
            {"Fahrer", Krause},
            {"Km", 600.4},
            {"Liter", 45.5},
            {"Durchschnitt", 8.0}});
    addRow(folder, tanken, {{"Kennzeichen", PlateA}, {"Fahrer", Kalle}, {"Liter", 20.0}});
    addRow(folder, tanken,
           {{"Kennzeichen", PlateB},
            {"Fahrer", Krause},
            {"Km", 500.0},
            {"Liter", 30.0},
            {"Durchschnitt", 6.0}});

    // Vehicle A's repairs sum to 100.5 + 20 + 5 = 125,50 DM over 3 + 2 + 1 = 6 days; with B's 1000
    // DM and 9 days all come to 1125,50 DM and 15 days. The dates on 1 and 29 February and 1 March
    // show that a February period takes both of its ends and drops 1 March.
    const QString reparatur = QStringLiteral("Reparatur.db");
    addRow(folder, reparatur,
           {{"Kennzeichen", PlateA},
            {"Kosten", 100.5},
            {"Reparaturtage", 3},
            {"Datum", QDate(2024, 2, 1)}});
    addRow(folder, reparatur,
           {{"Kennzeichen", PlateA},
            {"Kosten", 20.0},
            {"Reparaturtage", 2},
            {"Datum", QDate(2024, 2, 29)}});
    addRow(folder, reparatur,
           {{"Kennzeichen", PlateA},
            {"Kosten", 5.0},
            {"Reparaturtage", 1},
            {"Datum", QDate(2024, 3, 1)}});
    addRow(folder, reparatur,
           {{"Kennzeichen", PlateB},
            {"Kosten", 1000.0},
            {"Reparaturtage", 9},
            {"Datum", QDate(2024, 2, 10)}});

    // Vehicle A's entries give 10.25 + 4.5 = 14,75 DM and all three give 35,75 DM. March takes A's
    // 1 March and B's 31 March entries (31,25 DM) but not A's 1 April one.
    const QString kasse = QStringLiteral("Kasse.db");
    addRow(folder, kasse,
           {{"Nummer", 1},
            {"Fahrzeug", PlateA},
            {"Art", "Öl"},
            {"Datum", QDate(2024, 3, 1)},
            {"Betrag", 10.25}});
    addRow(folder, kasse,
           {{"Nummer", 1},
            {"Fahrzeug", PlateA},
            {"Art", "Wäsche"},
            {"Datum", QDate(2024, 4, 1)},
            {"Betrag", 4.5}});
    addRow(folder, kasse,
           {{"Nummer", 2},
            {"Fahrzeug", PlateB},
            {"Art", "Reifen"},
            {"Datum", QDate(2024, 3, 31)},
            {"Betrag", 21.0}});
}

// Page indexes of the "PageControl1" tab widget, passed straight to setCurrentIndex.
enum Tab { Ausgaben = 3, Tanken = 5, Reparaturen = 6 };

// The main window on the two vehicles, shown on one tab, on vehicle A.
struct Window : MainWindowFixture {
    // The fixture fills the folder through fillFleet, and the form opens on that folder. Vehicle A
    // is located last, so every "Nur dieses Fahrzeug" choice selects plate A.
    explicit Window(Tab tab) : MainWindowFixture(QStringLiteral("two vehicles"), fillFleet) {
        form = std::make_unique<TStammForm>(folder.path());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Only the main window matters here, not the start screen.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Other visible top-level windows are closed so that focus and the no-windows check in
            // cleanup only deal with the main form.
            if (window != form.get() && window->isVisible())
                window->close();
        }
        test::child<QTabWidget>(form, "PageControl1")->setCurrentIndex(tab);
        form->vehicles()->locate(QStringLiteral("Kennzeichen"), PlateA);
    }

    QString text(const char* label) const {
        return test::child<QLabel>(form.get(), QLatin1String(label))->text();
    }
    bool enabled(const char* name) const {
        return test::child<QWidget>(form.get(), QLatin1String(name))->isEnabled();
    }
    bool click(const char* name) const { return test::click(form.get(), QLatin1String(name)); }
    bool set(const char* name, bool checked) const {
        return setChecked(form.get(), QLatin1String(name), checked);
    }
    // The combo box text or line edit is cleared first, so the typed text replaces the old one;
    // with an empty text a date edit is left showing only its mask. The widget gets focus before
    // typeText sends its keys.
    void type(const char* name, const QString& text) const {
        auto* widget = test::child<QWidget>(form.get(), QLatin1String(name));
        if (auto* box = qobject_cast<QComboBox*>(widget))
            box->clearEditText();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
        widget->setFocus();
        typeText(widget, text);
    }
    int gridRows(DBGrid* grid) const { return grid->model()->rowCount(); }
};

// The three panels alone, on the empty tables of a folder: enough for what
// they show before any command ran.
struct Panels {
    // Members start in declaration order, so withTables() in cashBook's initializer runs on the
    // folder before the other two tables are built on the same path.
    TempFolder folder;
    QWidget parent;
    Table cashBook{folder.withTables().path(), QStringLiteral("Kasse.db")};
    Table refuellings{folder.path(), QStringLiteral("Tanken.db")};
    Table repairs{folder.path(), QStringLiteral("Reparatur.db")};
    // One query object serves all three panels as their evaluation.
    Query evaluation;
    DataSource cashBookSource{&cashBook, nullptr};
    DataSource refuellingsSource{&refuellings, nullptr};
    DataSource repairsSource{&repairs, nullptr};

    // Each panel gets parent as its Qt parent, which owns and deletes it; no other pointer to the
    // panels is kept.
    Panels() {
        // The command runner calls each command at once, and noPlate yields an empty plate, so the
        // panels work without the main window around them.
        auto run = [](const std::function<void()>& command) {
            command();
        };
        auto noPlate = [] {
            return QString();
        };
        new CashBookPanel({cashBook, evaluation, cashBookSource}, run, noPlate, &parent);
        new FuelPanel({refuellings, evaluation, refuellingsSource}, run, noPlate, &parent);
        new RepairPanel({repairs, evaluation, repairsSource}, run, noPlate, &parent);
    }
};

} // namespace

class EvaluationPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void panelsStartAsDesigned_data();
    void panelsStartAsDesigned();
    void windowShowsThePanelsOnTheEditableLogs();
    void fuelEvaluation_data();
    void fuelEvaluation();
    void fuelBearbeitenPutsTheLogBack();
    void durchschnittUpdatesTheLogWhateverTheGridShows();
    void durchschnittTakesTheCellBeingTyped();
    void repairEvaluation_data();
    void repairEvaluation();
    void repairBearbeitenPutsTheLogBack();
    void periodButtonsEnableOnlyTheirOwnEdits();
    void rejectedPeriodLeavesTheLabelsAndClosesTheQuery();
    void cashBookEvaluation_data();
    void cashBookEvaluation();
    void cashBookBearbeitenAndEnteringTheGrid();

private:
    // Set anew in init before each test function.
    ScriptedDialogService* m_dialogs = nullptr;
};

void EvaluationPanelsTest::init() {
    // A scripted dialog service is installed before each test, so the test scripts its button
    // answers and reads back the prompts.
    m_dialogs = &ScriptedDialogService::install();
}

void EvaluationPanelsTest::cleanup() {
    // Fails the test if a scripted answer was never asked for, or if any window is still open.
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void EvaluationPanelsTest::panelsStartAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked"); // -1: no check state
    QTest::addColumn<bool>("enabled");
    // Each row name is also the object name looked up. Checked defaults to -1 and enabled to true,
    // so only the date edits pass false. Texts are read as UTF-8 for the umlauts.
    auto row = [](const char* name, const char* text, int checked = -1, bool enabled = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << checked
                            << enabled;
    };
    row("Label22", "Ausgaben:");
    row("KasseBetrag", "0,00 DM");
    row("TBKasseAusfuehren", "Ausführen");
    row("TBKasseBearbeiten", "Bearbeiten");
    row("RBNichts", "Keine Besonderheiten", 1);
    row("RBAusgabeArt", "Bestimmte Ausgabenart:", 0);
    row("CBAusgabeArt", "");
    row("RBZeitraum", "Bestimmter Zeitraum", 0);
    // An empty date edit shows its mask of blanks and dots, and it starts disabled.
    row("Ezeitraum1", "  .  .    ", -1, false);
    row("Ezeitraum2", "  .  .    ", -1, false);
    row("CBDieses", "Nur dieses Fahrzeug", 1);

    row("Label23", "Durchschnittsverbrauch:");
    row("TankDurchschnitt", "0,00 l");
    row("TBTankenExec", "Ausführen");
    row("TBTankenNormal", "Bearbeiten");
    row("TBQTanken", "Durchschnitt");
    row("CBFahrzeug", "Nur dieses Fahrzeug", 1);
    row("RBKeinFahrer", "Kein besonderer Fahrer", 0);
    row("RBTankenFahrer", "Dieser Fahrer", 0);
    row("CBTanken", "");

    row("ReparaturKosten", "0,00 DM");
    row("ReparaturTage", "0 Tage");
    row("TBReparaturenAusfuehren", "Ausführen");
    row("TBReparaturNormal", "Bearbeiten");
    row("CBFahrzeugReparatur", "Nur dieses Fahrzeug", 1);
    row("RBKomplett", "Gesamter Zeitraum", 1);
    row("RBZeitraumReparatur", "Bestimmter Zeitraum", 0);
    row("MERep1", "  .  .    ", -1, false);
    row("MERep2", "  .  .    ", -1, false);
}

void EvaluationPanelsTest::panelsStartAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, checked);
    QFETCH(bool, enabled);
    Panels panels;
    // The panels hang under the plain parent widget, so they are looked up there by object name.
    QWidget* widget = child<QWidget>(&panels.parent, name);
    QVERIFY(widget);
    QString shown;
    // The shown text is read according to the widget's kind. Tool buttons, radio buttons and check
    // boxes all count as QAbstractButton. Line edits go through datemask::maskedText, so an empty
    // date edit compares as its mask.
    if (auto* label = qobject_cast<QLabel*>(widget))
        shown = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        shown = button->text();
    else if (auto* box = qobject_cast<QComboBox*>(widget))
        shown = box->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        shown = datemask::maskedText(edit);
    QCOMPARE(shown, text);
    // Rows with -1 skip the check-state comparison; only 0 or 1 cast the widget to a button.
    if (checked >= 0)
        QCOMPARE(qobject_cast<QAbstractButton*>(widget)->isChecked(), checked == 1);
    QCOMPARE(widget->isEnabled(), enabled);
}

void EvaluationPanelsTest::windowShowsThePanelsOnTheEditableLogs() {
    Window w(Tanken);
    // Each panel stands on its tab.
    for (const auto& [tab, panel] :
         {std::pair{"TSAusgaben", "KassenTopPanel"}, std::pair{"TSTanken", "PTankenTop"},
          std::pair{"TSReparaturen", "PReparaturenTop"}})
        QVERIFY(child<QWidget>(w.form, tab)->isAncestorOf(child<QWidget>(w.form, panel)));
    // Every data source starts on its editable table.
    QCOMPARE(w.form->refuellingsSource()->dataSet(), w.form->refuellings());
    QCOMPARE(w.form->repairsSource()->dataSet(), w.form->repairs());
    QCOMPARE(w.form->cashBookSource()->dataSet(), w.form->cashBook());
}

void EvaluationPanelsTest::fuelEvaluation_data() {
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("driver"); // empty: "Kein besonderer Fahrer" or no choice
    QTest::addColumn<bool>("noDriverSelected");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    // Vehicle A alone gives 4,00 l whether or not "Kein besonderer Fahrer" is checked. Krause over
    // both vehicles gives (8 + 6) / 2 = 7,00 l. Kalle's single row holds no value, so the label
    // shows 0,00 l. An unknown driver selects nothing and also shows 0,00 l.
    QTest::newRow("this vehicle: 8 and empty") << true << "" << false << 2 << "4,00 l";
    QTest::newRow("this vehicle, no special driver") << true << "" << true << 2 << "4,00 l";
    QTest::newRow("all refuellings") << false << "" << false << 3 << "4,67 l";
    QTest::newRow("a driver over all vehicles") << false << Krause << false << 2 << "7,00 l";
    QTest::newRow("a driver with quotes, this vehicle") << true << Kalle << false << 1 << "0,00 l";
    QTest::newRow("empty selection") << true << "Niemand" << false << 0 << "0,00 l";
}

void EvaluationPanelsTest::fuelEvaluation() {
    QFETCH(bool, thisVehicle);
    QFETCH(QString, driver);
    QFETCH(bool, noDriverSelected);
    QFETCH(int, rows);
    QFETCH(QString, label);
    Window w(Tanken);
    QVERIFY(w.set("CBFahrzeug", thisVehicle));
    if (noDriverSelected)
        QVERIFY(w.set("RBKeinFahrer", true));
    // A driver filter needs both the "Dieser Fahrer" radio button and the name typed into
    // CBTanken.
    if (!driver.isEmpty()) {
        QVERIFY(w.set("RBTankenFahrer", true));
        w.type("CBTanken", driver);
    }
    QVERIFY(w.click("TBTankenExec"));

    QCOMPARE(w.text("TankDurchschnitt"), label);
    QCOMPARE(w.form->refuellingsSource()->dataSet(), w.form->fuelEvaluation());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGTanken")), rows);
    // With a driver chosen, the current evaluation row must carry exactly that name, quotes
    // included.
    if (!driver.isEmpty() && rows > 0)
        QCOMPARE(w.form->fuelEvaluation()->asString(QStringLiteral("Fahrer")), driver);
    // The evaluation does not follow the vehicle selection.
    w.form->vehicles()->locate(QStringLiteral("Kennzeichen"), PlateB);
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGTanken")), rows);
    QCOMPARE(w.text("TankDurchschnitt"), label);
}

void EvaluationPanelsTest::fuelBearbeitenPutsTheLogBack() {
    Window w(Tanken);
    // Unticking the vehicle box makes the evaluation hold all three refuellings. The drop back to
    // two rows shows that the editable log again follows vehicle A.
    QVERIFY(w.set("CBFahrzeug", false));
    QVERIFY(w.click("TBTankenExec"));
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGTanken")), 3);
    QVERIFY(w.click("TBTankenNormal"));
    // Bearbeiten leaves only the unit with a leading space, not a zero figure.
    QCOMPARE(w.text("TankDurchschnitt"), QStringLiteral(" l"));
    QCOMPARE(w.form->refuellingsSource()->dataSet(), w.form->refuellings());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGTanken")), 2); // vehicle A's log, editable again
}

void EvaluationPanelsTest::durchschnittUpdatesTheLogWhateverTheGridShows() {
    Window w(Tanken);
    // The default choice is this vehicle only, so the label shows A's mean of 4,00 l.
    QVERIFY(w.click("TBTankenExec"));
    QCOMPARE(w.text("TankDurchschnitt"), QStringLiteral("4,00 l"));

    // The pass reports Kalle's refuelling without kilometres in a warning, and the scripted Ok
    // answers it.
    m_dialogs->answerButton(DialogService::Button::Ok);
    QVERIFY(w.click("TBQTanken"));
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{QStringLiteral("1 Tankvorgang ohne Kilometer wurde übersprungen; sein "
                                        "Durchschnitt bleibt leer.")});
    QCOMPARE(m_dialogs->prompts().at(0).icon, Icon::Warning);

    // The rows on screen keep their old values until the next "Ausführen".
    QCOMPARE(w.form->fuelEvaluation()->asFloat(QStringLiteral("Durchschnitt")), 8.0);
    // The table is read directly. Krause's 45.5 l over 600.4 km, with the km rounded to 600, gives
    // 45.5 / 600 × 100 = 7.583, shown as 7,58. Kalle's row stays empty.
    auto log = openQuery(w.folder.path(), QStringLiteral("SELECT Kennzeichen, Durchschnitt FROM "
                                                         "Tanken"));
    QStringList stored;
    for (log->first(); !log->eof(); log->next())
        stored << log->displayText(1);
    QCOMPARE(stored, (QStringList{"7,58", "", "6"})); // vehicle B untouched

    // A new evaluation reads the stored figures again: (7.58 + empty) / 2 = 3,79 l.
    QVERIFY(w.click("TBTankenExec"));
    QCOMPARE(w.text("TankDurchschnitt"), QStringLiteral("3,79 l"));
}

void EvaluationPanelsTest::durchschnittTakesTheCellBeingTyped() {
    Window w(Tanken);
    // The window must be active for the grid's cell editor to take focus.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    DBGrid* grid = child<DBGrid>(w.form, "DBGTanken");
    // Row 1 of vehicle A's log is Kalle's refuelling. The column is checked to be Km before it is
    // edited.
    const QModelIndex km = grid->model()->index(1, 3); // Kalle's refuelling, no kilometres yet
    QCOMPARE(grid->fieldNameOfColumn(3), QStringLiteral("Km"));
    grid->setFocus();
    grid->setCurrentIndex(km);
    grid->edit(km);
    // The typed 400 stays in the open cell editor, uncommitted, when the button is clicked.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    typeText(editor, QStringLiteral("400"));

    // No skipped refuelling, so no message.
    QVERIFY(w.click("TBQTanken"));
    // The pass takes the 400 from the editor: Kalle's 20 l over 400 km stores 5, and Krause's row
    // gets 7,58. B keeps 6.
    auto log = openQuery(w.folder.path(), QStringLiteral("SELECT Km, Durchschnitt FROM Tanken"));
    QStringList stored;
    for (log->first(); !log->eof(); log->next())
        stored << log->displayText(0) + QLatin1Char('|') + log->displayText(1);
    QCOMPARE(stored, (QStringList{"600,4|7,58", "400|5", "500|6"}));
}

void EvaluationPanelsTest::repairEvaluation_data() {
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("from"); // empty: "Gesamter Zeitraum"
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("costs");
    QTest::addColumn<QString>("days");
    // A's whole period gives 125,50 DM and 6 days. February covers 1 and 29 February and drops A's
    // 1 March repair (120,50 DM, 5 days). Adding B's 10 February repair gives 1120,50 DM and 14
    // days. 2023 holds no repairs, so the labels show zero.
    QTest::newRow("this vehicle, whole period") << true << ""
                                                << "" << 3 << "125,50 DM"
                                                << "6 Tage";
    QTest::newRow("all vehicles, whole period") << false << ""
                                                << "" << 4 << "1125,50 DM"
                                                << "15 Tage";
    QTest::newRow("this vehicle, February") << true << "01.02.2024"
                                            << "29.02.2024" << 2 << "120,50 DM"
                                            << "5 Tage";
    QTest::newRow("all vehicles, February") << false << "01.02.2024"
                                            << "29.02.2024" << 3 << "1120,50 DM"
                                            << "14 Tage";
    QTest::newRow("empty selection") << true << "01.01.2023"
                                     << "31.12.2023" << 0 << "0,00 DM"
                                     << "0 Tage";
}

void EvaluationPanelsTest::repairEvaluation() {
    QFETCH(bool, thisVehicle);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, rows);
    QFETCH(QString, costs);
    QFETCH(QString, days);
    Window w(Reparaturen);
    QVERIFY(w.set("CBFahrzeugReparatur", thisVehicle));
    // A period is set only when from is given. The two edits accept text only after the radio
    // button has enabled them.
    if (!from.isEmpty()) {
        QVERIFY(w.set("RBZeitraumReparatur", true));
        w.type("MERep1", from);
        w.type("MERep2", to);
    }
    QVERIFY(w.click("TBReparaturenAusfuehren"));
    QCOMPARE(w.text("ReparaturKosten"), costs);
    QCOMPARE(w.text("ReparaturTage"), days);
    QCOMPARE(w.form->repairsSource()->dataSet(), w.form->repairEvaluation());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGReparaturen")), rows);
}

void EvaluationPanelsTest::repairBearbeitenPutsTheLogBack() {
    Window w(Reparaturen);
    QVERIFY(w.click("TBReparaturenAusfuehren"));
    QVERIFY(w.click("TBReparaturNormal"));
    // The labels fall back to their bare units with a leading space.
    QCOMPARE(w.text("ReparaturKosten"), QStringLiteral(" DM"));
    QCOMPARE(w.text("ReparaturTage"), QStringLiteral(" Tage"));
    QCOMPARE(w.form->repairsSource()->dataSet(), w.form->repairs());
}

void EvaluationPanelsTest::periodButtonsEnableOnlyTheirOwnEdits() {
    Window w(Reparaturen);
    // Each period button enables only the edits on its own tab; the cash book's edits stay
    // disabled.
    QVERIFY(w.set("RBZeitraumReparatur", true));
    QVERIFY(w.enabled("MERep1") && w.enabled("MERep2"));
    QVERIFY(!w.enabled("Ezeitraum1") && !w.enabled("Ezeitraum2"));
    // Text typed before the edit is disabled is kept.
    w.type("MERep1", QStringLiteral("01.02.2024"));
    QVERIFY(w.set("RBKomplett", true));
    QVERIFY(!w.enabled("MERep1") && !w.enabled("MERep2"));
    QCOMPARE(child<QLineEdit>(w.form.get(), "MERep1")->text(), QStringLiteral("01.02.2024"));

    // The view switches to the cash book tab before its controls are used.
    child<QTabWidget>(w.form, "PageControl1")->setCurrentIndex(Ausgaben);
    QVERIFY(w.set("RBZeitraum", true));
    QVERIFY(w.enabled("Ezeitraum1") && w.enabled("Ezeitraum2"));
    QVERIFY(!w.enabled("MERep1"));
    // The kind leaves the date edits as they are; "Keine Besonderheiten" disables them.
    QVERIFY(w.set("RBAusgabeArt", true));
    QVERIFY(w.enabled("Ezeitraum1") && w.enabled("Ezeitraum2"));
    QVERIFY(w.set("RBNichts", true));
    QVERIFY(!w.enabled("Ezeitraum1") && !w.enabled("Ezeitraum2"));
    // Returning to the kind after "Keine Besonderheiten" keeps the edits disabled, since the kind
    // button does not touch them.
    QVERIFY(w.set("RBAusgabeArt", true));
    QVERIFY(!w.enabled("Ezeitraum1"));
}

void EvaluationPanelsTest::rejectedPeriodLeavesTheLabelsAndClosesTheQuery() {
    Window w(Reparaturen);
    // The first run fills the labels with A's whole-period totals, which the rejected run must
    // leave in place.
    QVERIFY(w.click("TBReparaturenAusfuehren"));
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGReparaturen")), 3);
    QVERIFY(w.set("RBZeitraumReparatur", true));
    w.type("MERep1", QStringLiteral("01.02.2024"));
    // 30 February 2024 does not exist, so the period is rejected.
    w.type("MERep2", QStringLiteral("30.02.2024"));

    // The error prompt is answered with Ok.
    m_dialogs->answerButton(DialogService::Button::Ok);
    QVERIFY(w.click("TBReparaturenAusfuehren"));
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts().at(0).icon, Icon::Error);
    const QString message = m_dialogs->prompts().at(0).text;
    QVERIFY2(message.contains(QStringLiteral("„30.02.2024“")) &&
                 message.contains(QStringLiteral("kein gültiges Datum")),
             qPrintable(message));
    QCOMPARE(w.text("ReparaturKosten"), QStringLiteral("125,50 DM"));
    QCOMPARE(w.text("ReparaturTage"), QStringLiteral("6 Tage"));
    // The rejected period closes the evaluation query, so the grid shows no rows while the labels
    // keep the earlier totals.
    QVERIFY(!w.form->repairEvaluation()->isActive());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGReparaturen")), 0);

    // An empty period edit is rejected the same way.
    w.type("MERep2", QString());
    // Clearing drops the prompts recorded so far, so value(0) below is the message of the next
    // run.
    m_dialogs->clear();
    m_dialogs->answerButton(DialogService::Button::Ok);
    QVERIFY(w.click("TBReparaturenAusfuehren"));
    // The message quotes the edit as shown, which is the bare mask of blanks and dots.
    QVERIFY2(m_dialogs->messageTexts().value(0).contains(QStringLiteral("„  .  .    “")),
             qPrintable(m_dialogs->messageTexts().value(0)));
    QCOMPARE(w.text("ReparaturKosten"), QStringLiteral("125,50 DM"));

    // "Bearbeiten" brings the editable log back.
    QVERIFY(w.click("TBReparaturNormal"));
    // Bearbeiten returns A's three repairs from the editable log.
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGReparaturen")), 3);
}

void EvaluationPanelsTest::cashBookEvaluation_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    // The expected totals come from the fillFleet cash entries: A gives 14,75 DM, all give 35,75
    // DM, Öl for A gives 10,25 DM, and March gives 31,25 DM or A's 10,25 DM.
    QTest::newRow("this vehicle") << "RBNichts"
                                  << "" << true << 2 << "14,75 DM";
    QTest::newRow("all vehicles") << "RBNichts"
                                  << "" << false << 3 << "35,75 DM";
    QTest::newRow("kind, this vehicle") << "RBAusgabeArt"
                                        << "Öl" << true << 1 << "10,25 DM";
    // "Ö" is only the first letter of "Öl" and selects nothing, so a kind matches only in whole.
    QTest::newRow("kind matches whole") << "RBAusgabeArt"
                                        << "Ö" << false << 0 << "0,00 DM";
    QTest::newRow("March, all vehicles") << "RBZeitraum"
                                         << "" << false << 2 << "31,25 DM";
    QTest::newRow("March, this vehicle") << "RBZeitraum"
                                         << "" << true << 1 << "10,25 DM";
}

void EvaluationPanelsTest::cashBookEvaluation() {
    QFETCH(QString, option);
    QFETCH(QString, kind);
    QFETCH(bool, thisVehicle);
    QFETCH(int, rows);
    QFETCH(QString, label);
    Window w(Ausgaben);
    // The option's object name comes from the data row, so setChecked is called on the form
    // directly.
    QVERIFY(setChecked(w.form.get(), option, true));
    if (!kind.isEmpty())
        w.type("CBAusgabeArt", kind);
    // Only the period option types the two March dates.
    if (option == QLatin1String("RBZeitraum")) {
        w.type("Ezeitraum1", QStringLiteral("01.03.2024"));
        w.type("Ezeitraum2", QStringLiteral("31.03.2024"));
    }
    QVERIFY(w.set("CBDieses", thisVehicle));
    QVERIFY(w.click("TBKasseAusfuehren"));
    QCOMPARE(w.text("KasseBetrag"), label);
    QCOMPARE(w.form->cashBookSource()->dataSet(), w.form->cashBookEvaluation());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGKasse")), rows);
}

void EvaluationPanelsTest::cashBookBearbeitenAndEnteringTheGrid() {
    Window w(Ausgaben);
    QVERIFY(w.click("TBKasseAusfuehren"));
    QVERIFY(w.click("TBKasseBearbeiten"));
    // This label is reset to "DM" with no leading space, unlike the fuel and repair labels.
    QCOMPARE(w.text("KasseBetrag"), QStringLiteral("DM"));
    QCOMPARE(w.form->cashBookSource()->dataSet(), w.form->cashBook());

    // Entering the grid after an evaluation edits the vehicle's cash book
    // again; the label keeps the evaluated total.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    // With all vehicles the evaluation holds three entries. The drop to two rows after the grid is
    // entered shows that A's editable cash book is back.
    QVERIFY(w.set("CBDieses", false));
    QVERIFY(w.click("TBKasseAusfuehren"));
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGKasse")), 3);
    // Focus is handled through the event loop, so QTRY_COMPARE polls until the data source has
    // switched.
    child<DBGrid>(w.form, "DBGKasse")->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(w.form->cashBookSource()->dataSet(), w.form->cashBook());
    QCOMPARE(w.gridRows(child<DBGrid>(w.form, "DBGKasse")), 2);
    // The label still shows the all-vehicles total from the evaluation.
    QCOMPARE(w.text("KasseBetrag"), QStringLiteral("35,75 DM"));
}

QTEST_MAIN(EvaluationPanelsTest)
#include "tst_evaluationpanels.moc"
