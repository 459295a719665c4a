// The main window through its real widgets: start-up with the settings and
// their defaults, the layout of menus, tool bar, tabs and grids, every tab
// following the current vehicle, the tab switch, help, and the shut-down
// question with what it writes.
#include "MainWindowFixture.h"
#include "components/Clock.h"

#include "components/widgets/DBDateEdit.h"
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBLookupComboBox.h"
#include "components/widgets/DBNavigator.h"
#include "main/widgets/HelpWindow.h"
#include "store/DataSetModel.h"
#include "store/EngineError.h"

#include "store/Query.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <functional>

using namespace qv;
using qv::test::child;
using qv::test::MainWindowFixture;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;

namespace {

// A menu as text: entries by their text, "-" for a separator, "(aus)" after
// a disabled entry, sub-menus as "Name > [ ... ]".
QString describe(const QMenu* menu) {
    // Builds the text of one menu in action order. It recurses through action->menu(), so a single
    // string covers the whole menu tree. Example: a menu holding Speichern, a separator and a
    // disabled Liste gives "Speichern | - | Liste (aus)".
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            parts << QStringLiteral("-");
            // Separators stop here, so they never get the disabled mark or a sub-menu suffix,
            // whatever their enabled state.
            continue;
        }
        // Stripping the ampersands lets the expected strings read plainly, so "&Datei" compares as
        // "Datei". Whether each entry has its access letter is checked separately in
        // everyMenuEntryHasItsOwnAccessLetter.
        QString text = action->text().remove(QLatin1Char('&'));
        if (action->menu())
            text += QStringLiteral(" > [") + describe(action->menu()) + QLatin1Char(']');
        // The disabled mark is added after any sub-menu text, so a disabled sub-menu reads "Name >
        // [ ... ] (aus)". The Drucken menu expects this form for Steuern/Versicherung.
        if (!action->isEnabled())
            text += QStringLiteral(" (aus)");
        parts << text;
    }
    return parts.join(QStringLiteral(" | "));
}

// Reads one column of every row now in the grid's model as display strings. An empty model gives
// an empty list, which everyTabFollowsTheCurrentVehicle rejects on purpose.
QStringList columnOf(DBGrid* grid, int column) {
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values;
}

// Returns the entry names of the first section called Programm, in the order SettingsStore::parse
// yields them. A file without that section gives an empty list. Only names are returned, so the
// order check on shut-down does not depend on any values.
QStringList programSectionNames(const QByteArray& file) {
    for (const auto& section : SettingsStore::parse(file)) {
        if (section.name == QLatin1String("Programm")) {
            QStringList names;
            for (const auto& entry : section.entries)
                names << entry.name;
            return names;
        }
    }
    return {};
}

} // namespace

// Every test function but the help-file check builds its own MainWindowFixture, so window,
// settings and table state do not pass between them. Functions with a _data partner run once per
// row of that table.
class TstStammForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartUsesEveryDefault();
    void storedSettingsPlaceTheWindow_data();
    void storedSettingsPlaceTheWindow();
    void cancelOnShutDownKeepsRunningAndWritesNothing();
    void okOnShutDownWritesEveryValueInOrder();
    void sizesAndStateAreKeptAcrossARestart();
    void tablesThatCannotBeOpenedAreNamedBeforeTheFolderChooser_data();
    void tablesThatCannotBeOpenedAreNamedBeforeTheFolderChooser();

    void menusCarryEveryEntrySeparatorAndDisabledState();
    void toolBarButtonsInOrderWithTheirHints();
    void hintsFollowTheSetting();
    void tabSwitchEnablesOnlyTheReportOfTheShownTab_data();
    void tabSwitchEnablesOnlyTheReportOfTheShownTab();
    void gridsShowTheirColumnsAndWidths();

    void everyTabFollowsTheCurrentVehicle();
    void vehicleAndDetailRowsAreEditedAndSaved();
    void aResultWithoutTheVehicleFieldsIsRefused();
    void unsavedEditsAreAskedForOnClose_data();
    void unsavedEditsAreAskedForOnClose();
    void aHalfTypedCellWaitsForTheAnswerOfARealMessageBox();
    void aSearchResultIsShownAsSuchAndReadOnly();
    void deletionsAskNamingWhatGoes();
    void aLongFreeFieldCaptionKeepsTheFormsColumns();
    void everyMenuEntryHasItsOwnAccessLetter();
    void backupFoldersAreKeptPerDataFolder();
    void helpOpensAtItsContents();
    void shippedHelpFileHasItsContentsAndNoBrokenLinks();
};

// Runs before each test function. The tests then cast DialogService::instance() to
// ScriptedDialogService: they queue answers with answerButton, answerFolder or answerCancel before
// the action that asks, and afterwards read back prompts and messageTexts.
void TstStammForm::init() {
    ScriptedDialogService::install();
}

// Runs after each test function and fails if a top-level window is still open. For this reason
// every test that shows the form ends by shutting it down with an OK answer.
void TstStammForm::cleanup() {
    test::expectNoTopLevelWindowsLeft();
}

void TstStammForm::firstStartUsesEveryDefault() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    // Without a stored place the window is large enough for the form and at
    // least 15 vehicles, or maximised where the screen is too small for that.
    QVERIFY(form.settings().tabelle1 >= 400);
    QVERIFY(form.settings().tabelle2 >= 300);
    // The lambda builds a default AppSettings and fills in only the fields that depend on the run.
    // Both paths point at the fixture folder, and the two table sizes are copied because they are
    // derived from the screen. Every other field must match its default.
    QCOMPARE(form.settings(), [&] {
        AppSettings defaults;
        defaults.dataPath = w.folder.path();
        defaults.dataFolder = w.folder.path();
        defaults.tabelle1 = form.settings().tabelle1;
        defaults.tabelle2 = form.settings().tabelle2;
        return defaults;
    }());
    QCOMPARE(form.programFolder(), w.folder.path());
    QCOMPARE(form.settings().dataPath, w.folder.path());
    QCOMPARE(form.settings().netPath, QString());
    QCOMPARE(child<QLabel>(form, "LSonstiges1")->text(), QStringLiteral("Frei1"));
    QCOMPARE(child<QLabel>(form, "LSonstiges2")->text(), QStringLiteral("Frei2"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Which branch runs depends on the test screen. A normal window must lie within the available
    // area and be tall enough for tabelle1 plus FirstStartVehicles rows of the vehicle grid at its
    // default row height.
    if (form.windowState() != Qt::WindowMaximized) {
        QVERIFY(screen.contains(form.geometry()));
        QVERIFY(form.height() >=
                form.settings().tabelle1 +
                    TStammForm::FirstStartVehicles *
                        child<DBGrid>(form, "DBGMaster")->verticalHeader()->defaultSectionSize());
    } else {
        // Maximised only where the form and 15 vehicles would not fit.
        const int rows = TStammForm::FirstStartVehicles *
                         child<DBGrid>(form, "DBGMaster")->verticalHeader()->defaultSectionSize();
        // At least one of the two sums must exceed the screen. A screen on which both would fit
        // must therefore not bring the first start up maximised.
        QVERIFY(form.settings().tabelle1 + rows + 100 > screen.height() ||
                form.settings().tabelle2 + 300 > screen.width());
    }
    // The nine working tables are open; the others wait for their command.
    for (Table* t :
         {form.vehicles(), form.persons(), form.appointments(), form.cashBook(), form.taxes(),
          form.tripLog(), form.repairs(), form.templates(), form.refuellings()})
        QVERIFY2(t->isActive(), qPrintable(t->tableName()));
    // These three tables stay closed at start-up. The search result, for example, is opened later
    // by a search, as aSearchResultIsShownAsSuchAndReadOnly shows.
    for (Table* t : {form.archive(), form.operators(), form.searchResult()})
        QVERIFY(!t->isActive());
    w.show();
    // After start-up the vehicle list is Master.db. A search switches it to Ergebnis.db.
    QCOMPARE(form.currentTableName(), QStringLiteral("Master.db"));
    QVERIFY(w.closeAnswering(Button::Ok));
}

// Each row pairs a stored FensterStatus text with the window state it must produce. Decimal and
// 0x-prefixed hexadecimal are both read. 1 and 0 both give a normal window, 2 (written as 0x2)
// maximised, and 3 minimised. Text that is no number falls back to normal.
void TstStammForm::storedSettingsPlaceTheWindow_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("state");
    QTest::newRow("normal") << "1" << int(Qt::WindowNoState);
    QTest::newRow("maximised, hexadecimal") << "0x2" << int(Qt::WindowMaximized);
    QTest::newRow("minimised") << "3" << int(Qt::WindowMinimized);
    QTest::newRow("as designed") << "0" << int(Qt::WindowNoState);
    QTest::newRow("not a number") << "gross" << int(Qt::WindowNoState);
}

void TstStammForm::storedSettingsPlaceTheWindow() {
    QFETCH(QString, status);
    QFETCH(int, state);
    MainWindowFixture w;
    // The placement values use the same parse: "0x40" for the top gives 64. The height "Hoch" is
    // no number, so the default height is used, which the check expects to be 440. Own1 becomes
    // the caption of the first free field.
    w.presetSettings({{QStringLiteral("FensterStatus"), status},
                      {QStringLiteral("FensterTop"), QStringLiteral("0x40")},
                      {QStringLiteral("FensterLeft"), QStringLiteral("70")},
                      {QStringLiteral("FensterWidth"), QStringLiteral("900")},
                      {QStringLiteral("FensterHeight"), QStringLiteral("Hoch")},
                      {QStringLiteral("Own1"), QStringLiteral("Kühlung; Ladebordwand")}});
    TStammForm& form = w.create();
    QCOMPARE(int(form.windowState()), state);
    // Position and size are compared only for a normal window, where the stored values apply
    // directly.
    if (state == Qt::WindowNoState) {
        QCOMPARE(form.pos(), QPoint(70, 64));
        QCOMPARE(form.size(), QSize(900, 440)); // a height that is no number: its default
    }
    QCOMPARE(child<QLabel>(form, "LSonstiges1")->text(), QStringLiteral("Kühlung; Ladebordwand"));
}

void TstStammForm::cancelOnShutDownKeepsRunningAndWritesNothing() {
    MainWindowFixture w;
    w.presetSettings({{QStringLiteral("Tabelle2"), QStringLiteral("333")}});
    TStammForm& form = w.show();
    // A byte snapshot of the settings file taken after start-up. Comparing it later shows that a
    // refused shut-down wrote nothing.
    const QByteArray before = w.settingsFile();
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    // Through the menu entry, the tool button and the close box alike.
    dialogs.answerButton(Button::Cancel).answerButton(Button::Cancel).answerButton(Button::Cancel);
    w.child<QMenu>(QStringLiteral("Datei1"))
        ->findChild<QAction*>(QStringLiteral("Beenden1"))
        ->trigger();
    test::click(&form, QStringLiteral("TBBeenden"));
    // The queued Cancel refuses the close event, so close() returns false and the form stays
    // visible.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    // All three routes ask the same question. The first prompt's icon and buttons show that it is
    // an OK/Cancel confirmation.
    QCOMPARE(dialogs.messageTexts(), QStringList(3, QStringLiteral("Programm beenden ?")));
    QCOMPARE(dialogs.prompts().at(0).icon, DialogService::Icon::Confirmation);
    QCOMPARE(dialogs.prompts().at(0).buttons, DialogService::Buttons::OkCancel);
    QCOMPARE(w.settingsFile(), before);
    // The test ends with an OK shut-down. After it the form must be hidden, which also keeps
    // cleanup from finding a window left open.
    QVERIFY(w.closeAnswering(Button::Ok));
    QVERIFY(!form.isVisible());
}

void TstStammForm::okOnShutDownWritesEveryValueInOrder() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    // These values are changed only in memory after start-up. They can reach the file only through
    // the OK shut-down that follows.
    form.settings().own2 = QStringLiteral("Anhänger=ja");
    form.settings().linienlaenge = 640;
    form.settings().netPath = QStringLiteral("//server/fuhrpark");
    QVERIFY(w.closeAnswering(Button::Ok));
    const QByteArray file = w.settingsFile();
    // The Programm section must hold exactly these names in exactly this order. Only names are
    // compared, because the table sizes and window values depend on the screen.
    QCOMPARE(
        programSectionNames(file),
        QStringList({"Tabelle1", "Tabelle2", "Hints", "Preview", "Linien", "DruckSetup", "Fahrer",
                     "Time1", "Time2", "Own1", "Own2", "DRPortrait", "LinienLaenge", "FensterTop",
                     "FensterHeight", "FensterLeft", "FensterWidth", "FensterStatus"}));
    SettingsStore store;
    QVERIFY(store.open());
    using settings::Programm;
    // The values are read back through a fresh SettingsStore, so they are compared as stored text.
    // The linienlaenge of 640 is written as "640", Hints as "1" and DRPortrait as "0".
    QCOMPARE(store.readString(Programm, QStringLiteral("Own2")), QStringLiteral("Anhänger=ja"));
    QCOMPARE(store.readString(Programm, QStringLiteral("Linienlaenge")), QStringLiteral("640"));
    QCOMPARE(store.readString(Programm, QStringLiteral("Hints")), QStringLiteral("1"));
    QCOMPARE(store.readString(Programm, QStringLiteral("DRPortrait")), QStringLiteral("0"));
    // The first start comes up maximised on the small test screen.
    QCOMPARE(store.readString(Programm, QStringLiteral("FensterStatus")),
             QString::number(fensterStatusFromWindowState(form.windowState())));
    // The two paths are stored in the Pfade section, not in Programm. The data path is the fixture
    // folder and the net path is the value set above.
    QCOMPARE(store.readString(settings::Pfade, QStringLiteral("Datenpfad")), w.folder.path());
    QCOMPARE(store.readString(settings::Pfade, QStringLiteral("Netzpfad")),
             QStringLiteral("//server/fuhrpark"));
}

// Three forms are built in turn on one fixture, so each create reads the settings file the
// previous OK shut-down wrote.
void TstStammForm::sizesAndStateAreKeptAcrossARestart() {
    MainWindowFixture w;
    w.presetSettings({{QStringLiteral("FensterWidth"), QStringLiteral("1100")},
                      {QStringLiteral("FensterHeight"), QStringLiteral("760")},
                      {QStringLiteral("Tabelle1"), QStringLiteral("330")},
                      {QStringLiteral("Tabelle2"), QStringLiteral("520")}});
    {
        TStammForm& form = w.show();
        // Tabelle1 sets the height of the upper panel POben and Tabelle2 the width of the tab
        // widget, as the presets 330 and 520 show.
        QCOMPARE(child<QWidget>(form, "POben")->height(), 330);
        QCOMPARE(child<QTabWidget>(form, "PageControl1")->width(), 520);
        // The user drags both splitters and moves the window.
        child<QSplitter>(form, "VerticalSplitter")->setSizes({610, 400});
        child<QSplitter>(form, "HorizontalSplitter")->setSizes({360, 300});
        form.move(40, 50);
        QVERIFY(w.closeAnswering(Button::Ok));
    }
    {
        TStammForm& form = w.create();
        // The restored values come from the dragged splitters, not from the presets. The
        // horizontal splitter's first part, 360, becomes tabelle1, and the vertical splitter's
        // first part, 610, becomes tabelle2.
        QCOMPARE(form.settings().tabelle1, 360);
        QCOMPARE(form.settings().tabelle2, 610);
        w.show();
        QCOMPARE(child<QWidget>(form, "POben")->height(), 360);
        QCOMPARE(child<QTabWidget>(form, "PageControl1")->width(), 610);
        QCOMPARE(form.pos(), QPoint(40, 50));
        // Only the position was changed, to 40, 50. The size therefore stays at the preset 1100 by
        // 760.
        QCOMPARE(form.size(), QSize(1100, 760));
        // Closing while minimised brings the next start up minimised, at
        // the size it will have when restored.
        form.setWindowState(Qt::WindowMinimized);
        QVERIFY(w.closeAnswering(Button::Ok));
    }
    TStammForm& form = w.create();
    // FensterStatus 3 means minimised, as the parse in storedSettingsPlaceTheWindow shows. The
    // stored width is still 1100, the normal window's width, not the minimised geometry.
    QCOMPARE(form.settings().fensterStatus, 3);
    QVERIFY(form.isMinimized());
    QCOMPARE(form.settings().fensterWidth, 1100);
}

void TstStammForm::tablesThatCannotBeOpenedAreNamedBeforeTheFolderChooser_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TstStammForm::tablesThatCannotBeOpenedAreNamedBeforeTheFolderChooser() {
    QFETCH(bool, confirm);
    // With no tables in the data folder, start-up first reports that Master.db cannot be read and
    // then offers a folder chooser. The answers are queued before create: OK for the message, then
    // either the backup folder or a cancel for the chooser.
    MainWindowFixture w(MainWindowFixture::Content::NoTables);
    test::TempFolder backups;
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(DialogService::Button::Ok);
    if (confirm)
        dialogs.answerFolder(backups.path());
    else
        dialogs.answerCancel();
    TStammForm& form = w.create();
    // First which table cannot be read (there is no backup to offer), then the chooser.
    QCOMPARE(dialogs.prompts().size(), 2);
    QVERIFY2(dialogs.prompts().at(0).text.contains("„Master.db“ kann nicht gelesen werden"),
             qPrintable(dialogs.prompts().at(0).text));
    QVERIFY(dialogs.prompts().at(0).text.contains("keine Sicherung"));
    QCOMPARE(dialogs.prompts().at(1).kind, ScriptedDialogService::Kind::Folder);
    // A chosen folder replaces only the data path. In both rows the program folder stays the
    // fixture folder, and the vehicle table stays closed and keeps pointing at the fixture folder.
    QCOMPARE(form.settings().dataPath, confirm ? backups.path() : w.folder.path());
    QCOMPARE(form.programFolder(), w.folder.path());
    QVERIFY(!form.vehicles()->isActive());
    QCOMPARE(form.vehicles()->folder(), w.folder.path());
}

void TstStammForm::menusCarryEveryEntrySeparatorAndDisabledState() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    QStringList menus;
    // describe flattens each top-level menu to one line. The whole menu bar, with its separators,
    // sub-menus and disabled entries, is then compared as a single list.
    for (QAction* top : form.menuBar()->actions())
        menus << top->text().remove(QLatin1Char('&')) + QStringLiteral(": ") +
                     describe(top->menu());
    QCOMPARE(menus,
             QStringList(
                 {"Datei: Laden aus Netzpfad | Laden aus Datenpfad | Speichern | Speichern unter | "
                  "Netz Sicherung | Alte Tabellen übernehmen … | - | Exportieren … | "
                  "Tankabrechnung einlesen … | - | Einstellungen | Druckeinrichtung | - | Beenden",
                  "Suchen: Standard | - | Suche eines Fahres | Suche einer Fahrgestellnummer | "
                  "Suche eines Kennzeichens | - | Detail Suche | - | Ordnen nach Kennzeichen | "
                  "Ordnen nach Kfz-Typ | - | Diagramme",
                  "Drucken: Aktuelle Fahrzeugliste | Personenliste | Personendetail | "
                  "Steuern/Versicherung > [Details (aus) | Liste (aus)] (aus) | Termine (aus) | "
                  "Ausgaben (aus) | Fahrtenbuch (aus) | Tankbericht (aus) | Reparaturbericht (aus)",
                  "Editierung: Fahrzeug > [Fahrzeug | Modell | Bezeichnung | Status | Zustand | "
                  "Erlaubnisse | Treibstoff] | Termine > [Termin Art] | Ausgaben > [Ausgabe Art] | "
                  "Reparaturen > [Art der Reparatur]",
                  "Aktionen: Fahrer-Menü | - | Fahrzeug löschen (aus)",
                  "Sonstiges: Währungstaschenrechner | - | Passwort ändern (aus) | - | "
                  "System - Operation (aus) | -",
                  "Hilfe: Hilfe | - | Sonstiges | - | Auszeichnungen (aus)"}));
    QCOMPARE(w.child<QMenu>(QStringLiteral("Suchen1"))->toolTip(),
             QStringLiteral("Suchen, Auswerten & ordnen"));
    // The entries without a command do nothing, whatever tab is shown.
    for (int tab = 0; tab < child<QTabWidget>(form, "PageControl1")->count(); ++tab) {
        child<QTabWidget>(form, "PageControl1")->setCurrentIndex(tab);
        for (const char* name :
             {"Fahrzeuglschen1", "Passwortndern1", "SystemOperation1", "Auszeichnungen1"})
            QVERIFY(!form.findChild<QAction*>(QLatin1String(name))->isEnabled());
    }
}

void TstStammForm::toolBarButtonsInOrderWithTheirHints() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    QStringList buttons;
    // Each tool button under TopPanel is collected, in the order findChildren returns them, as
    // name=tooltip. "/text" is added only where the button shows a non-blank caption and is not
    // icon-only. Only TBStandard qualifies, and its caption keeps its trailing spaces.
    for (QToolButton* b : child<QWidget>(form, "TopPanel")->findChildren<QToolButton*>())
        buttons << b->objectName() + QLatin1Char('=') + b->toolTip() +
                       (b->text().trimmed().isEmpty() ||
                                b->toolButtonStyle() == Qt::ToolButtonIconOnly
                            ? QString()
                            : QLatin1Char('/') + b->text());
    QCOMPARE(
        buttons,
        QStringList({"TBBeenden=Programm beenden", "TBDrucken=Drucken der aktuellen Fahrzeugliste",
                     "TBSKennzeichen=Nach Kennzeichen suchen", "TBSFahrer=Suche eines Fahres",
                     "TBExpert=Detail Suche",
                     "TBLoeschen=Aktuelles Fahrzeug in das Archiv verschieben",
                     "TBStandard=/Standard  ", "TBFahrer=Fahrer-Menü",
                     "TBEuro=Währungstaschenrechner", "TBDiagramme=Diagramme", "TBHelp=Hilfe"}));
}

void TstStammForm::hintsFollowTheSetting() {
    MainWindowFixture w;
    // The preset turns hints off. The same button must show no tip while hints are off and show
    // one after hints are switched on and applied.
    w.presetSettings({{QStringLiteral("Hints"), QStringLiteral("0")}});
    TStammForm& form = w.show();
    auto* button = w.child<QToolButton>(QStringLiteral("TBLoeschen"));
    // Sends the tool-tip help event a hover would produce at a point inside the button and reports
    // whether a tip became visible. It then hides the tip, so the next call starts with none
    // shown.
    auto askForHint = [button] {
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &event);
        const bool shown = QToolTip::isVisible();
        QToolTip::hideText();
        return shown;
    };
    QVERIFY(!askForHint());
    form.settings().hints = true;
    // The changed flag is applied through ApplySettings before the tip is asked for again.
    form.ApplySettings();
    QVERIFY(askForHint());
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstStammForm::tabSwitchEnablesOnlyTheReportOfTheShownTab_data() {
    QTest::addColumn<int>("tab");
    // Each tab index maps to the one report entry that must be enabled while that tab is shown.
    // Tab 0, Allgemeine Angaben, enables none.
    QTest::addColumn<QString>("enabled"); // the one report entry, empty for none
    QTest::newRow("Termine") << 1 << "Termine2";
    QTest::newRow("Versicherung + Steuren") << 2 << "SteuernVersicherung1";
    QTest::newRow("Ausgaben") << 3 << "Ausgaben2";
    QTest::newRow("Fahrtenbuch") << 4 << "Fahrtenbuch1";
    QTest::newRow("Tanken") << 5 << "Tankbericht1";
    QTest::newRow("Reparaturen") << 6 << "Reparaturbericht1";
    QTest::newRow("back to Allgemeine Angaben") << 0 << "";
}

void TstStammForm::tabSwitchEnablesOnlyTheReportOfTheShownTab() {
    QFETCH(int, tab);
    QFETCH(QString, enabled);
    MainWindowFixture w;
    TStammForm& form = w.create();
    const QStringList entries{"Termine2",     "SteuernVersicherung1", "Ausgaben2",
                              "Fahrtenbuch1", "Tankbericht1",         "Reparaturbericht1"};
    // Some of the names are sub-menus, and for those the enabled state belongs to the menu's own
    // action. So a QMenu with the name is tried first, and a plain QAction is looked up otherwise.
    auto enabledEntries = [&] {
        QStringList on;
        for (const QString& name : entries) {
            auto* menu = form.findChild<QMenu*>(name);
            QAction* action = menu ? menu->menuAction() : form.findChild<QAction*>(name);
            if (action->isEnabled())
                on << name;
        }
        return on;
    };
    // Before any tab switch, none of the six report entries is enabled.
    QCOMPARE(enabledEntries(), QStringList());
    child<QTabWidget>(form, "PageControl1")
        ->setCurrentIndex(tab == 0 ? 5 : (tab + 1) % 7); // from another tab
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(tab);
    QCOMPARE(enabledEntries(), enabled.isEmpty() ? QStringList() : QStringList{enabled});
    // The Steuern/Versicherung tab also enables both entries of its sub-menu, Details and Liste.
    if (tab == 2) {
        QVERIFY(form.findChild<QAction*>(QStringLiteral("Details1"))->isEnabled());
        QVERIFY(form.findChild<QAction*>(QStringLiteral("Liste1"))->isEnabled());
    }
}

void TstStammForm::gridsShowTheirColumnsAndWidths() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    // Lists the header titles in model order. A width is added only where the grid's column list
    // gives one above zero. value() falls back to DBGridColumn({}) for indexes past the end of the
    // list.
    auto describeGrid = [](DBGrid* grid) {
        QStringList columns;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            const int width = grid->columnList().value(c, DBGridColumn({})).width;
            columns << (width > 0 ? QStringLiteral("%1 (%2)").arg(title).arg(width) : title);
        }
        return columns.join(QStringLiteral(", "));
    };
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGMaster")),
             QStringLiteral("Kennzeichen, Marke, Modell, Status, Fahrgestell, Fahrer"));
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGTermine")),
             QStringLiteral("Fahrzeug, Datum, Art (200), Bemerkung (500)"));
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGKasse")),
             QStringLiteral("Fahrzeug, Datum, Art (200), Betrag (80), Bemerkung (300)"));
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGFahrtenbuch")),
             QStringLiteral("Fahrzeug, Abfahrt Datum, Abfahrt Zeit, Abfahrt Ort, Ankunft Datum, "
                            "Ankunft Zeit, Ankunft Ort, Strecke (km), Fahrzeit, Bemerkung"));
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGTanken")),
             QStringLiteral("Kennzeichen, Fahrer (200), Km-Stand, Km, Liter, Durchschnitt, "
                            "Literpreis, Betrag, Datum"));
    QCOMPARE(describeGrid(child<DBGrid>(form, "DBGReparaturen")),
             QStringLiteral("Kennzeichen, Fahrer (180), Kilometerstand, Art der Reparatur (400), "
                            "Kosten, Reparaturtage, Ausfallkosten, Datum"));
    // Besides the listed width, the view's real width of column 3, Bemerkung, must be the same
    // 500.
    QCOMPARE(child<DBGrid>(form, "DBGTermine")->columnWidth(3), 500);
    QStringList tabs;
    for (int i = 0; i < child<QTabWidget>(form, "PageControl1")->count(); ++i)
        tabs << child<QTabWidget>(form, "PageControl1")->tabText(i);
    // The tab titles, left to right. Their positions match the tab indexes used in the tab-switch
    // data.
    QCOMPARE(tabs, QStringList({"Allgemeine Angaben", "Termine", "Versicherung + Steuren",
                                "Ausgaben", "Fahrtenbuch", "Tanken", "Reparaturen"}));
    QCOMPARE(child<QTextEdit>(form, "RichEdit1")->toolTip(),
             QStringLiteral("Termine diesen Monat"));
    QCOMPARE(child<QTextEdit>(form, "RichEdit2")->toolTip(),
             QStringLiteral("Termine nächsten Monat"));
}

void TstStammForm::everyTabFollowsTheCurrentVehicle() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    QVERIFY(form.vehicles()->recordCount() >= 3);
    // Row 2 and then row 0 are made current, so the second pass really moves back. In each pass
    // the record fields and every detail grid must follow the vehicle now selected.
    for (int row : {2, 0}) {
        child<DBGrid>(form, "DBGMaster")->setFocus();
        child<DBGrid>(form, "DBGMaster")
            ->setCurrentIndex(child<DBGrid>(form, "DBGMaster")->model()->index(row, 0));
        const QString plate = form.vehicles()->asString(QStringLiteral("Kennzeichen"));
        QCOMPARE(w.child<DBEdit>(QStringLiteral("DBEKennzeichen"))->text(), plate);
        QCOMPARE(w.child<DBLookupComboBox>(QStringLiteral("DBLCBMarke"))->shownText(),
                 form.vehicles()->asString(QStringLiteral("Marke")));
        for (DBGrid* grid :
             {child<DBGrid>(form, "DBGTermine"), child<DBGrid>(form, "DBGFahrtenbuch"),
              child<DBGrid>(form, "DBGKasse"), child<DBGrid>(form, "DBGTanken"),
              child<DBGrid>(form, "DBGReparaturen")}) {
            // Column 0 of each detail grid holds the plate. The list must not be empty, and every
            // entry must equal the current plate, so a grid that is not filtered fails.
            const QStringList plates = columnOf(grid, 0);
            QVERIFY2(!plates.isEmpty(), qPrintable(grid->objectName()));
            QCOMPARE(plates, QStringList(plates.size(), plate));
        }
        // The tax data is one record shown in edit fields, so it is checked through the table's
        // current record and the DBEVersicherer field.
        QCOMPARE(form.taxes()->asString(QStringLiteral("Kennzeichen")), plate);
        QCOMPARE(w.child<DBEdit>(QStringLiteral("DBEVersicherer"))->text(),
                 form.taxes()->asString(QStringLiteral("Versicherer")));
    }
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstStammForm::vehicleAndDetailRowsAreEditedAndSaved() {
    // Empty content means the inserted vehicle is the only one and every detail table starts
    // empty.
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    TStammForm& form = w.show();
    // A new vehicle through the navigator and the record form.
    auto* navigator = w.child<DBNavigator>(QStringLiteral("DBNavigator1"));
    navigator->clickButton(DBNavigator::Insert);
    test::replaceText(&form, QStringLiteral("DBEKennzeichen"), QStringLiteral("B-ÜV 7"));
    // The date is typed as 1.4.2019 and read back as 01.04.2019. Checking the Winterreifen radio
    // button stores that word in Bereifung.
    test::replaceText(&form, QStringLiteral("DBDEErstzulassung"), QStringLiteral("1.4.2019"));
    test::setChecked(&form, QStringLiteral("RBWinterreifen"), true);
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Ok); // the driver check: no driver assigned
    navigator->clickButton(DBNavigator::Post);
    QCOMPARE(dialogs.messageTexts(),
             QStringList{QStringLiteral("Diesem Fahrzeug wurde kein Fahrer zugeordnet")});
    QCOMPARE(form.vehicles()->state(), DataSet::State::Browse);
    QCOMPARE(form.vehicles()->asString(QStringLiteral("Erstzulassung")),
             QStringLiteral("01.04.2019"));
    QCOMPARE(form.vehicles()->asString(QStringLiteral("Bereifung")),
             QStringLiteral("Winterreifen"));
    // An appointment typed into the grid belongs to the vehicle.
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    DBGrid* dates = child<DBGrid>(form, "DBGTermine");
    dates->setFocus();
    QTest::keyClick(dates, Qt::Key_Down); // begins the first row of the empty grid
    QCOMPARE(dates->model()->rowCount(), 1);
    // Makes a cell in row 0 current, opens its editor with F2 and types the text followed by a
    // newline to commit it. The date is typed without separators, as 24122026, and must be stored
    // as 24 December 2026.
    auto typeInto = [dates](int column, const QString& text) {
        dates->setCurrentIndex(dates->model()->index(0, column));
        QTest::keyClick(dates, Qt::Key_F2);
        test::typeText(QApplication::focusWidget(), text + QLatin1Char('\n'));
        QApplication::processEvents(); // the editor commits from a queued call
    };
    typeInto(1, QStringLiteral("24122026"));
    typeInto(2, QStringLiteral("Hauptuntersuchung"));
    child<DBGrid>(form, "DBGMaster")->setFocus(); // leaving the grid saves the row
    QCOMPARE(form.appointments()->state(), DataSet::State::Browse);
    // A separate Table on the same folder reads what reached the file, independent of the form's
    // own data sets.
    Table check(w.folder.path(), QStringLiteral("Termine.DB"));
    check.open();
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.asString(QStringLiteral("Fahrzeug")), QStringLiteral("B-ÜV 7"));
    QCOMPARE(check.asDate(QStringLiteral("Datum")), QDate(2026, 12, 24));
    QCOMPARE(check.asString(QStringLiteral("Art")), QStringLiteral("Hauptuntersuchung"));
    // Tax data for a vehicle that has none yet: typing begins its row.
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(2);
    // On the tax tab no navigator insert is used: typing the rate 12,50 begins the row and
    // DBNavigator2 posts it. It must read back as 12.5.
    test::replaceText(&form, QStringLiteral("DBESteuersatz"), QStringLiteral("12,50"));
    w.child<DBNavigator>(QStringLiteral("DBNavigator2"))->clickButton(DBNavigator::Post);
    Table tax(w.folder.path(), QStringLiteral("Steuer.db"));
    tax.open();
    QCOMPARE(tax.recordCount(), 1);
    QCOMPARE(tax.asString(QStringLiteral("Kennzeichen")), QStringLiteral("B-ÜV 7"));
    QCOMPARE(tax.asFloat(QStringLiteral("Steuersatz")), 12.5);
    // A repair is dated today unless another day is typed; an untouched new
    // repair row is still dropped.
    Clock::setToday(QDate(2026, 12, 12));
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(6);
    form.repairs()->append();
    QCOMPARE(form.repairs()->asDate(QStringLiteral("Datum")), QDate(2026, 12, 12));
    form.repairs()->setValue(QStringLiteral("Kosten"), 99.0);
    form.repairs()->post();
    // A second append, then first(), moves off the untouched new row. A count of 1 shows that this
    // row was dropped and only the one with costs was kept.
    form.repairs()->append();
    form.repairs()->first();
    QCOMPARE(form.repairs()->recordCount(), 1);
    Clock::reset();
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstStammForm::aResultWithoutTheVehicleFieldsIsRefused() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    // A table without the vehicle fields cannot become the vehicle list.
    form.vehicles()->close();
    form.vehicles()->setTableName(QStringLiteral("Personen.db"));
    // Opening a table without the vehicle fields must throw EngineError. Reopening Master.db
    // afterwards shows the data set is still usable after the refused open.
    QVERIFY_THROWS_EXCEPTION(EngineError, form.vehicles()->open());
    form.vehicles()->setTableName(QStringLiteral("Master.db"));
    form.vehicles()->open();
    QVERIFY(form.vehicles()->recordCount() > 0);
}

// A value typed into a form field or a grid cell and not saved, then
// "Programm beenden" > OK: "Änderungen speichern?" decides its fate.
void TstStammForm::unsavedEditsAreAskedForOnClose_data() {
    QTest::addColumn<bool>("inGrid");
    QTest::addColumn<Button>("answer");
    // Six rows: a form field or a cash-book cell, each answered with Yes, No or Cancel. Row names
    // join the place with the German button word, for example "form field, Ja".
    for (bool grid : {false, true}) {
        const char* where = grid ? "cash-book cell" : "form field";
        QTest::newRow(qPrintable(QStringLiteral("%1, Ja").arg(where))) << grid << Button::Yes;
        QTest::newRow(qPrintable(QStringLiteral("%1, Nein").arg(where))) << grid << Button::No;
        QTest::newRow(qPrintable(QStringLiteral("%1, Abbrechen").arg(where)))
            << grid << Button::Cancel;
    }
}

void TstStammForm::unsavedEditsAreAskedForOnClose() {
    QFETCH(bool, inGrid);
    QFETCH(Button, answer);
    MainWindowFixture w;
    TStammForm& form = w.show();
    // The driver check is turned off so that saving a vehicle asks nothing more. The test expects
    // exactly two prompts.
    form.settings().driverCheck = false;
    const QString typed = QStringLiteral("Elbtunnel");
    // Counts stored records holding the typed text through a fresh Query on the fixture folder, so
    // only what reached the tables counts. The cell is checked in Kasse.Bemerkung and the form
    // field in Master.Leistung.
    auto storedCount = [&] {
        Query q;
        q.setFolder(w.folder.path());
        q.setSql(inGrid ? QStringLiteral("SELECT * FROM Kasse WHERE Bemerkung = \"Elbtunnel\"")
                        : QStringLiteral("SELECT * FROM Master WHERE Leistung = \"Elbtunnel\""));
        q.open();
        return q.recordCount();
    };
    // The data set whose pending edit must survive a Cancel: the cash book for the cell, the
    // vehicles for the form field.
    DataSet* edited = inGrid ? static_cast<DataSet*>(form.cashBook()) : form.vehicles();
    if (inGrid) {
        child<QTabWidget>(form, "PageControl1")->setCurrentIndex(3);
        DBGrid* cash = child<DBGrid>(form, "DBGKasse");
        QVERIFY(cash->model()->rowCount() > 0);
        cash->setFocus();
        cash->setCurrentIndex(cash->model()->index(0, 4)); // "Bemerkung"
        QTest::keyClick(cash, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != cash);
        // Ctrl+A selects the cell's old text, so the typed text replaces it instead of being
        // appended.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        test::typeText(editor, typed); // half typed: the editor is still open
    } else {
        test::replaceText(&form, QStringLiteral("DBELeistung"), typed);
    }
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    // OK answers the shut-down question and the row's answer goes to the save question. Exactly
    // two prompts show that nothing else was asked in between.
    dialogs.answerButton(Button::Ok).answerButton(answer);
    const bool closed = form.close();
    QCOMPARE(dialogs.prompts().size(), 2);
    QCOMPARE(dialogs.prompts().at(1).text, TStammForm::SaveChangesQuestion);
    QCOMPARE(dialogs.prompts().at(1).buttons, DialogService::Buttons::YesNoCancel);
    // Yes and No both let the close go ahead, while Cancel keeps the form open. Only Yes stores
    // the text, so the count is 1 for Yes and 0 otherwise.
    QCOMPARE(closed, answer != Button::Cancel);
    QCOMPARE(storedCount(), answer == Button::Yes ? 1 : 0);
    if (answer == Button::Cancel) {
        // Still there, still editable, nothing lost.
        QVERIFY(edited->isEditing());
        QCOMPARE(
            edited->asString(inGrid ? QStringLiteral("Bemerkung") : QStringLiteral("Leistung")),
            typed);
        // The pending edit is dropped here, so the final OK shut-down has no unsaved changes left
        // to ask about.
        edited->cancel();
        QVERIFY(w.closeAnswering(Button::Ok));
    }
}

// With the real message boxes: a box takes the focus from a half-typed cell,
// and the row must still wait for the answer rather than be saved by that.
void TstStammForm::aHalfTypedCellWaitsForTheAnswerOfARealMessageBox() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    DialogService::install(nullptr); // the message boxes of the program
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(3);
    DBGrid* cash = child<DBGrid>(form, "DBGKasse");
    cash->setFocus();
    cash->setCurrentIndex(cash->model()->index(0, 4)); // "Bemerkung"
    QTest::keyClick(cash, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != cash);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    test::typeText(editor, QStringLiteral("Elbtunnel"));
    QStringList asked;
    // Returns one step for the modal driver. The step records the open box's text and clicks the
    // button whose caption matches, and fails if the dialog is no message box or has no such
    // button.
    auto press = [&asked](const QString& button) {
        return [&asked, button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            asked << box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == button) {
                    b->click();
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("no button %1").arg(button)));
        };
    };
    test::ModalDriver driver;
    // The steps run in order as the modal boxes open: OK to the shut-down question, then Nein to
    // the save question.
    driver.then(press(QStringLiteral("OK"))).then(press(QStringLiteral("Nein")));
    QVERIFY(form.close());
    // finished() shows that both steps ran, so both boxes really appeared. The recorded texts then
    // show their order.
    QVERIFY(driver.finished());
    QCOMPARE(asked,
             QStringList({QStringLiteral("Programm beenden ?"), TStammForm::SaveChangesQuestion}));
    Query saved;
    saved.setFolder(w.folder.path());
    saved.setSql(QStringLiteral("SELECT * FROM Kasse WHERE Bemerkung = \"Elbtunnel\""));
    saved.open();
    // No record holds the text. The box that took the focus from the open editor did not commit
    // the row before Nein was given.
    QCOMPARE(saved.recordCount(), 0);
}

// After a search the list says that it shows a result, and the result is
// not edited (an edit there would never reach the register).
void TstStammForm::aSearchResultIsShownAsSuchAndReadOnly() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    form.settings().driverCheck = false;
    auto* bar = w.child<QWidget>(QStringLiteral("PSuchergebnis"));
    auto* plate = w.child<QLineEdit>(QStringLiteral("DBEKennzeichen"));
    // The search bar is visible only while a search result is listed, so it starts hidden.
    QVERIFY(!bar->isVisible());
    const int vehicles = form.vehicles()->recordCount();
    // An edit pending in the register is saved before the list switches.
    test::replaceText(&form, QStringLiteral("DBELeistung"), QStringLiteral("77 kW"));
    // Ordering by vehicle type produces Ergebnis.db with every vehicle. The label therefore names
    // the count taken before the switch.
    form.findChild<QAction*>(QStringLiteral("OrdnennachKfzTyp1"))->trigger();
    QCOMPARE(form.currentTableName(), QStringLiteral("Ergebnis.db"));
    QVERIFY(bar->isVisible());
    QCOMPARE(
        w.child<QLabel>(QStringLiteral("LSuchergebnis"))->text(),
        QStringLiteral("Suchergebnis: %1 Fahrzeuge – Standard zeigt wieder alle").arg(vehicles));
    QVERIFY(form.windowTitle().contains(QStringLiteral("Suchergebnis")));
    // The result is shown read-only in three ways: the plate field is read-only, the first cell of
    // the grid is not editable, and edit() on the data set throws EngineError.
    QVERIFY(plate->isReadOnly());
    QVERIFY(!(child<DBGrid>(form, "DBGMaster")
                  ->model()
                  ->flags(child<DBGrid>(form, "DBGMaster")->model()->index(0, 0)) &
              Qt::ItemIsEditable));
    QVERIFY_THROWS_EXCEPTION(EngineError, form.vehicles()->edit());
    // Moving to the archive is refused with the hint.
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Ok);
    // The handler is called directly. The one queued OK is taken by the read-only hint, and the
    // vehicle count is unchanged.
    form.TBLoeschenClick();
    QCOMPARE(dialogs.messageTexts(), QStringList{TStammForm::ReadOnlyResultHint});
    QCOMPARE(form.vehicles()->recordCount(), vehicles);
    // "Standard" in the bar: the register again, editable.
    test::click(&form, QStringLiteral("TBSuchergebnisStandard"));
    QCOMPARE(form.currentTableName(), QStringLiteral("Master.db"));
    QVERIFY(!bar->isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("QV-Pendrova"));
    QVERIFY(!plate->isReadOnly());
    // The edit typed before the search must now be stored exactly once. This shows it was saved
    // when the list switched.
    Query saved;
    saved.setFolder(w.folder.path());
    saved.setSql(QStringLiteral("SELECT * FROM Master WHERE Leistung = \"77 kW\""));
    saved.open();
    QCOMPARE(saved.recordCount(), 1);
    QVERIFY(w.closeAnswering(Button::Ok));
}

// Ctrl+Delete in a grid and "Termin löschen" ask first and name what goes.
void TstStammForm::deletionsAskNamingWhatGoes() {
    MainWindowFixture w;
    TStammForm& form = w.show();
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    DBGrid* dates = child<DBGrid>(form, "DBGTermine");
    QVERIFY(dates->model()->rowCount() > 0);
    const int count = form.appointments()->recordCount();
    dates->setFocus();
    // Column 2 is Art. Its value is read so the check can confirm that both prompts name it.
    dates->setCurrentIndex(dates->model()->index(0, 2));
    const QString kind = form.appointments()->asString(QStringLiteral("Art"));
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Cancel);
    // With Cancel, Ctrl+Delete keeps the count. The question starts with the grid's confirm text
    // and names the kind.
    QTest::keyClick(dates, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(form.appointments()->recordCount(), count);
    QVERIFY(dialogs.messageTexts().at(0).startsWith(DBGrid::ConfirmDeleteText));
    QVERIFY(dialogs.messageTexts().at(0).contains(kind));

    auto* entry = form.findChild<QAction*>(QStringLiteral("Lschen1"));
    QCOMPARE(entry->text().remove(QLatin1Char('&')), QStringLiteral("Termin löschen"));
    // The Termin löschen entry is also among the cash-book grid's actions.
    QVERIFY(child<DBGrid>(form, "DBGKasse")->actions().contains(entry));
    // No, then Yes: the first trigger keeps the record and the second removes exactly one.
    dialogs.answerButton(Button::No).answerButton(Button::Yes);
    entry->trigger();
    QCOMPARE(form.appointments()->recordCount(), count);
    QVERIFY(dialogs.messageTexts().at(1).startsWith(QStringLiteral("Termin löschen?")));
    QVERIFY(dialogs.messageTexts().at(1).contains(kind));
    entry->trigger();
    QCOMPARE(form.appointments()->recordCount(), count - 1);
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstStammForm::aLongFreeFieldCaptionKeepsTheFormsColumns() {
    MainWindowFixture w;
    // The caption is one long sentence repeated four times. The label must stay within 130 pixels
    // and keep the full text as its tool tip, while the fields beside it keep at least 150 and 80
    // pixels.
    const QString caption =
        QStringLiteral("Tankkarte der Niederlassung Hamburg-Harburg ").repeated(4);
    w.presetSettings({{QStringLiteral("Own1"), caption},
                      {QStringLiteral("FensterWidth"), QStringLiteral("1250")},
                      {QStringLiteral("FensterHeight"), QStringLiteral("800")},
                      {QStringLiteral("Tabelle2"), QStringLiteral("900")}});
    TStammForm& form = w.show();
    auto* label = w.child<QLabel>(QStringLiteral("LSonstiges1"));
    auto* plate = w.child<QWidget>(QStringLiteral("DBEKennzeichen"));
    auto* power = w.child<QWidget>(QStringLiteral("DBELeistung"));
    QCOMPARE(child<QTabWidget>(form, "PageControl1")->width(), 900);
    QVERIFY(label->width() <= 130);
    QCOMPARE(label->toolTip(), caption);
    QVERIFY2(plate->width() >= 150, qPrintable(QString::number(plate->width())));
    QVERIFY2(power->width() >= 80, qPrintable(QString::number(power->width())));
    // Both columns stay within the tab area.
    QWidget* page = w.child<QWidget>(QStringLiteral("SBAllgemein"));
    // The right edge of the power field, mapped into the page's coordinates, must not pass the
    // page's width.
    const QPoint powerRight = power->mapTo(page, QPoint(power->width(), 0));
    QVERIFY2(powerRight.x() <= page->width(), qPrintable(QString::number(powerRight.x())));
    QVERIFY(w.closeAnswering(Button::Ok));
}

// Every entry of every menu can be chosen by its letter: each carries an
// access letter, unique within its menu.
void TstStammForm::everyMenuEntryHasItsOwnAccessLetter() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    // Checks one menu. The first '&' in each entry's text marks its letter, which must exist and
    // must not be the last character. Letters compare without case and must be unique within the
    // menu, and each sub-menu is checked with a letter set of its own.
    std::function<void(const QMenu*)> check = [&](const QMenu* menu) {
        QSet<QChar> letters;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            const QChar letter = text.at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(menu->title() + ": " + text));
            letters.insert(letter);
            if (action->menu())
                check(action->menu());
        }
    };
    // Runs the check over each top-level menu of the menu bar.
    for (QAction* top : form.menuBar()->actions())
        check(top->menu());
}

// The backup folders belong to the data folder they were set for.
void TstStammForm::backupFoldersAreKeptPerDataFolder() {
    // Three folders take part: the fixture's data folder, another folder with tables, and one used
    // as the data and net paths of the first form.
    MainWindowFixture w(MainWindowFixture::Content::Empty);
    test::TempFolder other;
    other.withTables();
    test::TempFolder backups;
    {
        TStammForm& form = w.create();
        // The data path becomes the third folder and the net path its netz subfolder. The OK
        // shut-down stores both for the fixture folder.
        form.settings().dataPath = backups.path();
        form.settings().netPath = backups.filePath(QStringLiteral("netz"));
        QVERIFY(w.closeAnswering(Button::Ok));
        // The first form is destroyed before another is built on the other folder.
        w.form.reset();
    }
    {
        // A form built on the other folder must start with that folder as its data path and with
        // no net path. The first folder's values therefore do not carry over.
        TStammForm second(other.path());
        QCOMPARE(second.settings().dataPath, other.path()); // not the first fleet's folder
        QCOMPARE(second.settings().netPath, QString());
    }
    // Building on the fixture folder again brings back the paths stored for it.
    TStammForm& again = w.create();
    QCOMPARE(again.settings().dataPath, backups.path());
    QCOMPARE(again.settings().netPath, backups.filePath(QStringLiteral("netz")));
}

void TstStammForm::helpOpensAtItsContents() {
    MainWindowFixture w;
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    TStammForm& form = w.create();
    // Without the help file: a message, no empty window.
    dialogs.answerButton(Button::Ok);
    form.findChild<QAction*>(QStringLiteral("Hilfe2"))->trigger();
    QCOMPARE(dialogs.messageTexts().size(), 1);
    QVERIFY(dialogs.messageTexts().at(0).contains(QStringLiteral("PDrov.html")));
    // A minimal help file with text before an h1 whose id is Inhaltsangabe, so opening at the top
    // would not do.
    w.folder.writeFile(QStringLiteral("language/PDrov.html"),
                       QByteArrayLiteral("<html><body><p>Vorwort</p>"
                                         "<h1 id=\"Inhaltsangabe\">Inhalt</h1></body></html>"));
    form.findChild<QAction*>(QStringLiteral("Hilfe2"))->trigger();
    HelpWindow* help = nullptr;
    // The help window is found by searching the visible top-level widgets for a HelpWindow.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* h = qobject_cast<HelpWindow*>(top); h && h->isVisible())
            help = h;
    }
    QVERIFY(help);
    // It must open at the Inhaltsangabe fragment.
    QCOMPARE(help->browser()->source().fragment(), QStringLiteral("Inhaltsangabe"));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Inhalt")));
    // Shutting down closes the help window with the program.
    w.show();
    QVERIFY(w.closeAnswering(Button::Ok));
    // Shutting down hides the help window as well, so cleanup finds no window left open.
    QVERIFY(!help->isVisible());
}

void TstStammForm::shippedHelpFileHasItsContentsAndNoBrokenLinks() {
    // Checks the help file shipped in the source tree. Every <a name> anchor is collected,
    // Inhaltsangabe must be among them, and every in-page href must point at a collected anchor.
    // Example: href="#Kap2" passes only if <a name="Kap2" is present.
    QFile file(QStringLiteral(QV_SOURCE_DATA_DIR "/language/PDrov.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QSet<QString> anchors;
    // static builds each regular expression once instead of on every call.
    static const QRegularExpression name(QStringLiteral("<a name=\"([^\"]+)\""));
    for (const auto& m : name.globalMatch(html))
        anchors.insert(m.captured(1));
    QVERIFY(anchors.contains(QStringLiteral("Inhaltsangabe")));
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (const auto& m : link.globalMatch(html))
        QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
    // The viewer finds the topic in the document.
    HelpWindow help;
    // showTopic must accept the file and topic, and the loaded document must contain the topic's
    // text.
    QVERIFY(help.showTopic(file.fileName(), QStringLiteral("Inhaltsangabe")));
    QVERIFY(help.browser()->document()->toPlainText().contains(QStringLiteral("Inhaltsangabe")));
}

// QTEST_MAIN builds the application and runs every private slot in declaration order. The moc
// include supplies the meta-object for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TstStammForm)
#include "tst_stammform.moc"
