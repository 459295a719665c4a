#pragma once

// The real main window on a temporary program folder with a settings
// location of its own, for the tests of start-up, layout and shut-down.
#include "components/Clock.h"
#include "components/SettingsStore.h"
#include "main/widgets/TStammForm.h"
#include "store/DemoFleet.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace qv::test {

// A day on which the demo fleet has nothing due, so start-up asks nothing.
inline const QDate QuietDay{2041, 6, 15};
inline const QDate DemoDay{2026, 3, 10};

struct StammFormWindow {
    ScopedSettingsFolder settings;
    TempFolder folder;
    std::unique_ptr<TStammForm> form;

    enum class Content { Empty, Demo, NoTables };

    explicit StammFormWindow(Content content = Content::Demo) {
        Clock::setToday(QuietDay);
        switchOffStartupTip();
        if (content == Content::Empty)
            folder.withTables();
        if (content == Content::Demo)
            copyDemoFleet();
    }

    // Every saved row is synced to disk, which makes a fleet slow to fill:
    // it is filled once per test program and copied for each test.
    void copyDemoFleet() {
        static const std::unique_ptr<TempFolder> demo = [] {
            auto f = std::make_unique<TempFolder>();
            f->withTables();
            fillDemoFleet(f->path(), DemoDay);
            return f;
        }();
        const QDir source(demo->path());
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), folder.filePath(name));
    }
    ~StammFormWindow() {
        form.reset();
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
};

} // namespace qv::test
