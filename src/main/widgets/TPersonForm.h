#pragma once

#include <QDialog>

#include <functional>

class QToolButton;
class QPushButton;

namespace qv {

class DBCheckBox;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class DBNavigator;
class GradientCaption;
class DataSource;

// The register of persons who drive the fleet: a record form on the left, a
// grid of the persons on the right, both on the main window's persons table.
// Created at start-up; shown modally by the driver command and without
// modality by a click on the tool bar.
class TPersonForm : public QDialog {
    Q_OBJECT
public:
    // `persons` and `templates` are the data sources of the persons and the
    // template table; `editPermits` opens the list editor of the permits.
    TPersonForm(DataSource* persons, DataSource* templates, std::function<void()> editPermits,
                QWidget* parent = nullptr);

    // Binds every control, the grid included, to the persons table and the
    // permit lists to the template table. Safe to call again.
    void bindPersons();

    // "Schliessen    ": saves the pending change of the current person and
    // closes. A change that cannot be saved is reported and the window stays
    // open, so that nothing typed is dropped unseen.
    void TransparentButton1Click();
    // Either button beside the further permits: the list editor on them.
    void HBsondergenhem1Click();

    GradientCaption* GCPersonen = nullptr; // "Personen Register"
    DBGrid* DBGPersonen = nullptr;
    DBNavigator* DBNPersonen = nullptr;
    DBEdit* DBEName = nullptr;
    DBEdit* DBEVorname = nullptr;
    DBEdit* DBEGeburt = nullptr;
    DBMemo* DBMAdresse = nullptr;
    DBCheckBox* DBCBKlasse1 = nullptr;
    DBCheckBox* DBCBKlasse1a = nullptr;
    DBCheckBox* DBCBKlasse1b = nullptr;
    DBCheckBox* DBCBKlasse2 = nullptr;
    DBCheckBox* DBCBKlasse3 = nullptr;
    DBCheckBox* DBCBKlasse4 = nullptr;
    DBCheckBox* DBCBKlasse5 = nullptr;
    DBCheckBox* DBCBKlPers = nullptr;
    DBCheckBox* DBCBKlSchwer = nullptr;
    DBLookupComboBox* DBLCBWeiter1 = nullptr;
    DBLookupComboBox* DBLCBWeiter2 = nullptr;
    QToolButton* HBsondergenhem1 = nullptr;
    QToolButton* HBsondergenhem2 = nullptr;
    DBEdit* DBEFirma = nullptr;
    DBMemo* DBMSonstiges = nullptr;
    QPushButton* TransparentButton1 = nullptr; // "Schliessen    "

protected:
    // Escape and the window manager's close go the way of "Schliessen    ".
    void reject() override;

private:
    void buildForm();
    QWidget* buildRecordForm();
    QWidget* buildPermitBox();
    bool savePendingChange();

    DataSource* m_persons;
    DataSource* m_templates;
    std::function<void()> m_editPermits;
};

} // namespace qv
