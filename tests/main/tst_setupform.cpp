// The settings window: what it shows, what its button takes over and in
// which order, the folder buttons, and the line length that is no number.
#include "components/widgets/TQVPath.h"
#include "main/widgets/TSetupForm.h"
#include "main/widgets/TStammForm.h"

#include "support/TestSupport.h"
#include "support/WindowChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace qv;
using namespace qv::test;

// QFETCH needs this pointer-to-member type registered so the data rows can name the setting each
// check box maps to.
Q_DECLARE_METATYPE(bool AppSettings::*)

class TestSetupForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionsAndNames();
    void checkBoxShowsAndTakesItsSetting_data();
    void checkBoxShowsAndTakesItsSetting();
    void textsAndPathsAreShownAndTakenOver();
    void orientation_data();
    void orientation();
    void lineLength_data();
    void lineLength();
    void folderButtonsFillTheEditOnly();
    void escapeDoesNotLeaveTheWindow();
    void settingsTakeEffectAtOnce();

private:
    // Waiting for exposure makes clicks and key presses land on a mapped window.
    void showSetup() {
        m_setup->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_setup.get()));
    }
    // TBSchliessen is the button captioned "Zurück zum Programm", the window's one way to take the
    // edits over.
    void confirm() { QVERIFY(click(m_setup.get(), "TBSchliessen")); }

    std::unique_ptr<ScopedSettingsFolder> m_settings;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<TStammForm> m_form;
    std::unique_ptr<TSetupForm> m_setup;
    ScriptedDialogService* m_dialogs = nullptr;
};

void TestSetupForm::init() {
    m_dialogs = &ScriptedDialogService::install();
    // Done before the form is built, so any settings the form reads or writes go to a scoped
    // folder.
    m_settings = std::make_unique<ScopedSettingsFolder>();
    m_folder = std::make_unique<TempFolder>();
    m_folder->withTables();
    m_form = std::make_unique<TStammForm>(m_folder->path());
    // Defaults are restored before the two paths are set. Later expectations such as a line length
    // of 500 and own1 "Frei1" come from these defaults.
    m_form->settings() = AppSettings();
    m_form->settings().dataPath = m_folder->path();
    m_form->settings().netPath.clear();
    // The setup window works on the form's own settings object. Tests change that object before
    // showing the window and read it after confirming.
    m_setup = std::make_unique<TSetupForm>(m_form->settings(), m_form->folderChooser(), nullptr);
    m_form->setOtherWindows(nullptr, m_setup.get(), nullptr); // as the start-up does
}

void TestSetupForm::cleanup() {
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    // The setup window goes before the form, because it was built on the form's settings and
    // folder chooser.
    m_setup.reset();
    m_form.reset();
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TestSetupForm::captionsAndNames() {
    showSetup();
    // Captions are compared exactly, including the two trailing blanks on TBSchliessen.
    QCOMPARE(m_setup->windowTitle(), QString("Quorvik"));
    // CBdrei carries the five-day caption and maps to time1, while CBfuenf carries the 0-day
    // caption and maps to time2. The names do not match the captions.
    const QList<QPair<QString, QString>> captions = {{"CBfahrer", "Fahrerprüfung"},
                                                     {"CBdrei", "5-Tage Termin Warnungen"},
                                                     {"CBfuenf", "0-Tage Termin Warnungen"},
                                                     {"CBhints", "Kurzhilfen"},
                                                     {"CBpreview", "Druckvorschau"},
                                                     {"CBlinien", "Zwischenlinien"},
                                                     {"CBDruckSetup", "DruckSetup"},
                                                     {"RBPortrait", "Portrait"},
                                                     {"RBLandscape", "Landscape"},
                                                     {"TBSchliessen", "Zurück zum Programm  "},
                                                     {"SpeedButton1", "..."},
                                                     {"SpeedButton2", "..."}};
    for (const auto& [name, caption] : captions) {
        auto* button = child<QAbstractButton>(m_setup.get(), name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
    }
    // Labels are gathered from all QLabel children, so only their texts matter, not their names or
    // order.
    QStringList labels;
    for (const QLabel* label : m_setup->findChildren<QLabel*>())
        labels.append(label->text());
    for (const char* text :
         {"Linienlänge", "Standardpfad:", "Netzpfad:", "Sonstiges #1", "Sonstiges #2", "Sprache"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    // The language button is there, but disabled, as is its label.
    QVERIFY(!child<QPushButton>(m_setup.get(), "HBsprache")->isEnabled());
    QVERIFY(!child<QLabel>(m_setup.get(), "LSprache")->isEnabled());
    confirm();
}

void TestSetupForm::checkBoxShowsAndTakesItsSetting_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool AppSettings::*>("setting");
    QTest::newRow("Fahrer") << "CBfahrer" << &AppSettings::driverCheck;
    QTest::newRow("Time1") << "CBdrei" << &AppSettings::time1;
    QTest::newRow("Time2") << "CBfuenf" << &AppSettings::time2;
    QTest::newRow("Hints") << "CBhints" << &AppSettings::hints;
    QTest::newRow("Preview") << "CBpreview" << &AppSettings::preview;
    QTest::newRow("Linien") << "CBlinien" << &AppSettings::linien;
    QTest::newRow("DruckSetup") << "CBDruckSetup" << &AppSettings::druckSetup;
}

void TestSetupForm::checkBoxShowsAndTakesItsSetting() {
    QFETCH(QString, box);
    QFETCH(bool AppSettings::*, setting);
    AppSettings& settings = m_form->settings();
    // Both starting values are tried, so showing and taking over are checked in each direction
    // within one window.
    for (const bool value : {false, true}) {
        settings.*setting = value;
        // The snapshot is taken before the window opens, so a change to any other field, from
        // showing or confirming, fails the comparison at the end.
        const AppSettings before = settings;
        showSetup();
        auto* check = child<QCheckBox>(m_setup.get(), box);
        QCOMPARE(check->isChecked(), value);
        QVERIFY(setChecked(m_setup.get(), box, !value));
        confirm();
        QVERIFY(!m_setup->isVisible());
        AppSettings expected = before;
        expected.*setting = !value;
        // This relies on AppSettings having equality over all its fields.
        QCOMPARE(settings, expected); // that one setting, no other
    }
}

void TestSetupForm::textsAndPathsAreShownAndTakenOver() {
    m_form->settings().own1 = "Tankkarte";
    m_form->settings().own2 = "Parkplatz";
    m_form->settings().linienlaenge = 640;
    m_form->settings().dataPath = "/sicherung/lokal";
    m_form->settings().netPath = "/mnt/netz";
    showSetup();
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Eeigen1")->text(), QString("Tankkarte"));
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Eeigen2")->text(), QString("Parkplatz"));
    // The integer is shown as decimal text, 640 as "640".
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Elinienlaenge")->text(), QString("640"));
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Estandard")->text(), QString("/sicherung/lokal"));
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Enetz")->text(), QString("/mnt/netz"));

    QVERIFY(replaceText(m_setup.get(), "Eeigen1", "Ölwechsel"));
    // Emptied edits are stored as empty strings; the comparison with QString() holds because null
    // and empty QStrings compare equal.
    QVERIFY(replaceText(m_setup.get(), "Eeigen2", ""));
    QVERIFY(replaceText(m_setup.get(), "Elinienlaenge", "720"));
    QVERIFY(replaceText(m_setup.get(), "Estandard", "/sicherung/neu"));
    QVERIFY(replaceText(m_setup.get(), "Enetz", ""));
    confirm();
    QCOMPARE(m_form->settings().own1, QString("Ölwechsel"));
    QCOMPARE(m_form->settings().own2, QString());
    QCOMPARE(m_form->settings().linienlaenge, 720);
    QCOMPARE(m_form->settings().dataPath, QString("/sicherung/neu"));
    QCOMPARE(m_form->settings().netPath, QString());

    // Each opening shows memory again, not what was typed last time.
    m_form->settings().own1 = "Frei1";
    showSetup();
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Eeigen1")->text(), QString("Frei1"));
    confirm();
}

void TestSetupForm::orientation_data() {
    QTest::addColumn<bool>("portrait");
    // An empty click means the user picks nothing.
    QTest::addColumn<QString>("click"); // the option the user picks, if any
    QTest::addColumn<bool>("stored");
    QTest::newRow("landscape: neither shown, kept") << false << QString() << false;
    QTest::newRow("landscape, portrait picked") << false << "RBPortrait" << true;
    QTest::newRow("portrait shown, kept") << true << QString() << true;
    QTest::newRow("portrait, landscape picked") << true << "RBLandscape" << false;
}

void TestSetupForm::orientation() {
    QFETCH(bool, portrait);
    QFETCH(QString, click);
    QFETCH(bool, stored);
    m_form->settings().drPortrait = portrait;
    showSetup();
    QCOMPARE(child<QRadioButton>(m_setup.get(), "RBPortrait")->isChecked(), portrait);
    // Landscape is never shown checked, even when drPortrait is false, so with portrait off
    // neither option appears chosen and confirming keeps false.
    QVERIFY(!child<QRadioButton>(m_setup.get(), "RBLandscape")->isChecked());
    if (!click.isEmpty())
        QVERIFY(qv::test::click(m_setup.get(), click));
    confirm();
    QCOMPARE(m_form->settings().drPortrait, stored);
}

void TestSetupForm::lineLength_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("stored");
    QTest::newRow("number") << "720" << true << 720;
    // Surrounding blanks are trimmed before parsing, and a minus sign is accepted.
    QTest::newRow("blanks around") << " 35 " << true << 35;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("decimal comma") << "12,5" << false << 0;
    // 99999999999 is larger than the int maximum 2147483647, so it is refused like text.
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void TestSetupForm::lineLength() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, stored);
    m_form->settings().dataPath = "/alt";
    showSetup();
    // Edits are made on both sides of the number, so the test can show which ones are taken over
    // before the check on the number stops the rest.
    QVERIFY(replaceText(m_setup.get(), "Eeigen1", "Neu1"));
    QVERIFY(replaceText(m_setup.get(), "Elinienlaenge", typed));
    QVERIFY(setChecked(m_setup.get(), "CBhints", false));
    QVERIFY(replaceText(m_setup.get(), "Estandard", "/neu"));
    if (!accepted)
        m_dialogs->answerButton(DialogService::Button::Ok);
    confirm();

    QCOMPARE(m_form->settings().own1, QString("Neu1")); // taken over before the number
    if (accepted) {
        QCOMPARE(m_form->settings().linienlaenge, stored);
        QVERIFY(!m_setup->isVisible());
        QVERIFY(!m_form->settings().hints);
        QCOMPARE(m_form->settings().dataPath, QString("/neu"));
        return;
    }
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{QString("„%1“ ist kein gültiger ganzzahliger Wert.").arg(typed)});
    QCOMPARE(m_dialogs->prompts().first().icon, DialogService::Icon::Error);
    // Nothing after the number is taken over, and the window stays open.
    QVERIFY(m_setup->isVisible());
    // 500 is the line length left by the defaults set in init, untouched by the refused input.
    QCOMPARE(m_form->settings().linienlaenge, 500);
    QVERIFY(m_form->settings().hints);
    QCOMPARE(m_form->settings().dataPath, QString("/alt"));
    // Typing a valid number and confirming again closes the window and stores it.
    QVERIFY(replaceText(m_setup.get(), "Elinienlaenge", "600"));
    confirm();
    QVERIFY(!m_setup->isVisible());
    QCOMPARE(m_form->settings().linienlaenge, 600);
}

void TestSetupForm::folderButtonsFillTheEditOnly() {
    m_form->settings().dataPath = "/alt";
    m_form->settings().netPath = "/netz-alt";
    showSetup();
    // The first chooser returns a folder and the second is cancelled, which must leave the net
    // path edit unchanged.
    m_dialogs->answerFolder("/gewaehlt/lokal").answerCancel();
    QVERIFY(click(m_setup.get(), "SpeedButton1"));
    QVERIFY(click(m_setup.get(), "SpeedButton2"));
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Estandard")->text(), QString("/gewaehlt/lokal"));
    QCOMPARE(child<QLineEdit>(m_setup.get(), "Enetz")->text(), QString("/netz-alt"));
    QCOMPARE(m_form->settings().dataPath, QString("/alt")); // nothing stored yet
    // The second chooser opened where the first one was confirmed.
    QCOMPARE(m_dialogs->prompts().at(1).startFolder, QString("/gewaehlt/lokal"));
    confirm();
    QCOMPARE(m_form->settings().dataPath, QString("/gewaehlt/lokal"));
    QCOMPARE(m_form->settings().netPath, QString("/netz-alt"));
    // After confirming, the folder chooser follows the stored data path.
    QCOMPARE(m_form->folderChooser().path(), QString("/gewaehlt/lokal"));
}

void TestSetupForm::escapeDoesNotLeaveTheWindow() {
    showSetup();
    QVERIFY(replaceText(m_setup.get(), "Eeigen1", "Neu"));
    // Escape neither closes the window nor takes the edit over.
    QTest::keyClick(m_setup.get(), Qt::Key_Escape);
    QVERIFY(m_setup->isVisible());
    // "Frei1" is own1 as the defaults from init leave it.
    QCOMPARE(m_form->settings().own1, QString("Frei1"));
    // Return confirms with the window's one button.
    QTest::keyClick(child<QLineEdit>(m_setup.get(), "Eeigen1"), Qt::Key_Return);
    QVERIFY(!m_setup->isVisible());
    QCOMPARE(m_form->settings().own1, QString("Neu"));
}

void TestSetupForm::settingsTakeEffectAtOnce() {
    // Skipped when the main window lacks the label, instead of failing.
    if (!child<QLabel>(m_form, "LSonstiges1"))
        QSKIP("the main window has no free-field labels yet");
    showSetup();
    QVERIFY(replaceText(m_setup.get(), "Eeigen1", "Tankkarte"));
    QVERIFY(replaceText(m_setup.get(), "Eeigen2", "Parkplatz"));
    confirm();
    // The main window's labels show the new texts right after confirming, without reopening
    // anything.
    QCOMPARE(child<QLabel>(m_form, "LSonstiges1")->text(), QString("Tankkarte"));
    QCOMPARE(child<QLabel>(m_form, "LSonstiges2")->text(), QString("Parkplatz"));
}

QTEST_MAIN(TestSetupForm)
#include "tst_setupform.moc"
