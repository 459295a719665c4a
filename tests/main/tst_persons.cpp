// The persons register: the display name rule, the persons window opened by
// the driver command and by the tool bar, and leaving it.
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBLookupComboBox.h"
#include "main/DriverSuitability.h"
#include "store/EngineError.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Button = DialogService::Button;
using Icon = DialogService::Icon;

class TstPersons : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void displayNameIsSurnameCommaBlankFirstName_data();
    void displayNameIsSurnameCommaBlankFirstName();
    void refusedPersonStaysInEditMode_data();
    void refusedPersonStaysInEditMode();
    void renamedPersonNoLongerMatchesOldDriverTexts();
    void driverCommandClosesTheVehiclesWhileTheWindowIsOpen();
    void toolBarOpensTheWindowWithoutModalityAndBoundGrid();
    void closingWithAnUnsaveableChangeKeepsTheWindow();
    void escapeClosesLikeTheCloseButton();
    void escapeUndoesTheFieldBeforeTheRecord();
    void windowCommandsOpenThePersonsWindow();
    void permitButtonsEditThePermitList();
    void deletingAPersonAsksNamingTheVehicles();

private:
    // The scripted dialog service installed for the current test. It answers the dialogs from the
    // answers queued on it, and cleanup checks that all of them were used.
    ScriptedDialogService* m_dialogs = nullptr;
};

void TstPersons::init() {
    m_dialogs = &ScriptedDialogService::install();
}

// Each test must use every scripted answer and close every window it opened, or the test that left
// them fails.
void TstPersons::cleanup() {
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TstPersons::displayNameIsSurnameCommaBlankFirstName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("display");
    QTest::newRow("plain") << "Müller"
                           << "Hans"
                           << "Müller, Hans";
    // Blanks at either end of both parts are kept in the display name, not trimmed.
    QTest::newRow("blanks kept") << " von Lee"
                                 << "Ann "
                                 << " von Lee, Ann ";
    QTest::newRow("double name") << "Schmidt-Özdemir"
                                 << "Jana Maria"
                                 << "Schmidt-Özdemir, Jana Maria";
    // 80 + 2 + 38 = 120 characters, the longest display name accepted. One more first-name
    // character is refused in the cases below.
    QTest::newRow("longest that fits")
        << QString(80, 'N') << QString(38, 'V') << QString(80, 'N') + ", " + QString(38, 'V');
}

void TstPersons::displayNameIsSurnameCommaBlankFirstName() {
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    QFETCH(QString, display);
    MainWindowFixture w(StartUpOnEmptyTables);
    // Whatever was in the field before is replaced, new record or changed.
    appendRecord(w.persons(), {{"Name", "X"}, {"Vorname", "Y"}, {"Anzeige", "alt"}});
    // A separately opened table shows what reached the file. The rule already replaced the old
    // text on append.
    QCOMPARE(w.openAlone("Personen.db")->asString("Anzeige"), QStringLiteral("X, Y"));
    // Editing and posting runs the rule again for a changed record.
    w.persons().edit();
    w.persons().setValue("Name", name);
    w.persons().setValue("Vorname", firstName);
    w.persons().post();
    QCOMPARE(w.openAlone("Personen.db")->asString("Anzeige"), display);
}

void TstPersons::refusedPersonStaysInEditMode_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("message");
    QTest::newRow("no surname") << ""
                                << "Hans"
                                << "Feld „Name“ muss einen Wert haben.";
    QTest::newRow("no first name") << "Müller"
                                   << ""
                                   << "Feld „Vorname“ muss einen Wert haben.";
    // 80 + 2 + 39 = 121 characters, one over the limit of 120.
    QTest::newRow("together too long")
        << QString(80, 'N') << QString(39, 'V')
        << "Name und Vorname sind zusammen zu lang: Der angezeigte Name „Name, Vorname“ darf "
           "höchstens 120 Zeichen haben.";
}

void TstPersons::refusedPersonStaysInEditMode() {
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    QFETCH(QString, message);
    MainWindowFixture w(StartUpOnEmptyTables);
    w.persons().append();
    w.persons().setValue("Name", name);
    w.persons().setValue("Vorname", firstName);
    // The refused post throws an EngineError carrying the message that the user would see.
    try {
        w.persons().post();
        QFAIL("the person was saved");
    } catch (const EngineError& error) {
        QCOMPARE(error.message(), message);
    }
    QVERIFY(w.persons().isEditing());
    // A second table opened on the file finds no row, so the refused person never reached the
    // file.
    QCOMPARE(w.openAlone("Personen.db")->recordCount(), 0);
}

void TstPersons::renamedPersonNoLongerMatchesOldDriverTexts() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Muster"}, {"Vorname", "Max"}});
    // The vehicle save runs the driver check. The person lacks "Klasse 3", so one message appears
    // and is answered with Ok.
    m_dialogs->answerButton(Button::Ok);
    appendRecord(w.vehicles(),
                 {{"Kennzeichen", "B-QV 1"}, {"Fahrer", "Muster, Max"}, {"Klasse", "Klasse 3"}});
    QCOMPARE(m_dialogs->messageTexts(), QStringList{drivercheck::UnsuitableText});
    m_dialogs->clear();

    // Renaming the person changes its display name, but the vehicle's driver text stays as it was.
    w.persons().first();
    w.persons().edit();
    w.persons().setValue("Name", "Meier");
    w.persons().post();

    // From here on any dialog fails the test. Saving the vehicle again runs the check, which must
    // find nobody for the old text and so stay silent.
    m_dialogs->failIfAsked("the old driver text finds nobody");
    w.vehicles().edit();
    w.vehicles().setValue("Marke", "MAN");
    w.vehicles().post();
    m_dialogs->clear();
    // The rename did not rewrite the driver text stored with the vehicle.
    QCOMPARE(w.openAlone("Master.db")->asString("Fahrer"), QStringLiteral("Muster, Max"));
}

void TstPersons::driverCommandClosesTheVehiclesWhileTheWindowIsOpen() {
    MainWindowFixture w(StartUpOnEmptyTables);
    // With the driver check off, the vehicle saves raise no dialogs.
    w.form->settings().driverCheck = false;
    for (const char* name : {"Anders", "Berg"})
        appendRecord(w.persons(), {{"Name", name}, {"Vorname", "Eva"}});
    for (const char* plate : {"A-1", "B-2", "C-3"})
        appendRecord(w.vehicles(), {{"Kennzeichen", plate}});
    // A pending change of the current vehicle is saved first.
    w.vehicles().edit();
    w.vehicles().setValue("Marke", "Opel");

    // Both values are captured inside the callback, because the window is modal and the test only
    // gets control back once the window has closed.
    bool vehiclesClosed = false;
    int gridRows = -1;
    ModalDriver driver;
    // When the persons window appears, the driver records the state and then clicks the close
    // button.
    driver.waitFor("TPersonForm")
        .then([&](QWidget* dialog) {
            vehiclesClosed = !w.vehicles().isActive();
            gridRows = child<DBGrid>(dialog, "DBGPersonen")->model()->rowCount();
        })
        .click("TransparentButton1");
    // The call returns only after the modal window has been closed.
    w.form->FahrerMen1Click();

    QVERIFY(driver.finished());
    QVERIFY(vehiclesClosed);
    QCOMPARE(gridRows, 2);
    // After the window closes, the vehicles table is open again and stands on its first row,
    // "A-1", not on the row that was current before.
    QVERIFY(w.vehicles().isActive());
    QCOMPARE(w.vehicles().recNo(), 0);
    QCOMPARE(w.vehicles().asString("Kennzeichen"), QStringLiteral("A-1"));
    // The last vehicle carries the pending change, which shows it was saved before the table
    // closed.
    w.vehicles().last();
    QCOMPARE(w.vehicles().asString("Marke"), QStringLiteral("Opel"));
    QVERIFY(!w.form->personForm()->isVisible());
}

void TstPersons::toolBarOpensTheWindowWithoutModalityAndBoundGrid() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Anders"}, {"Vorname", "Eva"}});
    // A click on the tool bar opens the window without modality, and the vehicles table stays open
    // meanwhile.
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(w.vehicles().isActive());
    QCOMPARE(child<DBGrid>(window, "DBGPersonen")->model()->rowCount(), 1);

    // A person entered through the form gets the display name.
    child<QWidget>(window, "NBInsert")->setFocus();
    // A new person is inserted through the navigator button, and the names are then typed into the
    // two fields.
    QVERIFY(click(window, "NBInsert"));
    auto* name = child<DBEdit>(window, "DBEName");
    name->setFocus();
    typeText(name, "Özdemir");
    typeText(child<DBEdit>(window, "DBEVorname"), "Jörg");
    // The close button posts the new person, and the save rule gives it its display name.
    QVERIFY(click(window, "TransparentButton1"));

    QVERIFY(!window->isVisible());
    auto persons = w.openAlone("Personen.db");
    // The new person is stored after the existing one.
    QCOMPARE(columnValues(*persons, "Anzeige"), (QStringList{"Anders, Eva", "Özdemir, Jörg"}));
}

void TstPersons::closingWithAnUnsaveableChangeKeepsTheWindow() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Anders"}, {"Vorname", "Eva"}});
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    auto* name = child<DBEdit>(window, "DBEName");
    name->setFocus();
    name->selectAll();
    // Clearing the surname leaves an edit that cannot be saved.
    QTest::keyClick(name, Qt::Key_Backspace);
    QVERIFY(w.persons().isEditing());

    m_dialogs->answerButton(Button::Ok);
    // Closing tries to post. The post is refused with the empty-name message, and the window stays
    // open in edit mode.
    QVERIFY(click(window, "TransparentButton1"));
    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Feld „Name“ muss einen Wert haben."});
    QVERIFY(window->isVisible());
    QVERIFY(w.persons().isEditing());

    // Cancel drops the edit. After that, closing works and the stored display name is unchanged.
    QVERIFY(click(window, "NBCancel"));
    QVERIFY(click(window, "TransparentButton1"));
    QVERIFY(!window->isVisible());
    QCOMPARE(w.openAlone("Personen.db")->asString("Anzeige"), QStringLiteral("Anders, Eva"));
}

void TstPersons::escapeClosesLikeTheCloseButton() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Anders"}, {"Vorname", "Eva"}});
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    auto* firstName = child<DBEdit>(window, "DBEVorname");
    firstName->setFocus();
    firstName->selectAll();
    typeText(firstName, "Ida");
    // The first Escape drops the change, the next one leaves the window.
    QTest::keyClick(firstName, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!w.persons().isEditing());
    QTest::keyClick(firstName, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    // The typed first name was never saved.
    QCOMPARE(w.openAlone("Personen.db")->asString("Anzeige"), QStringLiteral("Anders, Eva"));
}

// Two fields changed: the first Escape undoes only the one being edited.
void TstPersons::escapeUndoesTheFieldBeforeTheRecord() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Anders"}, {"Vorname", "Eva"}});
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    auto* name = child<DBEdit>(window, "DBEName");
    auto* firstName = child<DBEdit>(window, "DBEVorname");
    name->setFocus();
    name->selectAll();
    typeText(name, "Berg");
    firstName->setFocus();
    firstName->selectAll();
    typeText(firstName, "Ida");
    // The first Escape restores only the field that has focus. The first name is back, while the
    // surname change and the edit mode remain.
    QTest::keyClick(firstName, Qt::Key_Escape);
    QCOMPARE(firstName->text(), QStringLiteral("Eva"));
    QCOMPARE(name->text(), QStringLiteral("Berg"));
    QVERIFY(w.persons().isEditing());
    // The second Escape cancels the whole record and restores the surname as well. The window
    // stays open.
    QTest::keyClick(firstName, Qt::Key_Escape);
    QVERIFY(!w.persons().isEditing());
    QCOMPARE(name->text(), QStringLiteral("Anders"));
    QVERIFY(window->isVisible());
    // Closing now saves nothing new.
    QVERIFY(click(window, "TransparentButton1"));
    QCOMPARE(w.openAlone("Personen.db")->asString("Anzeige"), QStringLiteral("Anders, Eva"));
}

// The driver button and menu entry open the window modally, a click on the
// free area of the tool bar without modality.
void TstPersons::windowCommandsOpenThePersonsWindow() {
    MainWindowFixture w(StartUpOnEmptyTables);
    // The main window must be shown, so that clicks and childAt work on its tool bar.
    QVERIFY(w.expose());
    QAction* menuEntry = w.form->findChild<QAction*>("FahrerMen1");
    QVERIFY(menuEntry);
    // The "&" that marks the shortcut is removed before the text is compared.
    QCOMPARE(menuEntry->text().remove(QLatin1Char('&')), QStringLiteral("Fahrer-Menü"));

    // The tool button and the menu entry run through the same check, one after the other.
    for (const auto& open :
         QList<std::function<void()>>{[&] { QVERIFY(click(w.form.get(), "TBFahrer")); },
                                      [&] {
                                          menuEntry->trigger();
                                      }}) {
        bool modal = false;
        ModalDriver driver;
        driver.waitFor("TPersonForm")
            .then([&](QWidget* dialog) { modal = dialog->isModal() && !w.vehicles().isActive(); })
            .click("TransparentButton1");
        open();
        QVERIFY(driver.finished());
        QVERIFY(modal);
        QVERIFY(w.vehicles().isActive());
    }

    QWidget* toolBar = child<QWidget>(w.form.get(), "TopPanel");
    // The point lies 5 pixels from the right edge, half way down. The next check makes sure no
    // child widget covers it, so the click lands on the tool bar itself.
    const QPoint freeArea(toolBar->width() - 5, toolBar->height() / 2);
    QVERIFY(toolBar->childAt(freeArea) == nullptr);
    QTest::mouseClick(toolBar, Qt::LeftButton, {}, freeArea);
    QVERIFY(w.form->personForm()->isVisible());
    QVERIFY(!w.form->personForm()->isModal());
    QVERIFY(w.vehicles().isActive());
    // The window is closed here, because cleanup requires no windows left open.
    QVERIFY(click(w.form->personForm(), "TransparentButton1"));
}

// "−" in the persons window asks before a person goes and names the
// vehicles whose driver the person is; "Nein" keeps the person.
void TstPersons::deletingAPersonAsksNamingTheVehicles() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Anders"}, {"Vorname", "Eva"}});
    appendRecord(w.persons(), {{"Name", "Berg"}, {"Vorname", "Udo"}});
    // With the driver check off, saving the vehicles shows no dialog.
    w.form->settings().driverCheck = false;
    // Two vehicles share the first person as driver and are entered out of plate order.
    appendRecord(w.vehicles(), {{"Kennzeichen", "HH-QV 102"}, {"Fahrer", "Anders, Eva"}});
    appendRecord(w.vehicles(), {{"Kennzeichen", "HH-QV 101"}, {"Fahrer", "Anders, Eva"}});
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    w.persons().first();
    // This is the same service as m_dialogs, reached through the shared instance.
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    // "Nein" answers the first question, so the person is kept.
    dialogs.answerButton(Button::No);
    QVERIFY(click(window, "NBDelete"));
    QCOMPARE(w.persons().recordCount(), 2);
    QCOMPARE(dialogs.prompts().size(), 1);
    QCOMPARE(dialogs.prompts().at(0).icon, Icon::Warning);
    // The question names the vehicles sorted by plate and joined by ", ".
    QCOMPARE(dialogs.prompts().at(0).text,
             TStammForm::personDeleteQuestion("Anders, Eva", {"HH-QV 101", "HH-QV 102"}));
    QVERIFY(dialogs.prompts().at(0).text.contains("HH-QV 101, HH-QV 102"));
    // A person who drives nothing: a plain question; "Ja" deletes.
    w.persons().last();
    dialogs.answerButton(Button::Yes);
    QVERIFY(click(window, "NBDelete"));
    QCOMPARE(dialogs.prompts().at(1).text, TStammForm::personDeleteQuestion("Berg, Udo", {}));
    // Only the first person is left in the file.
    QCOMPARE(columnValues(*w.openAlone("Personen.db"), "Anzeige"), QStringList{"Anders, Eva"});
    // The window is hidden for cleanup's check.
    window->hide();
}

void TstPersons::permitButtonsEditThePermitList() {
    MainWindowFixture w(StartUpOnEmptyTables);
    // A template row with a permit fills the permit lists in the persons window.
    appendRecord(*w.form->templates(), {{"Marke", "Opel"}, {"Führerschein", "ADR"}});
    w.form->TopPanelClick();
    TPersonForm* window = w.form->personForm();
    QCOMPARE(child<DBLookupComboBox>(window, "DBLCBWeiter2")->listValues(), QStringList{"ADR"});

    // Both permit buttons open the template editor showing only the "Führerschein" column, and
    // each editor is cancelled.
    for (const char* button : {"HBsondergenhem1", "HBsondergenhem2"}) {
        QStringList shownColumns;
        ModalDriver driver;
        driver.waitFor("TQVModalDialog")
            .then([&](QWidget* dialog) {
                const DataSet* templates = child<DBGrid>(dialog, "DBGrid1")->dataSet();
                for (int field : templates->visibleFields())
                    shownColumns << templates->field(field).name;
            })
            .click("BCancel");
        QVERIFY(click(window, button));
        QVERIFY(driver.finished());
        QCOMPARE(shownColumns, QStringList{"Führerschein"});
    }
    // The lists read the template table again after the editor.
    QVERIFY(w.form->templates()->isActive());
    // The second list shows the same permit after the editor has closed.
    QCOMPARE(child<DBLookupComboBox>(window, "DBLCBWeiter1")->listValues(), QStringList{"ADR"});
    QVERIFY(click(window, "TransparentButton1"));
}

// QTEST_MAIN creates a full application object, because these tests show windows and send key and
// mouse input.
QTEST_MAIN(TstPersons)
#include "tst_persons.moc"
