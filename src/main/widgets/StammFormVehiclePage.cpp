// Tab 0 of the main window, "Allgemeine Angaben": every field of the current
// vehicle with its label, the choice lists with their list-editing buttons,
// and a navigator over the vehicle table.
#include "components/widgets/DBCheckBox.h"
#include "components/widgets/DBComboBox.h"
#include "components/widgets/DBDateEdit.h"
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBLookupComboBox.h"
#include "components/widgets/DBMemo.h"
#include "components/widgets/DBNavigator.h"
#include "components/widgets/DBRadioGroup.h"
#include "main/widgets/StammFormLayout.h"
#include "main/widgets/TStammForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::stammform {

namespace {

// Puts controls into rows of label | control | list button.
class FormGrid {
public:
    // column is the leftmost grid column of this half: the label goes there, the control at
    // column+1 and a list button at column+2. Rows start at 0.
    FormGrid(TStammForm& form, DataSource* vehicles, QGridLayout* grid, int column)
        : m_form(form), m_vehicles(vehicles), m_grid(grid), m_column(column) {}

    // Places a label at the current row without advancing it. The next add, given a null text,
    // then puts its control beside this label in the same row.
    QLabel* label(const QString& text) {
        auto* label = new QLabel(text);
        m_grid->addWidget(label, m_row, m_column);
        return label;
    }

    // Only a null QString skips the label. An empty but non-null string would still create an
    // empty label. The row advances after every add, so each control takes exactly one row.
    template <typename Control> Control* add(const QString& labelText, Control* control) {
        if (!labelText.isNull())
            label(labelText)->setBuddy(control);
        m_grid->addWidget(control, m_row, m_column + 1);
        ++m_row;
        return control;
    }

    // A choice list with the small button that opens its list editor.
    DBLookupComboBox* addChoice(const QString& labelText, const char* name, const char* field,
                                DataSource* list, const char* listField, const char* buttonName,
                                Handler handler) {
        auto* box = makeLookup(name, field, list, listField);
        if (buttonName) {
            auto* button = new QToolButton;
            button->setObjectName(QLatin1String(buttonName));
            button->setText(QStringLiteral("..."));
            button->setToolTip(QStringLiteral("Liste bearbeiten"));
            connectCommand(m_form, button, handler);
            m_grid->addWidget(button, m_row, m_column + 2);
        }
        return add(labelText, box);
    }

    // The box stores its value in the vehicle row's field, and offers the values of listField from
    // the given list source.
    DBLookupComboBox* makeLookup(const char* name, const char* field, DataSource* list,
                                 const char* listField) {
        auto* box = new DBLookupComboBox;
        box->setObjectName(QLatin1String(name));
        box->setDataSource(m_vehicles);
        box->setDataField(QString::fromUtf8(field));
        box->setListSource(list);
        box->setListField(QString::fromUtf8(listField));
        return box;
    }

    DBEdit* addEdit(const QString& labelText, const char* name, const char* field) {
        return add(labelText, bind(new DBEdit, name, field));
    }

    // Only names and binds the control to the vehicles source. The caller still has to place it,
    // either through add or directly in the grid.
    template <typename Control>
    Control* bind(Control* control, const char* name, const char* field) {
        control->setObjectName(QLatin1String(name));
        control->setDataSource(m_vehicles);
        control->setDataField(QString::fromUtf8(field));
        return control;
    }

    // The next free row of this half.
    int row() const { return m_row; }
    void skip() { ++m_row; }

private:
    TStammForm& m_form;
    DataSource* m_vehicles;
    QGridLayout* m_grid;
    int m_column;
    int m_row = 0;
};

// The fixed choices of the licence-class box, in this order.
const QStringList LicenceClasses{QStringLiteral("Klasse 1"),  QStringLiteral("Klasse 1a"),
                                 QStringLiteral("Klasse 1b"), QStringLiteral("Klasse 2"),
                                 QStringLiteral("Klasse 3"),  QStringLiteral("Klasse 4"),
                                 QStringLiteral("Klasse 5")};

} // namespace

// Left half uses columns 0–2, column 3 is a gap at least 12 pixels wide, and the right half uses
// columns 4–6. Only the control columns 1 and 5 stretch, and they stretch equally.
QWidget* buildVehiclePage(TStammForm& form) {
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnMinimumWidth(3, 12);

    FormGrid left(form, form.m_vehiclesSource, grid, 0);
    auto* number = left.addEdit(QStringLiteral("Fahrzeugnummer:"), "DBEIndex", "Index");
    // The vehicle number takes no focus, so Tab skips it. It still shows the Index field.
    number->setFocusPolicy(Qt::NoFocus);
    left.addEdit(QStringLiteral("Amtliches Kennzeichen:"), "DBEKennzeichen", "Kennzeichen");
    left.addChoice(QStringLiteral("Fahrzeugmarke:"), "DBLCBMarke", "Marke", form.m_templatesSource,
                   "Marke", "HBMarke", &TStammForm::Fahrzeug2Click);
    left.addChoice(QStringLiteral("Fahrzeugmodell:"), "DBLCBModell", "Modell",
                   form.m_templatesSource, "Modell", "HBModell", &TStammForm::Modell1Click);
    left.addChoice(QStringLiteral("Kennzeichnung"), "DBLCBKennzeichnung", "Kennzeichnung",
                   form.m_templatesSource, "Typ", "HBKennzeichnung",
                   &TStammForm::HBKennzeichnungClick);
    left.addChoice(QStringLiteral("Status:"), "DBLCBStatus", "Status", form.m_templatesSource,
                   "Status", "HBStatus", &TStammForm::HBStatusClick);
    left.addChoice(QStringLiteral("Zustand"), "DBLCBZustand", "Zustand", form.m_templatesSource,
                   "Zustand", "HBZustand", &TStammForm::HBZustandClick);
    left.addEdit(QStringLiteral("Fahrgestellnummer:"), "DBEFahrgestell", "Fahrgestell");
    // The driver list draws its entries from the persons source's Anzeige field and has no list
    // button.
    left.addChoice(QStringLiteral("Fahrer:"), "DBLCBFahrer", "Fahrer", form.m_personsSource,
                   "Anzeige", nullptr, nullptr);
    auto* licence = left.bind(new DBComboBox, "DBCBKlasse", "Klasse");
    licence->addItems(LicenceClasses);
    licence->setFreeText(false);
    left.add(QStringLiteral("Erforderliche Führerscheinklasse:"), licence);
    left.addChoice(QStringLiteral("Weitere Anforderungen:"), "DBLCBWeitere1", "Weitere1",
                   form.m_templatesSource, "Führerschein", "HBAnforderungen",
                   &TStammForm::HBAnforderungenClick);
    // A null label gives this row only the box and its own button. Both "Weitere" buttons call the
    // same HBAnforderungenClick.
    left.addChoice(QString(), "DBLCBWeitere2", "Weitere2", form.m_templatesSource, "Führerschein",
                   "HBAnforderungen2", &TStammForm::HBAnforderungenClick);

    // Column 3 is a gap between the two halves of the form.
    FormGrid right(form, form.m_vehiclesSource, grid, 4);
    right.addChoice(QStringLiteral("Treibstoff:"), "DBLCBTreibstoff", "Treibstoff",
                    form.m_templatesSource, "Treibstoff", "HBTreibstoff",
                    &TStammForm::Treibstoff1Click);
    right.addEdit(QStringLiteral("Leistung:"), "DBELeistung", "Leistung");
    right.addEdit(QStringLiteral("Hubraum"), "DBEHubraum", "Hubraum");
    right.add(QStringLiteral("Erstzulassung:"),
              right.bind(new DBDateEdit, "DBDEErstzulassung", "Erstzulassung"));
    right.add(QStringLiteral("Besitzdatum:"), right.bind(new DBDateEdit, "DBDEBesitz", "Besitz"));
    auto* tyres =
        right.bind(new DBRadioGroup(QStringLiteral("Bereifung")), "DBRGBereifung", "Bereifung");
    tyres->setItems({QStringLiteral("Sommerreifen"), QStringLiteral("Winterreifen")}, {},
                    {QStringLiteral("RBSommerreifen"), QStringLiteral("RBWinterreifen")});
    right.add(QString(), tyres);
    right.add(QString(), right.bind(new DBCheckBox(QStringLiteral("Personenbeförderung")),
                                    "DBCBPersonen", "Personen"));
    right.add(QString(), right.bind(new DBCheckBox(QStringLiteral("Schwertransporte")),
                                    "DBCBSchwertrans", "Schwertrans"));
    // The captions of the two free fields come from the settings and are kept on the form. The
    // edit added next with a null label goes beside each caption in the same row.
    form.m_freeField1Caption = right.label(form.m_settings.own1);
    form.m_freeField1Caption->setObjectName(QStringLiteral("LSonstiges1"));
    right.add(QString(), right.bind(new DBEdit, "DBESonstiges1", "Sonstiges1"));
    form.m_freeField2Caption = right.label(form.m_settings.own2);
    form.m_freeField2Caption->setObjectName(QStringLiteral("LSonstiges2"));
    right.add(QString(), right.bind(new DBEdit, "DBESonstiges2", "Sonstiges2"));

    // Remarks go in the first row below both halves. Left fills rows 0–11 (row() is 12) and right
    // fills rows 0–9 (row() is 10), so memoRow is 12.
    const int memoRow = std::max(left.row(), right.row());
    auto* remarksLabel = new QLabel(QStringLiteral("Bemerkungen"));
    grid->addWidget(remarksLabel, memoRow, 0, Qt::AlignTop);
    // Bound through left.bind only to get the vehicles source. It is placed directly, so neither
    // half's row count changes.
    auto* remarks = left.bind(new DBMemo, "DBMBemerkungen", "Bemerkungen");
    remarks->setMinimumHeight(60);
    remarksLabel->setBuddy(remarks);
    // Spans six columns, 1 through 6, so the memo runs under both halves and the gap.
    grid->addWidget(remarks, memoRow, 1, 1, 6);

    auto* navigator = new DBNavigator;
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // Unlike tab 2, no setVisibleButtons call is made here.
    navigator->setDataSource(form.m_vehiclesSource);

    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->addLayout(grid);
    // The stretch keeps the grid at the top when the scroll area is taller than the fields.
    innerLayout->addStretch(1);
    return recordPage(navigator, "SBAllgemein", inner);
}

} // namespace qv::stammform
