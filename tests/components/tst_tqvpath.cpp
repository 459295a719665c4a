// The folder chooser TQVPath and its dialog, driven through the real dialog.
#include "components/TQVLanguage.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVPath.h"
#include "components/widgets/TQVPathDialog.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Casts the active dialog to TQVPathDialog so the tests can reach its widgets; for any other type
// it reports a failure and returns null.
TQVPathDialog* pathDialog(QWidget* dialog) {
    auto* chooser = qobject_cast<TQVPathDialog*>(dialog);
    if (!chooser)
        reportFailure(QStringLiteral("the active dialog is no folder chooser"));
    return chooser;
}

// Searches the whole tree; the first match is taken, or null if there is none.
QTreeWidgetItem* itemNamed(QTreeWidget* list, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        list->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The entries below the open folder: its subfolders.
QStringList subfolders(const TQVPathDialog* dialog) {
    // Finds the open folder's item by its last path component; if it is not found, the list comes
    // back empty.
    const QTreeWidgetItem* open =
        itemNamed(dialog->DirectoryListBox1, QFileInfo(dialog->openedFolder()).fileName());
    QStringList names;
    for (int i = 0; open && i < open->childCount(); ++i)
        names.append(open->child(i)->text(0));
    return names;
}

bool isBelowRoot(const QString& folder, const QString& root) {
    // The '/' after root keeps siblings apart: /home/ab is not below /home/a, even though its text
    // starts with it.
    return root == "/" || folder == root || folder.startsWith(root + "/");
}

} // namespace

// Each test gets a fresh temporary tree with Beta, alpha, alpha/Tief and the hidden .versteckt,
// runs TQVPath::Execute with the real dialog, and drives it by clicks, keys or emitted signals.
class TestTQVPath : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsFollowTheLanguageLetter_data();
    void textsFollowTheLanguageLetter();
    void opensAtPathAndConfirmsTheChosenFolder();
    void keyboardOpensFoldersAndConfirms();
    void missingPathOpensAtTheStartFolderWithoutMessage();
    void cancelLeavesPathAlone();
    void driveBoxOffersRootAndHome();

private:
    std::unique_ptr<TempFolder> m_folder;
};

void TestTQVPath::init() {
    // The real dialog: the widget service shows TQVPathDialog.
    DialogService::install(nullptr);
    m_folder = std::make_unique<TempFolder>();
    for (const char* sub : {"Beta", "alpha", "alpha/Tief", ".versteckt"})
        QVERIFY(QDir().mkpath(m_folder->filePath(sub)));
}

void TestTQVPath::cleanup() {
    // Each test must leave no top-level window open, so a dialog that stayed open fails here.
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TestTQVPath::textsFollowTheLanguageLetter_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("linkedLetter"); // of a linked language component, if any
    QTest::addColumn<bool>("german");
    // An empty linkedLetter means no TQVLanguage is linked.
    QTest::newRow("D") << "D" << QString() << true;
    QTest::newRow("d") << "d" << QString() << true;
    QTest::newRow("E") << "E" << QString() << false;
    QTest::newRow("other") << "F" << QString() << false;
    QTest::newRow("linked D") << "E"
                              << "D" << true;
    QTest::newRow("linked d") << "D"
                              << "d" << false; // a linked letter is read unchanged
}

void TestTQVPath::textsFollowTheLanguageLetter() {
    QFETCH(QString, letter);
    QFETCH(QString, linkedLetter);
    QFETCH(bool, german);
    TQVPath chooser;
    chooser.setLanguageCodeLetter(letter);
    TQVLanguage language;
    if (!linkedLetter.isEmpty()) {
        language.setLanguageCodeLetter(linkedLetter);
        chooser.setLanguage(&language);
    }
    chooser.setCaptionBeginColor(Qt::darkGreen);
    chooser.setCaptionEndColor(Qt::yellow);
    // The expected texts come from the same sets the dialog uses; the two checks after the run tie
    // those sets to fixed words.
    const PathDialogTexts expected =
        german ? PathDialogTexts::german() : PathDialogTexts::english();

    ModalDriver driver;
    driver.waitFor("TQVPathDialog")
        .then([&](QWidget* dialog) {
            TQVPathDialog* chooserDialog = pathDialog(dialog);
            QCOMPARE(chooserDialog->windowTitle(), expected.caption);
            QCOMPARE(chooserDialog->LFolders->text(), expected.foldersLabel);
            QCOMPARE(chooserDialog->LDrive->text(), expected.driveLabel);
            QCOMPARE(chooserDialog->BOK->text(), expected.ok);
            QCOMPARE(chooserDialog->BCancel->text(), expected.cancel);
            // The caption takes its colours from the chooser.
            QCOMPARE(chooserDialog->Caption->beginColor(), QColor(Qt::darkGreen));
            QCOMPARE(chooserDialog->Caption->endColor(), QColor(Qt::yellow));
        })
        .click("BCancel");
    // Cancel makes Execute return false.
    QVERIFY(!chooser.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(expected.caption,
             german ? QString("Verzeichnis auswählen") : QString("Choose folder"));
    QCOMPARE(expected.cancel, german ? QString("Abbruch") : QString("Cancel"));
}

void TestTQVPath::opensAtPathAndConfirmsTheChosenFolder() {
    TQVPath chooser;
    chooser.setPath(m_folder->path());
    ModalDriver driver;
    driver.waitFor("TQVPathDialog")
        .then([&](QWidget* dialog) {
            TQVPathDialog* chooserDialog = pathDialog(dialog);
            QCOMPARE(chooserDialog->openedFolder(), m_folder->path());
            QCOMPARE(chooserDialog->DirLabel->text(), QDir::toNativeSeparators(m_folder->path()));
            // Subfolders by name without regard to case; hidden ones are not offered.
            QCOMPARE(subfolders(chooserDialog), (QStringList{"alpha", "Beta"}));
            auto* list = chooserDialog->DirectoryListBox1;
            QTreeWidgetItem* alpha = itemNamed(list, "alpha");
            QVERIFY(alpha);
            // Selecting makes it the current folder; a double click opens it.
            list->setCurrentItem(alpha);
            QCOMPARE(chooserDialog->DirLabel->text(),
                     QDir::toNativeSeparators(m_folder->filePath("alpha")));
            // Emitting itemDoubleClicked runs the double-click handling; after alpha opens, only
            // Tief is listed.
            emit list->itemDoubleClicked(alpha, 0);
            QCOMPARE(subfolders(chooserDialog), QStringList{"Tief"});
        })
        .click("BOK");
    QVERIFY(chooser.Execute());
    QVERIFY(driver.finished());
    // path() takes the current folder, alpha, not the folder the dialog opened at.
    QCOMPARE(chooser.path(), m_folder->filePath("alpha"));
}

void TestTQVPath::keyboardOpensFoldersAndConfirms() {
    TQVPath chooser;
    chooser.setPath(m_folder->filePath("alpha/Tief"));
    ModalDriver driver;
    driver.waitFor("TQVPathDialog")
        .key(Qt::Key_Backspace) // up to "alpha"
        .then([&](QWidget* dialog) {
            TQVPathDialog* chooserDialog = pathDialog(dialog);
            QCOMPARE(chooserDialog->openedFolder(), m_folder->filePath("alpha"));
            // Selecting Tief only makes it current; the Return that follows opens it.
            chooserDialog->DirectoryListBox1->setCurrentItem(
                itemNamed(chooserDialog->DirectoryListBox1, "Tief"));
        })
        .key(Qt::Key_Return) // opens "Tief"
        .then([&](QWidget* dialog) {
            QCOMPARE(pathDialog(dialog)->openedFolder(), m_folder->filePath("alpha/Tief"));
        })
        .key(Qt::Key_Return); // on the open folder: confirms
    QVERIFY(chooser.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(chooser.path(), m_folder->filePath("alpha/Tief"));
}

void TestTQVPath::missingPathOpensAtTheStartFolderWithoutMessage() {
    TQVPath chooser;
    // A path that does not exist.
    const QString gone = m_folder->filePath("gibt-es-nicht");
    chooser.setPath(gone);
    ModalDriver driver;
    driver.waitFor("TQVPathDialog")
        .then([&](QWidget* dialog) {
            // The dialog falls back to the process's current folder.
            QCOMPARE(pathDialog(dialog)->openedFolder(), QDir::currentPath());
        })
        .click("BOK");
    QVERIFY(chooser.Execute());
    QVERIFY(driver.finished()); // a message box in between would have stopped the driver
    // OK then returns that fallback folder as the path.
    QCOMPARE(chooser.path(), QDir::currentPath());
}

void TestTQVPath::cancelLeavesPathAlone() {
    TQVPath chooser;
    chooser.setPath(m_folder->path());
    ModalDriver driver;
    driver.waitFor("TQVPathDialog")
        .then([&](QWidget* dialog) {
            auto* list = pathDialog(dialog)->DirectoryListBox1;
            // Selecting Beta changes the current folder in the dialog only; Escape discards it.
            list->setCurrentItem(itemNamed(list, "Beta"));
        })
        .key(Qt::Key_Escape);
    QVERIFY(!chooser.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(chooser.path(), m_folder->path());
}

void TestTQVPath::driveBoxOffersRootAndHome() {
    // The listed roots start with "/", include the home folder, and include no /proc or /sys
    // mount.
    const QStringList roots = TQVPathDialog::driveRoots();
    QCOMPARE(roots.first(), QString("/"));
    QVERIFY(roots.contains(QDir::cleanPath(QDir::homePath())));
    for (const QString& root : roots)
        QVERIFY2(!root.startsWith("/proc") && !root.startsWith("/sys"), qPrintable(root));

    // A dialog built directly, without Execute, to test the drive box alone.
    TQVPathDialog dialog;
    QCOMPARE(dialog.DriveComboBox1->count(), roots.size());
    QVERIFY(dialog.openFolder(m_folder->path()));
    // Opening a folder selects the drive whose root contains it.
    QVERIFY(isBelowRoot(m_folder->path(), dialog.DriveComboBox1->currentData().toString()));
    // Choosing a drive opens its root.
    const int home = dialog.DriveComboBox1->findData(QDir::cleanPath(QDir::homePath()));
    QVERIFY(home >= 0);
    // activated is emitted as a user's choice would emit it; the home root is then both the open
    // and the current folder.
    emit dialog.DriveComboBox1->activated(home);
    QCOMPARE(dialog.openedFolder(), QDir::cleanPath(QDir::homePath()));
    QCOMPARE(dialog.currentFolder(), QDir::cleanPath(QDir::homePath()));
}

QTEST_MAIN(TestTQVPath)
#include "tst_tqvpath.moc"
