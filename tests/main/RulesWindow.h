#pragma once

// The program's windows on a temporary program folder, for the tests of the
// vehicle rules, the persons window and the reminders.
#include "components/SettingsStore.h"
#include "main/widgets/StartUp.h"
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TStammForm.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QTest>
#include <QTextEdit>
#include <QVariantMap>

#include <memory>

namespace qv::test {

struct RulesWindow {
    TempFolder folder;
    ScopedSettingsFolder settings; // a first start: every check and warning on
    std::unique_ptr<TStammForm> form;

    RulesWindow() {
        folder.withTables();
        // No tip of the day at start: these tests answer the reminders only.
        switchOffStartupTip();
        form.reset(createWindows(folder.path()));
    }

    // Shows the main window, which runs its start-up steps (the reminders
    // among them); its buttons can be clicked afterwards.
    bool show() const {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    Table& vehicles() const { return *form->MasterTable; }
    Table& persons() const { return *form->TPersonen; }
    Table& appointments() const { return *form->TTermine; }

    // A table of the folder read on its own, all rows.
    std::unique_ptr<Table> openAlone(const char* name) const {
        auto t = std::make_unique<Table>(folder.path(), QString::fromUtf8(name));
        t->open();
        return t;
    }
};

} // namespace qv::test
