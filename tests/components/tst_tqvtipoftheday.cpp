// The tip of the day across program starts: its numbering, its settings and
// its files, driven through the real dialog.
#include "components/SettingsStore.h"
#include "components/widgets/TQVTipOfTheDay.h"
#include "components/widgets/TQVTipOfTheDayDialog.h"

#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Reader handed to the component: it opens the store only if it already exists, and gives nullopt
// when the store or the value is absent, so the component sees "no setting" rather than an empty
// string.
std::optional<QString> readSetting(const QString& key, const QString& section,
                                   const QString& name) {
    SettingsStore store;
    if (!store.open(key, SettingsStore::OpenMode::ExistingOnly) || !store.hasValue(section, name))
        return std::nullopt;
    return store.readString(section, name);
}

// Writer handed to the component; it opens the store in the default mode, and a failed open drops
// the value without any report.
void writeSetting(const QString& key, const QString& section, const QString& name,
                  const QString& value) {
    SettingsStore store;
    if (store.open(key))
        store.writeString(section, name, value);
}

// The "<missing>" text makes a failed comparison show that the value was never written, rather
// than comparing against an empty string.
QString storedTipValue(const QString& name) {
    return readSetting(SettingsStore::ProgramKey, QStringLiteral("TipOfTheDay"), name)
        .value_or(QStringLiteral("<missing>"));
}

// Four tips; tip 2 also as text (the RTF file wins), tip 3 only as text.
void writeTips(const TempFolder& folder, bool withIndex = true) {
    // Leaving the index out gives a tip count of 0, which withoutIndexTipOneStays relies on.
    if (withIndex)
        folder.writeFile(QStringLiteral("language/TipOfTheDay.ini"), "[COUNT]\r\nCOUNT=4\r\n");
    folder.writeFile(QStringLiteral("language/1_D.rtf"), "{\\rtf1\\ansi Tip eins}");
    folder.writeFile(QStringLiteral("language/2_D.rtf"), "{\\rtf1\\ansi Tip zwei}");
    folder.writeFile(QStringLiteral("language/2_D.txt"), "Text zwei");
    folder.writeFile(QStringLiteral("language/3_D.txt"), "Tip drei als Text");
    folder.writeFile(QStringLiteral("language/4_D.rtf"), "{\\rtf1\\ansi Tip vier}");
    // Only tip 1 exists with the letter E, so an English start finds no file for tip 2.
    folder.writeFile(QStringLiteral("language/1_E.txt"), "Tip one");
}

// One "start" of the program: a new component as the main window sets it up.
struct Start {
    // Each Start builds a fresh component, so anything carried from one start to the next lives
    // only in the settings store and the tip files.
    TQVTipOfTheDay tips;
    explicit Start(const TempFolder& folder, const QString& letter = QStringLiteral("D")) {
        tips.setLanguageCodeLetter(letter);
        tips.setSettingsAccess(readSetting, writeSetting);
        tips.setRegistryKey(SettingsStore::ProgramKey + QLatin1Char('\\'));
        tips.setPathToTips(folder.filePath(QStringLiteral("language")) + QLatin1Char('\\'));
    }
};

// Everything but texts is read once, when the dialog first appears and before the check box is
// changed.
struct Seen {
    QStringList texts; // the tip text after opening and after each "Next"
    bool ticked = false;
    QString caption;
    QString heading;
};

// Opens the dialog, presses "Next" `nexts` times, sets the check box to
// `keepShowing` and closes with the close button.
Seen runTips(TQVTipOfTheDay& tips, int nexts, std::optional<bool> keepShowing = std::nullopt) {
    // The steps below are only queued here; they act on the dialog once Execute opens it, so the
    // queue must be complete before that call.
    Seen seen;
    ModalDriver driver;
    auto record = [&](QWidget* dialog) {
        seen.texts.append(child<QTextEdit>(dialog, QStringLiteral("RichEdit"))->toPlainText());
    };
    driver.waitFor(QStringLiteral("TQVTipOfTheDayDialog")).then([&](QWidget* dialog) {
        seen.ticked = child<QCheckBox>(dialog, QStringLiteral("CheckShowTips"))->isChecked();
        seen.caption = dialog->windowTitle();
        seen.heading = child<QLabel>(dialog, QStringLiteral("LHeading"))->text();
        record(dialog);
    });
    for (int i = 0; i < nexts; ++i)
        driver.click(QStringLiteral("ButtonNext")).then(record);
    if (keepShowing)
        driver.check(QStringLiteral("CheckShowTips"), *keepShowing);
    driver.click(QStringLiteral("ButtonClose"));
    tips.Execute();
    if (!driver.finished())
        reportFailure(QStringLiteral("the tip dialog was not driven to its end"));
    return seen;
}

} // namespace

class TstTQVTipOfTheDay : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstStartShowsTipOneTicked();
    void numberingGoesOnAcrossStartsAndWrapsAround();
    void closingAfterTwoNextsStoresTheThird();
    void clearedBoxStopsTheStartUpTip();
    void withoutIndexTipOneStays();
    void englishLetterReadsEnglishFiles();
    void unusableSettingsGiveDefaults();
    void installedTipsAreReadable();

private:
    std::unique_ptr<ScopedSettingsFolder> m_settings;
};

// Runs before each test, so every test starts on an empty settings folder.
void TstTQVTipOfTheDay::init() {
    m_settings.reset(); // the old folder restores the environment first
    m_settings = std::make_unique<ScopedSettingsFolder>();
}

// With nothing stored yet, showTips defaults to true, no tip counts as shown and the count of 4
// comes from the index; opening shows tip 1 and stores LastTipNr 1 and Show 1.
void TstTQVTipOfTheDay::firstStartShowsTipOneTicked() {
    TempFolder folder;
    writeTips(folder);
    Start start(folder);
    QVERIFY(start.tips.showTips());
    QCOMPARE(start.tips.lastShowedTip(), 0);
    QCOMPARE(start.tips.maxCountTips(), 4);
    const Seen seen = runTips(start.tips, 0);
    QCOMPARE(seen.texts, QStringList{"Tip eins"});
    QVERIFY(seen.ticked);
    QCOMPARE(seen.caption, QStringLiteral("Tip des Tages"));
    QCOMPARE(seen.heading, QStringLiteral("Wussten Sie schon?"));
    QCOMPARE(storedTipValue(QStringLiteral("LastTipNr")), QStringLiteral("1"));
    QCOMPARE(storedTipValue(QStringLiteral("Show")), QStringLiteral("1"));
}

void TstTQVTipOfTheDay::numberingGoesOnAcrossStartsAndWrapsAround() {
    TempFolder folder;
    writeTips(folder);
    QStringList shown;
    // Each pass is a new start that opens on the stored number plus one: 1, 2, 3, 4, and then 1
    // again.
    for (int run = 0; run < 5; ++run) {
        Start start(folder);
        shown += runTips(start.tips, 0).texts;
    }
    // Tip 2 comes from its RTF file although a text file exists; tip 3 from
    // its text file; after the fourth the first comes again.
    QCOMPARE(shown,
             QStringList({"Tip eins", "Tip zwei", "Tip drei als Text", "Tip vier", "Tip eins"}));

    // "Next" on the last tip wraps around too.
    Start start(folder);
    // The fifth start stored 1, so this start opens on tip 2, and the three "Next" presses go to
    // 3, 4 and then 1.
    QCOMPARE(runTips(start.tips, 3).texts,
             QStringList({"Tip zwei", "Tip drei als Text", "Tip vier", "Tip eins"}));
}

void TstTQVTipOfTheDay::closingAfterTwoNextsStoresTheThird() {
    TempFolder folder;
    writeTips(folder);
    {
        Start start(folder);
        // Opening shows tip 1 and two presses reach tip 3; closing stores 3, so the next start
        // opens on tip 4.
        QCOMPARE(runTips(start.tips, 2).texts.last(), QStringLiteral("Tip drei als Text"));
    }
    QCOMPARE(storedTipValue(QStringLiteral("LastTipNr")), QStringLiteral("3"));
    Start next(folder);
    QCOMPARE(runTips(next.tips, 0).texts, QStringList{"Tip vier"});
}

void TstTQVTipOfTheDay::clearedBoxStopsTheStartUpTip() {
    TempFolder folder;
    writeTips(folder);
    {
        Start start(folder);
        // Clearing the box before closing writes Show as 0.
        runTips(start.tips, 0, false);
    }
    QCOMPARE(storedTipValue(QStringLiteral("Show")), QStringLiteral("0"));
    Start next(folder);
    QVERIFY(!next.tips.showTips());
    // Opened by code, the dialog shows the box cleared and can tick it again.
    const Seen seen = runTips(next.tips, 0, true);
    QVERIFY(!seen.ticked);
    QCOMPARE(seen.texts, QStringList{"Tip zwei"});
    QVERIFY(next.tips.showTips());
}

void TstTQVTipOfTheDay::withoutIndexTipOneStays() {
    TempFolder folder;
    writeTips(folder, false);
    // A stored 2 does not matter without the index: with a count of 0, opening and both presses
    // stay on tip 1, and 1 is what gets stored.
    writeSetting(SettingsStore::ProgramKey, QStringLiteral("TipOfTheDay"),
                 QStringLiteral("LastTipNr"), QStringLiteral("2"));
    Start start(folder);
    QCOMPARE(start.tips.maxCountTips(), 0);
    QCOMPARE(runTips(start.tips, 2).texts, QStringList({"Tip eins", "Tip eins", "Tip eins"}));
    QCOMPARE(storedTipValue(QStringLiteral("LastTipNr")), QStringLiteral("1"));

    // Without a tips folder at all the dialog stays empty, without a message.
    Start nowhere(folder);
    // The folder does not exist and the path has no trailing backslash; the edit then shows an
    // empty text.
    nowhere.tips.setPathToTips(folder.filePath(QStringLiteral("fehlt")));
    QCOMPARE(runTips(nowhere.tips, 0).texts, QStringList{QString()});
}

void TstTQVTipOfTheDay::englishLetterReadsEnglishFiles() {
    TempFolder folder;
    writeTips(folder);
    // Letter E picks the *_E files, and the count still comes from the shared index of 4, so
    // "Next" lands on tip 2, which has no English file and shows empty.
    Start start(folder, QStringLiteral("E"));
    const Seen seen = runTips(start.tips, 1);
    QCOMPARE(seen.caption, QStringLiteral("Tip of the Day"));
    QCOMPARE(seen.heading, QStringLiteral("Did you know?"));
    QCOMPARE(seen.texts, QStringList({"Tip one", QString()}));
}

void TstTQVTipOfTheDay::unusableSettingsGiveDefaults() {
    TempFolder folder;
    writeTips(folder);
    // Neither value is taken: Show keeps its default true and the last tip stays 0.
    for (const auto& [name, value] : {std::pair{"Show", "ja"}, std::pair{"LastTipNr", "70000"}})
        writeSetting(SettingsStore::ProgramKey, QStringLiteral("TipOfTheDay"),
                     QString::fromLatin1(name), QString::fromLatin1(value));
    Start start(folder);
    QVERIFY(start.tips.showTips());
    QCOMPARE(start.tips.lastShowedTip(), 0);
    // Without a settings key nothing is read or written.
    start.tips.setRegistryKey(QString());
    start.tips.setShowTips(false);
    QVERIFY(start.tips.showTips());
}

void TstTQVTipOfTheDay::installedTipsAreReadable() {
    // The tips installed with the sources, given without a trailing backslash.
    const QString folder = QStringLiteral(QV_SOURCE_DATA_DIR "/language");
    TQVTipOfTheDay tips;
    tips.setPathToTips(folder);
    QVERIFY(tips.maxCountTips() >= 15);
    TQVTipOfTheDayDialog dialog;
    dialog.applyTexts(TipDialogTexts::german());
    dialog.start(folder, 1, tips.maxCountTips(), true);
    for (int n = 1; n <= tips.maxCountTips(); ++n) {
        dialog.displayTip(n);
        const QString text = dialog.RichEdit->toPlainText();
        // Each tip must render as more than 80 characters, with no leftover RTF backslash or brace
        // and no U+FFFD replacement character, any of which would show that the file was not
        // converted cleanly.
        QVERIFY2(text.size() > 80, qPrintable(QStringLiteral("tip %1: %2").arg(n).arg(text)));
        QVERIFY2(!text.contains(u'\\') && !text.contains(u'{') && !text.contains(QChar(0xFFFD)),
                 qPrintable(text));
    }
}

QTEST_MAIN(TstTQVTipOfTheDay)
#include "tst_tqvtipoftheday.moc"
