/*
 * A dialog for the persons table. The constructor builds the widgets: a caption, the record fields
 * and permit box beside a grid of all persons, and a navigator with a close button below. It then
 * binds every data control to the given persons source, and the two extra-permit lists draw their
 * values from the templates source. Leaving the window, by button, Esc or reject, always goes
 * through savePendingChange, so it closes only once a pending edit has been stored. The list
 * buttons call the editPermits callback supplied by the creator.
 */
#include "main/widgets/TPersonForm.h"

#include "components/widgets/DBCheckBox.h"
#include "components/widgets/DBEdit.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBLookupComboBox.h"
#include "components/widgets/DBMemo.h"
#include "components/widgets/DBNavigator.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"
#include "store/DataSet.h"
#include "store/DataSource.h"
#include "store/EngineError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The buddy lets the label's mnemonic move focus to its control.
QLabel* labelFor(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The small button beside a list that opens the list editor.
QToolButton* listEditButton(const char* name) {
    auto* button = named(new QToolButton, name);
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("Liste bearbeiten"));
    return button;
}

} // namespace

// persons may be null, in which case bindPersons leaves every control unbound. editPermits may be
// empty, in which case the list buttons do nothing.
TPersonForm::TPersonForm(DataSource* persons, DataSource* templates,
                         std::function<void()> editPermits, QWidget* parent)
    : QDialog(parent), m_persons(persons), m_templates(templates),
      m_editPermits(std::move(editPermits)) {
    setObjectName(QStringLiteral("TPersonForm"));
    setWindowTitle(QStringLiteral("QV-Pendrova"));
    // No close box: the window is left through "Schliessen    ".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    bindPersons();
}

void TPersonForm::buildForm() {
    GCPersonen = named(new GradientCaption, "GCPersonen");
    GCPersonen->setText(QStringLiteral("Personen Register"));

    DBGPersonen = named(new DBGrid, "DBGPersonen");
    DBGPersonen->setColumns(
        {{QStringLiteral("Name"), {}, 100}, {QStringLiteral("Vorname"), {}, 80}});

    DBNPersonen = named(new DBNavigator, "DBNPersonen");
    TransparentButton1 =
        named(new QPushButton(QStringLiteral("Schliessen    ")), "TransparentButton1");
    // With autoDefault off, Enter in a field does not press Schliessen and close the window.
    TransparentButton1->setAutoDefault(false);
    connect(TransparentButton1, &QPushButton::clicked, this, &TPersonForm::TransparentButton1Click);

    auto* body = new QHBoxLayout;
    // The record fields and the grid share the width 3:2.
    body->addWidget(buildRecordForm(), 3);
    body->addWidget(DBGPersonen, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNPersonen);
    bottom->addStretch();
    bottom->addWidget(TransparentButton1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GCPersonen);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
}

QWidget* TPersonForm::buildRecordForm() {
    DBEName = named(new DBEdit, "DBEName");
    DBEVorname = named(new DBEdit, "DBEVorname");
    DBEGeburt = named(new DBEdit, "DBEGeburt");
    DBMAdresse = named(new DBMemo, "DBMAdresse");
    DBEFirma = named(new DBEdit, "DBEFirma");
    DBMSonstiges = named(new DBMemo, "DBMSonstiges");
    // Tab leaves these memos instead of inserting a tab character, so keyboard users can move past
    // them.
    DBMAdresse->setTabChangesFocus(true);
    DBMSonstiges->setTabChangesFocus(true);

    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    // row advances only on the control's line, so each label shares its control's row. The permit
    // box takes row 4 across both columns.
    int row = 0;
    grid->addWidget(labelFor(QStringLiteral("Name:"), DBEName), row, 0);
    grid->addWidget(DBEName, row++, 1);
    grid->addWidget(labelFor(QStringLiteral("Vorname:"), DBEVorname), row, 0);
    grid->addWidget(DBEVorname, row++, 1);
    grid->addWidget(labelFor(QStringLiteral("Geburtsdatum:"), DBEGeburt), row, 0);
    grid->addWidget(DBEGeburt, row++, 1);
    grid->addWidget(labelFor(QStringLiteral("Adresse:"), DBMAdresse), row, 0, Qt::AlignTop);
    grid->addWidget(DBMAdresse, row++, 1);
    grid->addWidget(buildPermitBox(), row++, 0, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("In Firma seit:"), DBEFirma), row, 0);
    grid->addWidget(DBEFirma, row++, 1);
    grid->addWidget(labelFor(QStringLiteral("Sonstiges:"), DBMSonstiges), row, 0, Qt::AlignTop);
    grid->addWidget(DBMSonstiges, row++, 1);
    return form;
}

QWidget* TPersonForm::buildPermitBox() {
    auto check = [](const char* name, const QString& text) {
        return named(new DBCheckBox(text), name);
    };
    DBCBKlasse1 = check("DBCBKlasse1", QStringLiteral("Klasse 1"));
    DBCBKlasse1a = check("DBCBKlasse1a", QStringLiteral("Klasse 1a"));
    DBCBKlasse1b = check("DBCBKlasse1b", QStringLiteral("Klasse 1b"));
    DBCBKlasse2 = check("DBCBKlasse2", QStringLiteral("Klasse 2"));
    DBCBKlasse3 = check("DBCBKlasse3", QStringLiteral("Klasse 3"));
    DBCBKlasse4 = check("DBCBKlasse4", QStringLiteral("Klasse 4"));
    DBCBKlasse5 = check("DBCBKlasse5", QStringLiteral("Klasse 5"));
    DBCBKlPers = check("DBCBKlPers", QStringLiteral("Personenbeförderung"));
    DBCBKlSchwer = check("DBCBKlSchwer", QStringLiteral("Schwertransporte"));

    DBLCBWeiter1 = named(new DBLookupComboBox, "DBLCBWeiter1");
    DBLCBWeiter2 = named(new DBLookupComboBox, "DBLCBWeiter2");
    HBsondergenhem1 = listEditButton("HBsondergenhem1");
    HBsondergenhem2 = listEditButton("HBsondergenhem2");
    // Both list buttons run the same handler.
    for (QToolButton* button : {HBsondergenhem1, HBsondergenhem2})
        connect(button, &QToolButton::clicked, this, &TPersonForm::HBsondergenhem1Click);

    auto* box = new QGroupBox;
    auto* grid = new QGridLayout(box);
    const QList<DBCheckBox*> classes{DBCBKlasse1, DBCBKlasse1a, DBCBKlasse1b, DBCBKlasse2,
                                     DBCBKlasse3, DBCBKlasse4,  DBCBKlasse5};
    // i%4 and i/4 fill column 0 with Klasse 1 to Klasse 2 (rows 0–3) and column 1 with Klasse 3 to
    // Klasse 5 (rows 0–2). For example, Klasse 3 has i = 4, giving row 0 and column 1.
    for (int i = 0; i < classes.size(); ++i)
        grid->addWidget(classes[i], i % 4, i / 4);
    grid->addWidget(DBCBKlPers, 0, 2);
    grid->addWidget(DBCBKlSchwer, 1, 2);
    // Row 4 is the first row below the four class rows, and the label spans all three columns.
    grid->addWidget(labelFor(QStringLiteral("Weitere Sondergenehmigungen:"), DBLCBWeiter1), 4, 0, 1,
                    3);
    auto* permits = new QGridLayout;
    permits->addWidget(DBLCBWeiter1, 0, 0);
    permits->addWidget(HBsondergenhem1, 0, 1);
    permits->addWidget(DBLCBWeiter2, 1, 0);
    permits->addWidget(HBsondergenhem2, 1, 1);
    permits->setColumnStretch(0, 1);
    grid->addLayout(permits, 5, 0, 1, 3);
    return box;
}

// Does nothing without a persons source. The grid and navigator get setDataSource only when their
// source differs from this one.
void TPersonForm::bindPersons() {
    if (!m_persons)
        return;
    DataSource* persons = m_persons;
    if (DBGPersonen->dataSource() != persons)
        DBGPersonen->setDataSource(persons);
    if (DBNPersonen->dataSource() != persons)
        DBNPersonen->setDataSource(persons);

    const QList<std::pair<DBEdit*, const char*>> edits{
        {DBEName, "Name"}, {DBEVorname, "Vorname"}, {DBEGeburt, "Geburt"}, {DBEFirma, "Firma"}};
    for (const auto& [edit, field] : edits) {
        edit->setDataSource(persons);
        edit->setDataField(QString::fromUtf8(field));
    }
    for (const auto& [memo, field] :
         {std::pair{DBMAdresse, "Adresse"}, std::pair{DBMSonstiges, "Sonstiges"}}) {
        memo->setDataSource(persons);
        memo->setDataField(QString::fromUtf8(field));
    }
    // The field names for the classes contain spaces, such as "Klasse 1", and are passed exactly
    // as written.
    const QList<std::pair<DBCheckBox*, const char*>> checks{
        {DBCBKlasse1, "Klasse 1"}, {DBCBKlasse1a, "Klasse 1a"}, {DBCBKlasse1b, "Klasse 1b"},
        {DBCBKlasse2, "Klasse 2"}, {DBCBKlasse3, "Klasse 3"},   {DBCBKlasse4, "Klasse 4"},
        {DBCBKlasse5, "Klasse 5"}, {DBCBKlPers, "KlPers"},      {DBCBKlSchwer, "KlSchwer"}};
    for (const auto& [box, field] : checks) {
        box->setDataSource(persons);
        box->setDataField(QString::fromUtf8(field));
    }
    for (const auto& [lookup, field] :
         {std::pair{DBLCBWeiter1, "Weiter1"}, std::pair{DBLCBWeiter2, "Weiter2"}}) {
        lookup->setDataSource(persons);
        lookup->setDataField(QString::fromUtf8(field));
        // Both lookups list the templates source's Führerschein field, while storing their choice
        // in the person's Weiter1 or Weiter2.
        lookup->setListSource(m_templates);
        lookup->setListField(QStringLiteral("Führerschein"));
    }
}

// Returns true when there is nothing to store: no source, no data set, or an inactive one. On an
// EngineError the message is shown and false is returned. An Abort returns false silently. In both
// failure cases the window stays open.
bool TPersonForm::savePendingChange() {
    DataSet* persons = m_persons ? m_persons->dataSet() : nullptr;
    if (!persons || !persons->isActive())
        return true;
    // The grid's open cell editor is committed first, so text still being typed in a cell reaches
    // the data set before checkBrowseMode stores the row.
    DBGPersonen->commitEditor();
    try {
        persons->checkBrowseMode();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
        return false;
    } catch (const Abort&) {
        return false;
    }
    return true;
}

// The dialog closes, with result Accepted, only when the pending change was stored.
void TPersonForm::TransparentButton1Click() {
    if (savePendingChange())
        QDialog::accept();
}

// Esc and other rejects take the same path as Schliessen, so they never drop a pending edit and
// also end with result Accepted.
void TPersonForm::reject() {
    TransparentButton1Click();
}

// Does nothing when no callback was given.
void TPersonForm::HBsondergenhem1Click() {
    if (m_editPermits)
        m_editPermits();
}

} // namespace qv
