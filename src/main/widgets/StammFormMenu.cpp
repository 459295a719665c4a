// The menu bar of the main window: every entry with its handler, its
// separators and the entries that start (or stay) disabled.
#include "main/widgets/StammFormLayout.h"
#include "main/widgets/TStammForm.h"

#include <QMenu>
#include <QMenuBar>

namespace qv::stammform {

namespace {

// The menus are parented to the form rather than the bar. The title is read as UTF-8 so umlauts
// survive, and the & in it marks the mnemonic.
QMenu* addMenu(QWidget* parent, QMenuBar* bar, const char* name, const char* title) {
    auto* menu = new QMenu(QString::fromUtf8(title), parent);
    menu->setObjectName(QLatin1String(name));
    bar->addMenu(menu);
    return menu;
}

// The submenu is created and owned through the parent menu's addMenu.
QMenu* addSubMenu(QMenu* parent, const char* name, const char* title) {
    auto* menu = parent->addMenu(QString::fromUtf8(title));
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// A null handler leaves the entry unconnected. Callers keep the returned action when they need to
// enable it later.
QAction* addEntry(TStammForm& form, QMenu* menu, const char* name, const char* text,
                  Handler handler) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QLatin1String(name));
    if (handler)
        connectCommand(form, action, handler);
    return action;
}

// An entry that no command ever enables.
QAction* addDisabled(TStammForm& form, QMenu* menu, const char* name, const char* text) {
    // It has no handler, so enabling it alone would not connect it to any command.
    QAction* action = addEntry(form, menu, name, text, nullptr);
    action->setEnabled(false);
    return action;
}

} // namespace

// Builds seven menus in bar order: Datei, Suchen, Drucken, Editierung, Aktionen, Sonstiges and
// Hilfe. Each entry gets its objectName, its mnemonic text and, where given, its handler.
void buildMainMenu(TStammForm& form) {
    QMenuBar* bar = form.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = addMenu(&form, bar, "Datei1", "&Datei");
    addEntry(form, file, "Laden1", "Laden aus &Netzpfad", &TStammForm::Laden1Click);
    addEntry(form, file, "LadenausDatenpfad1", "Laden aus &Datenpfad",
             &TStammForm::LadenausDatenpfad1Click);
    addEntry(form, file, "Speichern1", "&Speichern", &TStammForm::Speichern1Click);
    addEntry(form, file, "Speichernunter1", "Speichern &unter", &TStammForm::Speichernunter1Click);
    addEntry(form, file, "NetzSicherung1", "Net&z Sicherung", &TStammForm::NetzSicherung1Click);
    addEntry(form, file, "AlteTabellen1", "Alte &Tabellen übernehmen …",
             &TStammForm::AlteTabellen1Click);
    file->addSeparator();
    addEntry(form, file, "Exportieren1", "E&xportieren …", &TStammForm::ExportierenClick);
    addEntry(form, file, "Tankabrechnung1", "Tankabrechnung ein&lesen …",
             &TStammForm::TankabrechnungClick);
    file->addSeparator();
    addEntry(form, file, "Einstellungen1", "&Einstellungen", &TStammForm::Einstellungen1Click);
    addEntry(form, file, "Druckeinrichtung1", "Druckeinr&ichtung",
             &TStammForm::Druckeinrichtung1Click);
    file->addSeparator();
    addEntry(form, file, "Beenden1", "&Beenden", &TStammForm::Beenden1Click);

    QMenu* search = addMenu(&form, bar, "Suchen1", "&Suchen");
    // The status tip mirrors the tooltip, so the same hint also shows in the status bar while the
    // menu is hovered.
    search->setToolTip(QStringLiteral("Suchen, Auswerten & ordnen"));
    search->menuAction()->setStatusTip(search->toolTip());
    addEntry(form, search, "Standard1", "&Standard", &TStammForm::TBStandardClick);
    search->addSeparator();
    addEntry(form, search, "SucheeinesFahres1", "Suche eines &Fahres", &TStammForm::TBSFahrerClick);
    addEntry(form, search, "SucheeinerFahrgestellnummer1", "Suche einer Fahrgestell&nummer",
             &TStammForm::SucheeinerFahrgestellnummer1Click);
    addEntry(form, search, "Suche1", "Suche eines &Kennzeichens", &TStammForm::Suche1Click);
    search->addSeparator();
    addEntry(form, search, "ExpertSuche1", "&Detail Suche", &TStammForm::ExpertSuche1Click);
    search->addSeparator();
    addEntry(form, search, "Ordnen1", "&Ordnen nach Kennzeichen", &TStammForm::Ordnen1Click);
    addEntry(form, search, "OrdnennachKfzTyp1", "Ordnen nach Kfz-&Typ",
             &TStammForm::OrdnennachKfzTyp1Click);
    search->addSeparator();
    addEntry(form, search, "Diagramme1", "Dia&gramme", &TStammForm::DiagrammeClick);

    QMenu* print = addMenu(&form, bar, "Drucken1", "D&rucken");
    // The vehicle list and the two person reports are neither stored on the form nor disabled, so
    // they stay usable on every tab.
    addEntry(form, print, "AktuelleFahrzeugliste1", "&Aktuelle Fahrzeugliste",
             &TStammForm::AktuelleFahrzeugliste1Click);
    addEntry(form, print, "Personenliste1", "&Personenliste", &TStammForm::Personenliste1Click);
    addEntry(form, print, "Personendetail1", "Personen&detail", &TStammForm::Personendetail1Click);
    // The submenu's own action is disabled together with its entries below, which greys out the
    // whole submenu.
    QMenu* taxes = addSubMenu(print, "SteuernVersicherung1", "&Steuern/Versicherung");
    // These report actions are kept in the form's members so code outside this builder can enable
    // them again.
    form.m_taxDetailsReport =
        addEntry(form, taxes, "Details1", "&Details", &TStammForm::Details1Click);
    form.m_taxListReport = addEntry(form, taxes, "Liste1", "&Liste", &TStammForm::Liste1Click);
    form.m_appointmentsReport =
        addEntry(form, print, "Termine2", "&Termine", &TStammForm::Termine2Click);
    form.m_cashBookReport =
        addEntry(form, print, "Ausgaben2", "A&usgaben", &TStammForm::Ausgaben2Click);
    form.m_tripLogReport =
        addEntry(form, print, "Fahrtenbuch1", "&Fahrtenbuch", &TStammForm::Fahrtenbuch1Click);
    form.m_fuelReport =
        addEntry(form, print, "Tankbericht1", "Tan&kbericht", &TStammForm::Tankbericht1Click);
    form.m_repairReport = addEntry(form, print, "Reparaturbericht1", "&Reparaturbericht",
                                   &TStammForm::Reparaturbericht1Click);
    // The reports of the tabs start disabled: the window opens on tab 0.
    for (QAction* tabReport : {taxes->menuAction(), form.m_taxDetailsReport, form.m_taxListReport,
                               form.m_appointmentsReport, form.m_cashBookReport,
                               form.m_tripLogReport, form.m_fuelReport, form.m_repairReport})
        tabReport->setEnabled(false);

    // Editierung groups the editors of the lookup lists into four submenus: vehicle, appointments,
    // expenses and repairs.
    QMenu* edit = addMenu(&form, bar, "Editierung1", "&Editierung");
    QMenu* vehicle = addSubMenu(edit, "Fahrzeug1", "&Fahrzeug");
    addEntry(form, vehicle, "Fahrzeug2", "&Fahrzeug", &TStammForm::Fahrzeug2Click);
    addEntry(form, vehicle, "Modell1", "&Modell", &TStammForm::Modell1Click);
    addEntry(form, vehicle, "Bezeichnung1", "&Bezeichnung", &TStammForm::HBArtClick);
    addEntry(form, vehicle, "Status1", "&Status", &TStammForm::HBStatusClick);
    addEntry(form, vehicle, "Zustand1", "&Zustand", &TStammForm::HBZustandClick);
    addEntry(form, vehicle, "Erlaubnisse1", "&Erlaubnisse", &TStammForm::HBAnforderungenClick);
    addEntry(form, vehicle, "Treibstoff1", "&Treibstoff", &TStammForm::Treibstoff1Click);
    QMenu* dates = addSubMenu(edit, "Termine1", "&Termine");
    addEntry(form, dates, "TerminArt1", "Termin &Art", &TStammForm::TerminArt1Click);
    QMenu* expenses = addSubMenu(edit, "Ausgaben1", "&Ausgaben");
    addEntry(form, expenses, "ArtdesEintrages1", "Ausgabe &Art",
             &TStammForm::ArtdesEintrages1Click);
    QMenu* repairs = addSubMenu(edit, "Reparaturen1", "&Reparaturen");
    addEntry(form, repairs, "ArtderReparatur1", "&Art der Reparatur",
             &TStammForm::ArtderReparatur1Click);

    QMenu* actions = addMenu(&form, bar, "Aktionen1", "&Aktionen");
    addEntry(form, actions, "FahrerMen1", "&Fahrer-Menü", &TStammForm::FahrerMen1Click);
    actions->addSeparator();
    // This entry and three later ones are built disabled with no handler: two in Sonstiges and one
    // in Hilfe.
    addDisabled(form, actions, "Fahrzeuglschen1", "Fahrzeug &löschen");

    QMenu* other = addMenu(&form, bar, "Sonstiges1", "S&onstiges");
    addEntry(form, other, "Whrungstaschenrechner1", "&Währungstaschenrechner",
             &TStammForm::TBEuroClick);
    other->addSeparator();
    addDisabled(form, other, "Passwortndern1", "&Passwort ändern");
    other->addSeparator();
    addDisabled(form, other, "SystemOperation1", "S&ystem - Operation");
    // Sonstiges ends with a separator after its last entry.
    other->addSeparator();

    QMenu* help = addMenu(&form, bar, "Hilfe1", "&Hilfe");
    addEntry(form, help, "Hilfe2", "&Hilfe", &TStammForm::TBHelpClick);
    help->addSeparator();
    addEntry(form, help, "Sonstiges2", "&Sonstiges", &TStammForm::Sonstiges2Click);
    help->addSeparator();
    addDisabled(form, help, "Auszeichnungen1", "&Auszeichnungen");
}

} // namespace qv::stammform
