/*
 * Tests the DialogService that the components ask their questions through. The instance can be
 * replaced by a ScriptedDialogService, which answers from a queue and records each prompt, and
 * installing null brings back the widget-based service. ModalDriver queues steps before exec() is
 * called and plays them inside the modal loop. These steps wait for a dialog by object name, type,
 * tick, click or run a callback. So a test scripts its steps first and makes the blocking call
 * afterwards. CapturedFailures collects the failure reports raised while it lives, which lets
 * these tests check the reports themselves, and cleanup() demands after each test function that no
 * top-level window is left open.
 */
#include "components/TQVComponent.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/WidgetDialogService.h"

#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace std::chrono_literals;
using qv::test::CapturedFailures;
using qv::test::ModalDriver;
using qv::test::ScriptedDialogService;
using Button = DialogService::Button;
using Buttons = DialogService::Buttons;
using Icon = DialogService::Icon;

namespace {

// A dialog built the way the components build theirs: a gradient caption, a
// search text, a check box, and buttons that end it as confirmed or cancelled.
class SearchLikeDialog : public QDialog {
public:
    // The object names set below are the strings ModalDriver steps address in the driver tests, so
    // renaming one breaks those scripts.
    SearchLikeDialog() {
        setObjectName(QStringLiteral("TQVSearchDialog"));
        setWindowTitle(QStringLiteral("TQV-Search"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new GradientCaption(this));
        text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("ESuchtext"));
        layout->addWidget(text);
        like = new QCheckBox(QStringLiteral("Teilbereich"), this);
        like->setObjectName(QStringLiteral("CBlike"));
        layout->addWidget(like);
        auto* nested = new QPushButton(QStringLiteral("..."), this);
        nested->setObjectName(QStringLiteral("BNested"));
        layout->addWidget(nested);
        auto* ok = new QPushButton(QStringLiteral("Suchen"), this);
        ok->setObjectName(QStringLiteral("BOK"));
        layout->addWidget(ok);
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
        cancel->setObjectName(QStringLiteral("BCancel"));
        layout->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Opens a second modal dialog from inside the first one's event loop. The driver must find
        // and finish the inner dialog before the outer one is active again.
        connect(nested, &QPushButton::clicked, this, [this] {
            QDialog inner(this);
            inner.setObjectName(QStringLiteral("Inner"));
            auto* innerOk = new QPushButton(QStringLiteral("OK"), &inner);
            innerOk->setObjectName(QStringLiteral("BInnerOK"));
            connect(innerOk, &QPushButton::clicked, &inner, &QDialog::accept);
            // exec() blocks here until the inner dialog ends. Its result lands in nestedResult,
            // which stays -1 if the button was never pressed.
            nestedResult = inner.exec();
        });
    }

    QLineEdit* text;
    QCheckBox* like;
    int nestedResult = -1;
};

// QMessageBox buttons carry no object names, so they are found by their shown German text. Returns
// the first match, or nullptr when no button has that text.
QPushButton* buttonWithText(QWidget* box, const QString& text) {
    for (auto* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TstDialogService : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void captionFollowsIconKind_data();
    void captionFollowsIconKind();
    void scriptedServiceAnswersAndRecords();
    void scriptedServiceFailsOnWhatWasNotScripted_data();
    void scriptedServiceFailsOnWhatWasNotScripted();
    void installNullBringsBackWidgetService();

    void driverTypesTicksAndConfirms();
    void driverFollowsIntoNestedDialog();
    void driverTimesOutInsteadOfHanging_data();
    void driverTimesOutInsteadOfHanging();
    void driverReportsStepsThatNeverRan();

    void widgetServiceShowsGermanBoxAndReturnsButton_data();
    void widgetServiceShowsGermanBoxAndReturnsButton();
    void leftWindowsAreReportedAndClosed();
};

// Qt Test calls this after every test function. A window a test left open is reported as that
// test's failure and closed, so it does not reach the next test.
void TstDialogService::cleanup() {
    test::expectNoTopLevelWindowsLeft();
}

void TstDialogService::captionFollowsIconKind_data() {
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning") << Icon::Warning << "Warnung";
    QTest::newRow("error") << Icon::Error << "Fehler";
    QTest::newRow("information") << Icon::Information << "Information";
    QTest::newRow("confirmation") << Icon::Confirmation << "Bestätigen";
}

void TstDialogService::captionFollowsIconKind() {
    QFETCH(Icon, icon);
    QFETCH(QString, caption);
    QCOMPARE(DialogService::captionFor(icon), caption);
    // An answer must be scripted first. A message box with nothing scripted is reported as a
    // failure, as the unscripted row of scriptedServiceFailsOnWhatWasNotScripted shows.
    auto& dialogs = ScriptedDialogService::install();
    dialogs.answerButton(Button::Ok);
    DialogService::instance().message(icon, QStringLiteral("Text"));
    // The recorded prompt carries the caption the service derived from the icon; the caller passed
    // no caption.
    QCOMPARE(dialogs.prompts().constFirst().caption, caption);
}

void TstDialogService::scriptedServiceAnswersAndRecords() {
    auto& dialogs = ScriptedDialogService::install();
    QCOMPARE(&DialogService::instance(), &dialogs);
    // Answers are consumed in the order queued, one per prompt of any kind. The two buttons go to
    // the two message calls, the file to openFile, answerCancel to saveFile and the folder to
    // chooseFolder.
    dialogs.answerButton(Button::Ok)
        .answerButton(Button::Cancel)
        .answerFile(QStringLiteral("/tmp/abfrage.qvq"))
        .answerCancel()
        .answerFolder(QStringLiteral("/mnt/netz"));

    DialogService& service = DialogService::instance();
    // confirm() is recorded as a message with the Confirmation icon and OK/Cancel buttons, as
    // prompts[0] shows. The scripted Ok makes it return true.
    QVERIFY(service.confirm(QStringLiteral("Programm beenden ?")));
    QCOMPARE(service.message(Icon::Warning, QStringLiteral("Fehler !"), Buttons::OkCancel),
             Button::Cancel);
    const DialogService::FileRequest queryFile{QStringLiteral("Laden"),
                                               QStringLiteral("QV-Abfragen (*.qvq)"),
                                               QStringLiteral("qvq"), QStringLiteral("/sql")};
    QCOMPARE(service.openFile(queryFile),
             std::optional<QString>(QStringLiteral("/tmp/abfrage.qvq")));
    // A cancelled file prompt yields an empty optional, not an empty path.
    QCOMPARE(service.saveFile(queryFile), std::optional<QString>());
    QCOMPARE(service.chooseFolder({QStringLiteral("/home")}),
             std::optional<QString>(QStringLiteral("/mnt/netz")));

    // True here because all five queued answers have been taken.
    QVERIFY(dialogs.expectAllAnswersUsed());
    const auto& prompts = dialogs.prompts();
    QCOMPARE(prompts.size(), 5);
    QCOMPARE(prompts[0].kind, ScriptedDialogService::Kind::Message);
    QCOMPARE(prompts[0].icon, Icon::Confirmation);
    QCOMPARE(prompts[0].caption, QStringLiteral("Bestätigen"));
    QCOMPARE(prompts[0].text, QStringLiteral("Programm beenden ?"));
    QCOMPARE(prompts[0].buttons, Buttons::OkCancel);
    QCOMPARE(prompts[1].caption, QStringLiteral("Warnung"));
    QCOMPARE(prompts[2].kind, ScriptedDialogService::Kind::OpenFile);
    QCOMPARE(prompts[2].filter, QStringLiteral("QV-Abfragen (*.qvq)"));
    QCOMPARE(prompts[2].defaultSuffix, QStringLiteral("qvq"));
    QCOMPARE(prompts[2].startFolder, QStringLiteral("/sql"));
    QCOMPARE(prompts[3].kind, ScriptedDialogService::Kind::SaveFile);
    QCOMPARE(prompts[4].kind, ScriptedDialogService::Kind::Folder);
    QCOMPARE(prompts[4].startFolder, QStringLiteral("/home"));
    // messageTexts() lists only the two message prompts and leaves out the three file and folder
    // prompts.
    QCOMPARE(dialogs.messageTexts(),
             (QStringList{QStringLiteral("Programm beenden ?"), QStringLiteral("Fehler !")}));
}

enum class Misfit { Unscripted, ButtonNotOffered, FileForMessage, FolderForFile, FailIfAsked };

void TstDialogService::scriptedServiceFailsOnWhatWasNotScripted_data() {
    QTest::addColumn<Misfit>("misfit");
    QTest::addColumn<QString>("failureMentions");
    QTest::newRow("nothing scripted") << Misfit::Unscripted << "unscripted message box";
    QTest::newRow("button not offered") << Misfit::ButtonNotOffered << "Yes is not offered";
    QTest::newRow("file for a message") << Misfit::FileForMessage << "file or folder answer";
    QTest::newRow("folder for a file") << Misfit::FolderForFile << "does not fit the open-file";
    QTest::newRow("fail if asked") << Misfit::FailIfAsked << "nicht jetzt";
}

// Every misfit fails the test and is answered as a cancel, so the code under
// test goes on instead of taking a wrong answer.
void TstDialogService::scriptedServiceFailsOnWhatWasNotScripted() {
    QFETCH(Misfit, misfit);
    QFETCH(QString, failureMentions);
    auto& dialogs = ScriptedDialogService::install();
    CapturedFailures failures;
    DialogService& service = DialogService::instance();
    const QString question = QStringLiteral("Soll die Löschung wirklich vorgenommen werden ?");
    switch (misfit) {
    case Misfit::Unscripted:
        QCOMPARE(service.message(Icon::Confirmation, question, Buttons::OkCancel), Button::Cancel);
        // Where OK is the only button offered, the unscripted prompt answers Ok.
        QCOMPARE(service.message(Icon::Warning, question, Buttons::Ok), Button::Ok);
        break;
    case Misfit::ButtonNotOffered:
        dialogs.answerButton(Button::Yes);
        // Yes is queued but only OK and Cancel are offered, so the answer is refused and Cancel
        // returned.
        QCOMPARE(service.message(Icon::Confirmation, question, Buttons::OkCancel), Button::Cancel);
        break;
    case Misfit::FileForMessage:
        dialogs.answerFile(QStringLiteral("/x"));
        // For Yes/No buttons the refused answer comes back as No.
        QCOMPARE(service.message(Icon::Confirmation, question, Buttons::YesNo), Button::No);
        break;
    case Misfit::FolderForFile:
        dialogs.answerFolder(QStringLiteral("/x"));
        // A folder answer does not fit an open-file prompt, so openFile returns an empty optional.
        // The {} argument is a default FileRequest.
        QCOMPARE(service.openFile({}), std::optional<QString>());
        break;
    case Misfit::FailIfAsked:
        // The failure carries the text given to failIfAsked, while the message still returns the
        // Ok queued behind it.
        dialogs.failIfAsked(QStringLiteral("nicht jetzt")).answerButton(Button::Ok);
        QCOMPARE(service.message(Icon::Warning, question), Button::Ok);
        break;
    }
    // Only the first captured failure is matched against the row's text, even where a row, like
    // Unscripted, asks more than once.
    QVERIFY(!failures.messages().isEmpty());
    QVERIFY2(failures.messages().constFirst().contains(failureMentions),
             qPrintable(failures.messages().constFirst()));
    // Even a refused or unscripted prompt is recorded.
    QVERIFY(!dialogs.prompts().isEmpty());

    dialogs.clear();
    // With failing on unscripted prompts switched off, an unanswered folder prompt returns an
    // empty optional and adds no failure, which the unchanged count confirms.
    dialogs.setFailOnUnscripted(false);
    const qsizetype before = failures.messages().size();
    QCOMPARE(service.chooseFolder({}), std::optional<QString>());
    QCOMPARE(failures.messages().size(), before);
}

void TstDialogService::installNullBringsBackWidgetService() {
    ScriptedDialogService::install();
    // Installing null restores the widget-based service, and a later scripted install replaces it
    // again.
    DialogService::install(nullptr);
    QVERIFY(dynamic_cast<WidgetDialogService*>(&DialogService::instance()));
    ScriptedDialogService::install();
    QVERIFY(dynamic_cast<ScriptedDialogService*>(&DialogService::instance()));
}

void TstDialogService::driverTypesTicksAndConfirms() {
    SearchLikeDialog dialog;
    dialog.text->setText(QStringLiteral("alt"));
    // Umlauts, ß, a euro sign, an en dash, quotes and an ampersand must pass through replaceText
    // unchanged.
    const QString typed = QStringLiteral("Müller & Söhne, Straße 5 – € \"Ä\"");
    ModalDriver driver;
    // These steps are only queued here. They run in chained order once dialog.exec() below enters
    // its modal loop.
    driver.waitFor(QStringLiteral("TQVSearchDialog"))
        .replaceText(QStringLiteral("ESuchtext"), typed)
        .check(QStringLiteral("CBlike"))
        .type(QStringLiteral("ESuchtext"), QStringLiteral("ß"))
        .click(QStringLiteral("BOK"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(driver.finished());
    // replaceText dropped the preset "alt", and type() appended ß behind the replaced text.
    QCOMPARE(dialog.text->text(), typed + QStringLiteral("ß"));
    QVERIFY(dialog.like->isChecked());
}

void TstDialogService::driverFollowsIntoNestedDialog() {
    SearchLikeDialog dialog;
    ModalDriver driver;
    // Clicking BNested starts the inner exec(), so the next step waits for the dialog named Inner.
    // After its OK, the driver waits for the outer dialog to be on top again before clicking
    // Cancel.
    driver.click(QStringLiteral("BNested"))
        .waitFor(QStringLiteral("Inner"))
        .click(QStringLiteral("BInnerOK"))
        .waitFor(QStringLiteral("TQVSearchDialog"))
        .click(QStringLiteral("BCancel"));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The inner dialog was accepted although the outer one was rejected.
    QCOMPARE(dialog.nestedResult, int(QDialog::Accepted));
    QVERIFY(driver.finished());
}

enum class Stuck { LeftOpen, MissingControl, WrongDialog, FailedCheck };

void TstDialogService::driverTimesOutInsteadOfHanging_data() {
    QTest::addColumn<Stuck>("stuck");
    QTest::addColumn<QString>("failureMentions");
    QTest::newRow("left open after the last step") << Stuck::LeftOpen << "still open";
    QTest::newRow("control missing") << Stuck::MissingControl << "\"BFehlt\" not found";
    QTest::newRow("awaited dialog never comes") << Stuck::WrongDialog << "\"Anderer\"";
    QTest::newRow("a check in a step fails") << Stuck::FailedCheck << "Suchtext leer";
}

void TstDialogService::driverTimesOutInsteadOfHanging() {
    QFETCH(Stuck, stuck);
    QFETCH(QString, failureMentions);
    SearchLikeDialog dialog;
    CapturedFailures failures;
    // With a 300 ms timeout the driver gives up quickly. The 5 s bound checked below proves that
    // no row waits indefinitely.
    ModalDriver driver(300ms);
    switch (stuck) {
    case Stuck::LeftOpen:
        // The only step does not end the dialog, so it is still open after the last step.
        driver.replaceText(QStringLiteral("ESuchtext"), QStringLiteral("12"));
        break;
    case Stuck::MissingControl:
        driver.click(QStringLiteral("BFehlt")).click(QStringLiteral("BOK"));
        break;
    case Stuck::WrongDialog:
        driver.waitFor(QStringLiteral("Anderer")).click(QStringLiteral("BOK"));
        break;
    case Stuck::FailedCheck:
        // The callback gets the dialog on top. Its line edit starts empty, so the check reports
        // its failure before OK is ever clicked.
        driver.then([](QWidget* d) {
            if (!test::child<QLineEdit>(d, QStringLiteral("ESuchtext"))->text().isEmpty())
                return;
            test::reportFailure(QStringLiteral("Suchtext leer"));
        });
        driver.click(QStringLiteral("BOK"));
        break;
    }
    QElapsedTimer timer;
    timer.start();
    // In each stuck row the dialog still ends as rejected, so exec() returns instead of blocking
    // the run.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(timer.elapsed() < 5000);
    // Exactly one failure is reported per stuck row.
    QCOMPARE(failures.messages().size(), 1);
    QVERIFY2(failures.messages().constFirst().contains(failureMentions),
             qPrintable(failures.messages().constFirst()));
    // A driver that gave up is not finished, and it keeps none of its remaining steps.
    QVERIFY(!driver.finished());
    QCOMPARE(driver.stepsLeft(), 0);
}

void TstDialogService::driverReportsStepsThatNeverRan() {
    CapturedFailures failures;
    {
        // The driver is destroyed at the end of this block with a click still queued and no dialog
        // ever shown. Its destruction reports that step as never run.
        ModalDriver driver(100ms);
        driver.click(QStringLiteral("BOK"));
    }
    QCOMPARE(failures.messages().size(), 1);
    QVERIFY(failures.messages().constFirst().contains(QStringLiteral("never ran")));
}

void TstDialogService::widgetServiceShowsGermanBoxAndReturnsButton_data() {
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<QString>("press"); // a button text, or "Escape"
    QTest::addColumn<Button>("expected");
    QTest::newRow("confirm OK") << Icon::Confirmation << Buttons::OkCancel
                                << QStringList{"OK", "Abbrechen"} << "OK" << Button::Ok;
    QTest::newRow("confirm Abbrechen")
        << Icon::Confirmation << Buttons::OkCancel << QStringList{"OK", "Abbrechen"} << "Abbrechen"
        << Button::Cancel;
    QTest::newRow("Escape cancels") << Icon::Confirmation << Buttons::OkCancel
                                    << QStringList{"OK", "Abbrechen"} << "Escape" << Button::Cancel;
    // With OK as the only button, Escape still ends the box as Ok.
    QTest::newRow("Escape on OK alone")
        << Icon::Warning << Buttons::Ok << QStringList{"OK"} << "Escape" << Button::Ok;
    QTest::newRow("Nein") << Icon::Confirmation << Buttons::YesNo << QStringList{"Ja", "Nein"}
                          << "Nein" << Button::No;
}

void TstDialogService::widgetServiceShowsGermanBoxAndReturnsButton() {
    QFETCH(Icon, icon);
    QFETCH(Buttons, buttons);
    QFETCH(QStringList, buttonTexts);
    QFETCH(QString, press);
    QFETCH(Button, expected);
    // Installing null switches to the widget service, so a real QMessageBox is shown and driven by
    // the callback below.
    DialogService::install(nullptr);

    QString caption;
    QString text;
    QStringList shownButtons;
    ModalDriver driver;
    // The callback receives the modal box and records its caption, text and button texts. It then
    // ends the box by clicking the button with the row's text or by pressing Escape.
    driver.then([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            shownButtons.append(button->text());
        if (press == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(buttonWithText(box, press), Qt::LeftButton);
    });
    const Button pressed = DialogService::instance().message(
        icon, QStringLiteral("Zeile 1\rZeile 2\r\nZeile 3"), buttons);
    QVERIFY(driver.finished());
    QCOMPARE(pressed, expected);
    QCOMPARE(caption, DialogService::captionFor(icon));
    QCOMPARE(text, QStringLiteral("Zeile 1\nZeile 2\nZeile 3"));
    // Both lists are sorted before comparing, since QMessageBox orders its buttons by the platform
    // style.
    shownButtons.sort();
    buttonTexts.sort();
    QCOMPARE(shownButtons, buttonTexts);
}

void TstDialogService::leftWindowsAreReportedAndClosed() {
    QWidget window;
    window.setObjectName(QStringLiteral("TPersonForm"));
    window.show();
    {
        CapturedFailures failures;
        // The check returns false and reports one failure naming the window's object name.
        // CapturedFailures keeps that report from failing this test.
        QVERIFY(!test::expectNoTopLevelWindowsLeft());
        QCOMPARE(failures.messages().size(), 1);
        QVERIFY(failures.messages().constFirst().contains(QStringLiteral("TPersonForm")));
    }
    // Besides reporting, the check closed the window, so a second check passes and cleanup() finds
    // nothing.
    QVERIFY(!window.isVisible());
    QVERIFY(test::expectNoTopLevelWindowsLeft());
}

QTEST_MAIN(TstDialogService)
#include "tst_dialogservice.moc"
