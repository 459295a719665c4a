#pragma once

// The real main window on a temporary program folder with a settings
// location of its own: the one fixture of every test of the window.
#include "components/Clock.h"
#include "components/SettingsStore.h"
#include "main/widgets/StartUp.h"
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TStammForm.h"
#include "store/DemoFleet.h"
#include "store/Table.h"

#include "support/TestSupport.h"
#include "support/WindowChild.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <map>
#include <memory>

namespace qv::test {

// A day on which the demo fleet has nothing due, so start-up asks nothing.
inline const QDate QuietDay{2041, 6, 15};
inline const QDate DemoDay{2026, 3, 10};

using FleetFill = std::function<void(const QString& folder)>;

// Every saved row is synced to disk, which makes a fleet slow to fill: each
// fleet is filled once per test program, under its name, and copied into
// `target` for each test.
inline void copyFleet(const QString& name, const FleetFill& fill, const QString& target) {
    static std::map<QString, std::unique_ptr<TempFolder>> fleets;
    std::unique_ptr<TempFolder>& fleet = fleets[name];
    if (!fleet) {
        fleet = std::make_unique<TempFolder>();
        fleet->withTables();
        fill(fleet->path());
    }
    const QDir source(fleet->path());
    for (const QString& file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), QDir(target).filePath(file));
}

struct MainWindowFixture {
    enum class Content { Empty, Demo, NoTables };
    // Quiet: the clock stands on QuietDay while the fixture lives; AsSet: the
    // day the test set (or today) stays.
    enum class Day { Quiet, AsSet };
    // Later: the test makes the window with create() or show(); AtStartUp:
    // the window and its persons, settings and users windows are made at
    // once, as the start-up makes them.
    enum class Windows { Later, AtStartUp };
    struct Setup {
        Content content = Content::Demo;
        Day day = Day::Quiet;
        Windows windows = Windows::Later;
    };

    ScopedSettingsFolder settings;
    TempFolder folder;
    std::unique_ptr<TStammForm> form;
    Day day;

    explicit MainWindowFixture(Content content = Content::Demo)
        : MainWindowFixture(Setup{content}) {}

    explicit MainWindowFixture(const Setup& setup) : day(setup.day) {
        if (day == Day::Quiet)
            Clock::setToday(QuietDay);
        switchOffStartupTip();
        if (setup.content == Content::Empty)
            folder.withTables();
        if (setup.content == Content::Demo)
            copyFleet(
                QStringLiteral("demo"), [](const QString& f) { fillDemoFleet(f, DemoDay); },
                folder.path());
        if (setup.windows == Windows::AtStartUp)
            form.reset(createWindows(folder.path()));
    }

    // A fleet of the test's own, filled once by `fill`, in place of the content.
    MainWindowFixture(const QString& fleetName, const FleetFill& fill) : day(Day::AsSet) {
        switchOffStartupTip();
        copyFleet(fleetName, fill, folder.path());
    }

    ~MainWindowFixture() {
        form.reset();
        if (day == Day::Quiet)
            Clock::reset();
    }

    // Writes settings values as a user's earlier run left them.
    void presetSettings(const QList<std::pair<QString, QString>>& values,
                        const QString& section = QStringLiteral("Programm")) const {
        SettingsStore store;
        store.open();
        for (const auto& [name, value] : values)
            store.writeString(section, name, value);
        store.close();
    }

    TStammForm& create() {
        form = std::make_unique<TStammForm>(folder.path());
        return *form;
    }

    // Shows the window and waits until its start-up steps ran and it has the
    // keyboard.
    TStammForm& show() {
        if (!form)
            create();
        QSignalSpy shown(form.get(), &TStammForm::shown);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowExposed(form.get()))
            reportFailure(QStringLiteral("the main window was not shown"));
        if (shown.isEmpty() && !shown.wait(10000))
            reportFailure(QStringLiteral("the main window's start-up steps did not run"));
        if (!form->isMinimized()) {
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form.get()))
                reportFailure(QStringLiteral("the main window did not get the keyboard"));
        }
        return *form;
    }

    // Shows the window and returns once it is on the screen; its start-up
    // steps (the reminders among them) run with the next events.
    bool expose() const {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Closes the window through "Programm beenden ?" answered with `answer`;
    // true when it closed.
    bool closeAnswering(DialogService::Button answer) {
        auto& dialogs = static_cast<ScriptedDialogService&>(DialogService::instance());
        dialogs.answerButton(answer);
        return form->close();
    }

    QByteArray settingsFile() const {
        QFile file(settings.programSettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    template <typename T = QWidget> T* child(const QString& name) const {
        return test::child<T>(form.get(), name);
    }

    Table& vehicles() const { return *form->vehicles(); }
    Table& persons() const { return *form->persons(); }
    Table& appointments() const { return *form->appointments(); }

    // A table of the folder read on its own, all rows.
    std::unique_ptr<Table> openAlone(const char* name) const {
        auto t = std::make_unique<Table>(folder.path(), QString::fromUtf8(name));
        t->open();
        return t;
    }
};

// The windows as the start-up makes them, on empty tables, on the day the test set.
inline const MainWindowFixture::Setup StartUpOnEmptyTables{MainWindowFixture::Content::Empty,
                                                           MainWindowFixture::Day::AsSet,
                                                           MainWindowFixture::Windows::AtStartUp};

} // namespace qv::test
