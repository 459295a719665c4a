// The program's start: its arguments, the single-instance guard, the windows
// in their order, and a whole run from start to "Programm beenden ?".
#include "MainWindowFixture.h"

#include "components/SingleInstanceGuard.h"
#include "main/widgets/StartUp.h"
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TSetupForm.h"
#include "main/widgets/TSysopForm.h"

#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace qv;
using qv::test::MainWindowFixture;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;

// Test cases for program start; QTEST_MAIN runs each private slot as one case, with init before
// and cleanup after each.
class TstStartUp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void argumentsNameTheProgramFolder_data();
    void argumentsNameTheProgramFolder();
    void aSecondStartIsRefusedBeforeAnyWindow();
    void windowsAreCreatedInOrderAndOnlyTheMainOneShows();
    void aTrailingSeparatorMakesNoOtherProgramFolder();
    void aWholeRunEndsWithTheQuestionAndWritesTheSettings();
};

// Puts the scripted dialog service in place, so the buttons queued with answerButton are the
// answers the program's dialogs receive.
void TstStartUp::init() {
    ScriptedDialogService::install();
}

// Besides checking that no top-level window is left, this resets the default locale to C, since a
// whole run switches it to de_DE and later cases would otherwise inherit that.
void TstStartUp::cleanup() {
    test::expectNoTopLevelWindowsLeft();
    QLocale::setDefault(QLocale::c());
}

// Without arguments the folder falls back to the executable folder passed to the parser; --folder
// works as a separate word or with "=", and a --folder with no value or an unknown option is
// refused.
void TstStartUp::argumentsNameTheProgramFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // empty: refused
    const QString exe = QStringLiteral("/opt/qv");
    QTest::newRow("none") << QStringList{"qv-pendrova"} << exe;
    QTest::newRow("--folder DIR") << QStringList{"qv-pendrova", "--folder", "/daten/fuhrpark"}
                                  << "/daten/fuhrpark";
    QTest::newRow("--folder=DIR") << QStringList{"qv-pendrova", "--folder=/daten/fuhrpark"}
                                  << "/daten/fuhrpark";
    QTest::newRow("folder missing") << QStringList{"qv-pendrova", "--folder"} << "";
    QTest::newRow("unknown") << QStringList{"qv-pendrova", "--schnell"} << "";
}

void TstStartUp::argumentsNameTheProgramFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    const auto options = parseStartUpArguments(arguments, QStringLiteral("/opt/qv"));
    // An empty expected folder means the parser must return no value at all, so only a non-empty
    // one is compared.
    QCOMPARE(options.has_value(), !folder.isEmpty());
    if (options)
        QCOMPARE(options->programFolder, folder);
}

// Holds the program lock in a temporary folder first, so runProgram, given the same lock folder,
// finds it taken: it must return 1 after one plain message answered OK, with no main window
// created.
void TstStartUp::aSecondStartIsRefusedBeforeAnyWindow() {
    test::TempFolder locks;
    SingleInstanceGuard running(SingleInstanceGuard::ProgramLockName, locks.path());
    QVERIFY(running.tryAcquire());
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    dialogs.answerButton(Button::Ok);
    MainWindowFixture w;
    QCOMPARE(runProgram({w.folder.path(), locks.path()}), 1);
    QCOMPARE(dialogs.messageTexts(),
             QStringList{QStringLiteral("QV-Pendrova is already in use !")});
    QCOMPARE(dialogs.prompts().at(0).icon, DialogService::Icon::Plain);
    // Passes if there are no top-level widgets or none of them is a TStammForm.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget* w) { return qobject_cast<TStammForm*>(w); }));
}

void TstStartUp::windowsAreCreatedInOrderAndOnlyTheMainOneShows() {
    MainWindowFixture w;
    // The unique_ptr owns the window until it is handed to the fixture below.
    std::unique_ptr<TStammForm> form(createWindows(w.folder.path()));
    QVERIFY(form->personForm() && form->setupForm() && form->sysopForm());
    // A QObject's children list keeps the order the children were added, so the index comparison
    // checks the order of creation: person, setup, then sysop form.
    const QObjectList children = form->children();
    const auto at = [&](QObject* o) {
        return children.indexOf(o);
    };
    QVERIFY(at(form->personForm()) < at(form->setupForm()));
    QVERIFY(at(form->setupForm()) < at(form->sysopForm()));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!form->personForm()->isVisible());
    QVERIFY(!form->setupForm()->isVisible());
    QVERIFY(!form->sysopForm()->isVisible());
    // The user administration shows the user table with its button.
    QVERIFY(form->sysopForm()->findChild<QWidget*>(QStringLiteral("DBGSysop")));
    QCOMPARE(form->sysopForm()->BBestaetigen->text(), QStringLiteral("Bestätigen"));
    // Handing the form to the fixture lets closeAnswering close it with OK as the scripted answer
    // to the closing question.
    w.form = std::move(form);
    QVERIFY(w.closeAnswering(Button::Ok));
}

void TstStartUp::aTrailingSeparatorMakesNoOtherProgramFolder() {
    MainWindowFixture w;
    // With "dir/" given, the stored program folder and data path are both "dir", and the vehicle
    // table still opens.
    TStammForm withSeparator(w.folder.path() + QLatin1Char('/'));
    QCOMPARE(withSeparator.programFolder(), w.folder.path());
    QCOMPARE(withSeparator.settings().dataPath, w.folder.path());
    QVERIFY(withSeparator.vehicles()->isActive());
}

void TstStartUp::aWholeRunEndsWithTheQuestionAndWritesTheSettings() {
    MainWindowFixture w;
    test::TempFolder locks;
    auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
    // Two answers are queued in order: the first closing question gets Cancel, the second gets OK.
    dialogs.answerButton(Button::Cancel).answerButton(Button::Ok);
    QString title;
    QString shownLocale;
    bool stillRunningAfterCancel = false;
    // Once the window is up: close it twice, answering Cancel, then OK.
    QTimer::singleShot(50, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TStammForm*>(top); form && form->isVisible()) {
                title = form->windowTitle();
                shownLocale = QLocale().name();
                form->close();
                stillRunningAfterCancel = form->isVisible();
                form->close();
            }
        }
    });
    // Exit code 0 marks a normal end; the title and locale were captured while the window was up.
    QCOMPARE(runProgram({w.folder.path(), locks.path()}), 0);
    QCOMPARE(title, QStringLiteral("QV-Pendrova"));
    QCOMPARE(shownLocale, QStringLiteral("de_DE"));
    QVERIFY(stillRunningAfterCancel);
    QCOMPARE(dialogs.messageTexts(), QStringList(2, QStringLiteral("Programm beenden ?")));
    // The first start comes up maximised on the small test screen.
    QVERIFY(w.settingsFile().contains("FensterStatus=2"));
    // The lock went with the run: the next start may come.
    SingleInstanceGuard next(SingleInstanceGuard::ProgramLockName, locks.path());
    // The lock can be taken again only if the run released it on exit.
    QVERIFY(next.tryAcquire());
}

QTEST_MAIN(TstStartUp)
#include "tst_startup.moc"
