// Tab 2 of the main window, "Versicherung + Steuren": the current vehicle's
// row of the tax and insurance table, with a navigator that only saves or
// drops a change.
#include "components/widgets/DBCheckBox.h"
#include "components/widgets/DBDateEdit.h"
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBMemo.h"
#include "components/widgets/DBNavigator.h"
#include "components/widgets/DBRadioGroup.h"
#include "main/widgets/StammFormLayout.h"
#include "main/widgets/TStammForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace qv::stammform {

namespace {

// Gives the control its object name, binds it to the form's tax and insurance source and sets its
// field. Every bound control on this page shares that one source, so all of them show and edit the
// same current row. The control is returned so the call can be passed straight into addRow.
template <typename Control>
Control* bound(TStammForm& form, Control* control, const char* name, const char* field) {
    control->setObjectName(QLatin1String(name));
    control->setDataSource(form.taxesSource());
    control->setDataField(QString::fromUtf8(field));
    return control;
}

// The caption becomes the control's buddy, so the caption's mnemonic moves keyboard focus to the
// control.
void addRow(QFormLayout* layout, const char* label, QWidget* control) {
    auto* caption = new QLabel(QString::fromUtf8(label));
    caption->setBuddy(control);
    layout->addRow(caption, control);
}

QGroupBox* taxGroup(TStammForm& form) {
    auto* group = new QGroupBox(QStringLiteral("Kraftfahrzeug-Steuer"));
    group->setObjectName(QStringLiteral("GBSteuer"));
    auto* layout = new QFormLayout(group);
    addRow(layout,
           "Steuer fällig am:", bound(form, new DBDateEdit, "DBDESteuerdatum", "Steuerdatum"));
    addRow(layout, "Steuersatz:", bound(form, new DBEdit, "DBESteuersatz", "Steuersatz"));
    addRow(layout, "KraftSt.-Nummer:", bound(form, new DBEdit, "DBESteuernummer", "Steuernummer"));
    addRow(layout, "Betrag", bound(form, new DBEdit, "DBESTBetrag", "STBetrag"));
    // A check box carries its own text, so it is added as a whole row with no caption.
    layout->addRow(bound(form, new DBCheckBox(QStringLiteral("Erinnerung")), "DBCBSTErinnerung",
                         "STErinnerung"));
    auto* automatic = bound(form, new DBCheckBox(QStringLiteral("Automatische Verrechnung")),
                            "DBCBSTAuto", "STAuto");
    automatic->hide();
    auto* remarks = bound(form, new DBMemo, "DBMSteuerBemerkung", "SteuerBemerkung");
    // The minimum height of 50 pixels gives the remarks memo more than a single line's height in
    // the form layout.
    remarks->setMinimumHeight(50);
    addRow(layout, "Bemerkungen:", remarks);
    return group;
}

QGroupBox* insuranceGroup(TStammForm& form) {
    auto* group = new QGroupBox(QStringLiteral("Versicherung"));
    group->setObjectName(QStringLiteral("GBVersicherung"));
    auto* layout = new QFormLayout(group);
    addRow(layout, "Versicherer:", bound(form, new DBEdit, "DBEVersicherer", "Versicherer"));
    addRow(layout, "Versicherungsnummer:", bound(form, new DBEdit, "DBEVNummer", "VNummer"));
    addRow(layout, "Deckungssume:", bound(form, new DBEdit, "DBEDeckungssumme", "Deckungssumme"));
    auto* mode =
        bound(form, new DBRadioGroup(QStringLiteral("Zahlungsmodus")), "DBRGVModus", "VModus");
    // Captions and button object names are given in the same order, one entry per payment mode, so
    // index 0 is "Jährlich" with "RBJaehrlich" and index 3 is "Monatlich" with "RBMonatlich". The
    // empty middle list is passed as it stands.
    mode->setItems({QStringLiteral("Jährlich"), QStringLiteral("Halbjährlich"),
                    QStringLiteral("Quartal"), QStringLiteral("Monatlich")},
                   {},
                   {QStringLiteral("RBJaehrlich"), QStringLiteral("RBHalbjaehrlich"),
                    QStringLiteral("RBQuartal"), QStringLiteral("RBMonatlich")});
    // The radio group has its own title, so it takes a full row without a caption.
    layout->addRow(mode);
    addRow(layout, "Zahlbar am:", bound(form, new DBDateEdit, "DBDEVDatum", "VDatum"));
    addRow(layout, "Betrag:", bound(form, new DBEdit, "DBEVBetrag", "VBetrag"));
    layout->addRow(bound(form, new DBCheckBox(QStringLiteral("Erinnerung")), "DBCBVErinnerung",
                         "VErinnerung"));
    auto* automatic = bound(form, new DBCheckBox(QStringLiteral("Automatische Verrechnung")),
                            "DBCBVAuto", "VAuto");
    automatic->hide();
    auto* address = bound(form, new DBMemo, "DBMVEigenschaften", "VEigenschaften");
    address->setMinimumHeight(50);
    addRow(layout, "Anschrift des Versicheres", address);
    auto* conditions = bound(form, new DBMemo, "DBMBemerkungenVersicherung", "Bemerkungen");
    conditions->setMinimumHeight(50);
    addRow(layout, "Versicherungsbedingungen:", conditions);
    return group;
}

} // namespace

// Builds tab 2. Both groups get equal stretch and are top-aligned, so the shorter group keeps its
// own height and does not grow to match the taller one. recordPage then puts the navigator above
// and the groups in the scroll area named SBVersicherung.
QWidget* buildTaxInsurancePage(TStammForm& form) {
    auto* navigator = new DBNavigator;
    navigator->setObjectName(QStringLiteral("DBNavigator2"));
    // Only Post and Cancel are shown, so this navigator can store or drop an edit of the current
    // row but cannot move between rows, insert or delete.
    navigator->setVisibleButtons(DBNavigator::Post | DBNavigator::Cancel);
    // The navigator uses the same taxesSource as the fields, so Post stores exactly what the
    // fields show.
    navigator->setDataSource(form.taxesSource());

    auto* inner = new QWidget;
    auto* groups = new QHBoxLayout(inner);
    groups->addWidget(taxGroup(form), 1, Qt::AlignTop);
    groups->addWidget(insuranceGroup(form), 1, Qt::AlignTop);
    return recordPage(navigator, "SBVersicherung", inner);
}

} // namespace qv::stammform
