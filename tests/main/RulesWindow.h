#pragma once

// A main window on a temporary program folder for the tests of the vehicle
// rules, the persons window and the reminders.
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TStammForm.h"
#include "store/DataSource.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QTextEdit>
#include <QVariantMap>

#include <memory>

namespace qv::test {

inline void appendRecord(Table& table, const QVariantMap& values) {
    table.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        table.setValue(it.key(), it.value());
    table.post();
}

inline QStringList columnOf(Table& table, const QString& field) {
    QStringList values;
    for (table.first(); !table.eof(); table.next())
        values << table.asString(field);
    return values;
}

// The table objects, links and events of the main window that these handlers
// work on, the way start-up sets them up.
inline void wireRulesWindow(TStammForm& form, const QString& folder) {
    auto table = [&](const char* name, QStringList index = {}) {
        auto* t = new Table(folder, QString::fromUtf8(name), &form);
        t->setIndexFieldNames(index);
        return t;
    };
    form.MasterTable = table("Master.db");
    form.TTermine = table("Termine.DB", {"Fahrzeug"});
    form.TPersonen = table("Personen.db");
    form.TKasse = table("Kasse.db", {"Nummer", "Fahrzeug"});
    form.TSteuer = table("Steuer.db", {"Kennzeichen"});
    form.TArchiv = table("Archiv.db");
    form.VorlagenDaten = table("Vorlagen.DB");
    form.TTermine->setMasterLink(form.MasterTable, {"Kennzeichen"});
    form.TSteuer->setMasterLink(form.MasterTable, {"Kennzeichen"});
    form.TKasse->setMasterLink(form.MasterTable, {"Index", "Kennzeichen"});

    form.DSMaster = new DataSource(form.MasterTable, &form);
    form.DSPersonen = new DataSource(form.TPersonen, &form);
    form.DSVorlagen = new DataSource(form.VorlagenDaten, &form);

    form.MasterTable->afterPost = [&form](DataSet&) {
        form.MasterTableAfterPost();
    };
    form.MasterTable->beforeDelete = [&form](DataSet&) {
        form.MasterTableBeforeDelete();
    };
    form.MasterTable->afterDelete = [&form](DataSet&) {
        form.MasterTableAfterDelete();
    };
    form.TPersonen->beforePost = [&form](DataSet&) {
        form.TPersonenBeforePost();
    };

    form.RichEdit1 = new QTextEdit(&form);
    form.RichEdit2 = new QTextEdit(&form);
    for (Table* t : {form.MasterTable, form.TPersonen, form.TTermine, form.TKasse, form.TSteuer,
                     form.VorlagenDaten})
        t->open();
    form.PersonForm = new TPersonForm(&form, nullptr);
}

struct RulesWindow {
    TempFolder folder;
    std::unique_ptr<TStammForm> form;

    RulesWindow() {
        folder.withTables();
        form = std::make_unique<TStammForm>(folder.path());
        wireRulesWindow(*form, folder.path());
    }
    ~RulesWindow() {
        if (form && form->PersonForm)
            delete form->PersonForm.data();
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
