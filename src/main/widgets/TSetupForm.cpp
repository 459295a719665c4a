/*
 * Builds the settings dialog, fills its controls from the shared AppSettings each time the program
 * shows it, and writes them back only through the close button. That button checks the line length
 * first, then copies every control into memory, emits settingsChanged and accepts. The two "..."
 * buttons run the shared TQVPath chooser and put the chosen folder into their edit only. The
 * settings and the chooser are held by reference, so both must outlive the dialog. Escape is
 * swallowed and the title bar has no close button, so the close button is the only way out.
 */
#include "main/widgets/TSetupForm.h"

#include "components/AppSettings.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/Named.h"
#include "components/widgets/TQVPath.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace qv {

namespace {

// Creates a check box whose UTF-8 caption may hold umlauts, parents it and passes it through named
// with its object name, keeping the QCheckBox pointer type.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption) {
    return named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

// The text read as a decimal whole number, as the line length needs it.
std::optional<int> wholeNumber(const QString& text) {
    // Trims surrounding spaces, then parses in base 10: " 12 " gives 12, while "", "12a", "1.5" or
    // a value outside int all leave ok false and give nullopt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The text is quoted as typed, untrimmed, so the user sees exactly what was refused.
QString notAWholeNumber(const QString& text) {
    return QStringLiteral("„%1“ ist kein gültiger ganzzahliger Wert.").arg(text);
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close, minimise or
// maximise buttons, which matches the dialog having no cancel.
TSetupForm::TSetupForm(AppSettings& settings, TQVPath& folderChooser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_settings(settings), m_folderChooser(folderChooser) {
    setObjectName(QStringLiteral("TSetupForm"));
    setWindowTitle(QStringLiteral("Quorvik"));
    // The connects below use the widget pointers that buildLayout assigns; before it they are all
    // null.
    buildLayout();
    connect(TBSchliessen, &QPushButton::clicked, this, &TSetupForm::BOK1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TSetupForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSetupForm::SpeedButton2Click);
    connect(HBsprache, &QPushButton::clicked, this, &TSetupForm::HBspracheClick);
}

void TSetupForm::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    // The dialog stays at its layout's size hint and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog frame
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto* general = named(new QGroupBox(QStringLiteral("Einstellungen"), this), "GBEinstellungen");
    auto* generalLayout = new QVBoxLayout(general);
    CBfahrer = checkBox(general, "CBfahrer", "Fahrerprüfung");
    CBdrei = checkBox(general, "CBdrei", "5-Tage Termin Warnungen");
    CBfuenf = checkBox(general, "CBfuenf", "0-Tage Termin Warnungen");
    CBhints = checkBox(general, "CBhints", "Kurzhilfen");
    // The order of this list is the top-to-bottom order of the boxes.
    for (QWidget* box : {CBfahrer, CBdrei, CBfuenf, CBhints})
        generalLayout->addWidget(box);
    left->addWidget(general);

    auto* print = named(new QGroupBox(QStringLiteral("Druck Einstellungen"), this), "GBDruck");
    auto* printLayout = new QGridLayout(print);
    CBpreview = checkBox(print, "CBpreview", "Druckvorschau");
    CBlinien = checkBox(print, "CBlinien", "Zwischenlinien");
    CBDruckSetup = checkBox(print, "CBDruckSetup", "DruckSetup");
    // Each check box spans both columns so that the label and edit pair of row 3 lines up beneath
    // them.
    printLayout->addWidget(CBpreview, 0, 0, 1, 2);
    printLayout->addWidget(CBlinien, 1, 0, 1, 2);
    printLayout->addWidget(CBDruckSetup, 2, 0, 1, 2);
    auto* lengthLabel = named(new QLabel(QStringLiteral("Linienlänge"), print), "LLinienlaenge");
    Elinienlaenge = named(new QLineEdit(print), "Elinienlaenge");
    lengthLabel->setBuddy(Elinienlaenge);
    printLayout->addWidget(lengthLabel, 3, 0);
    printLayout->addWidget(Elinienlaenge, 3, 1);
    RBPortrait = named(new QRadioButton(QStringLiteral("Portrait"), print), "RBPortrait");
    RBLandscape = named(new QRadioButton(QStringLiteral("Landscape"), print), "RBLandscape");
    // The group is parented to the dialog; setPortrait later finds it again through
    // RBPortrait->group().
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(RBPortrait);
    orientation->addButton(RBLandscape);
    printLayout->addWidget(RBPortrait, 4, 0);
    printLayout->addWidget(RBLandscape, 4, 1);
    left->addWidget(print);

    auto* paths = new QGridLayout;
    // The edit and button parameters are references to the member pointers, so each call fills
    // Estandard/SpeedButton1 or Enetz/SpeedButton2. Each path takes two grid rows: the label
    // across both columns on row*2, the edit and "..." on row*2+1; path 1 thus uses rows 2 and 3.
    auto addPath = [&](int row, const char* labelName, const QString& caption, QLineEdit*& edit,
                       const char* editName, QToolButton*& button, const char* buttonName) {
        auto* label = named(new QLabel(caption, this), labelName);
        edit = named(new QLineEdit(this), editName);
        edit->setMinimumWidth(260);
        label->setBuddy(edit);
        button = named(new QToolButton(this), buttonName);
        button->setText(QStringLiteral("..."));
        paths->addWidget(label, row * 2, 0, 1, 2);
        paths->addWidget(edit, row * 2 + 1, 0);
        paths->addWidget(button, row * 2 + 1, 1);
    };
    addPath(0, "LStandard", QStringLiteral("Standardpfad:"), Estandard, "Estandard", SpeedButton1,
            "SpeedButton1");
    addPath(1, "LNetz", QStringLiteral("Netzpfad:"), Enetz, "Enetz", SpeedButton2, "SpeedButton2");
    right->addLayout(paths);

    auto* extra = named(new QGroupBox(QStringLiteral("Zusatz Angaben"), this), "GBZusatz");
    auto* extraLayout = new QGridLayout(extra);
    // Like addPath, but with one grid row per field: label in column 0, edit in column 1.
    auto addOwn = [&](int row, const char* labelName, const QString& caption, QLineEdit*& edit,
                      const char* editName) {
        auto* label = named(new QLabel(caption, extra), labelName);
        edit = named(new QLineEdit(extra), editName);
        label->setBuddy(edit);
        extraLayout->addWidget(label, row, 0);
        extraLayout->addWidget(edit, row, 1);
    };
    addOwn(0, "LEigen1", QStringLiteral("Sonstiges #1"), Eeigen1, "Eeigen1");
    addOwn(1, "LEigen2", QStringLiteral("Sonstiges #2"), Eeigen2, "Eeigen2");
    right->addWidget(extra);

    auto* language = named(new QGroupBox(QStringLiteral("Sprache"), this), "GBSprache");
    auto* languageLayout = new QHBoxLayout(language);
    LSprache = named(new QLabel(QStringLiteral("Sprache"), language), "LSprache");
    HBsprache = named(new QPushButton(language), "HBsprache");
    HBsprache->setText(QStringLiteral("Deutsch"));
    // Not auto-default, so it never takes over Enter from TBSchliessen, even when focused.
    HBsprache->setAutoDefault(false);
    // Label and button are both disabled, so HBspracheClick is never reached through a click.
    LSprache->setEnabled(false);
    HBsprache->setEnabled(false);
    languageLayout->addWidget(LSprache);
    languageLayout->addWidget(HBsprache);
    languageLayout->addStretch();
    right->addWidget(language);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    TBSchliessen =
        named(new QPushButton(QStringLiteral("Zurück zum Programm  "), this), "TBSchliessen");
    // As the default button, Enter in any edit triggers BOK1Click and with it the line length
    // check.
    TBSchliessen->setDefault(true);
    buttons->addWidget(TBSchliessen);
    outer->addLayout(buttons);
}

void TSetupForm::showEvent(QShowEvent* event) {
    // Only a show the program asks for refills the controls; a spontaneous show from the window
    // system, such as a restore, keeps what was typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSetupForm::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel: Escape does not leave it.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning stops QDialog::keyPressEvent, which would call reject() on
        // Escape.
        event->accept();
        return;
    }
    // Every other key, Enter included, gets the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

void TSetupForm::setPortrait(bool portrait) {
    // Landscape is the absence of portrait: the window shows neither option
    // selected then, as it always has.
    QButtonGroup* group = RBPortrait->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off while both
    // buttons are set and back on afterwards. With portrait false both stay unchecked; BOK1Click
    // reads only RBPortrait, so that state and a checked Landscape both mean false.
    group->setExclusive(false);
    RBPortrait->setChecked(portrait);
    RBLandscape->setChecked(false);
    group->setExclusive(true);
}

void TSetupForm::FormShow() {
    // Read only: showing the window never changes the settings.
    const AppSettings& settings = m_settings;
    Eeigen1->setText(settings.own1);
    Eeigen2->setText(settings.own2);
    Enetz->setText(settings.netPath);
    Estandard->setText(settings.dataPath);
    // Printed in decimal, so an unchanged value parses back through wholeNumber.
    Elinienlaenge->setText(QString::number(settings.linienlaenge));
    setPortrait(settings.drPortrait);
    CBhints->setChecked(settings.hints);
    CBpreview->setChecked(settings.preview);
    CBlinien->setChecked(settings.linien);
    CBdrei->setChecked(settings.time1);
    CBfuenf->setChecked(settings.time2);
    CBfahrer->setChecked(settings.driverCheck);
    CBDruckSetup->setChecked(settings.druckSetup);
}

void TSetupForm::BOK1Click() {
    AppSettings& settings = m_settings;
    settings.own1 = Eeigen1->text();
    settings.own2 = Eeigen2->text();
    const std::optional<int> length = wholeNumber(Elinienlaenge->text());
    // On failure the error is shown, the edit gets focus with its text selected for retyping, no
    // signal is emitted and the dialog stays open.
    if (!length) {
        DialogService::instance().error(notAWholeNumber(Elinienlaenge->text()), this);
        Elinienlaenge->setFocus();
        Elinienlaenge->selectAll();
        return;
    }
    settings.linienlaenge = *length;
    settings.drPortrait = RBPortrait->isChecked();
    settings.hints = CBhints->isChecked();
    settings.preview = CBpreview->isChecked();
    settings.linien = CBlinien->isChecked();
    settings.time1 = CBdrei->isChecked();
    settings.time2 = CBfuenf->isChecked();
    settings.driverCheck = CBfahrer->isChecked();
    settings.druckSetup = CBDruckSetup->isChecked();
    settings.netPath = Enetz->text();
    settings.dataPath = Estandard->text();
    // Emitted before accept(), so receivers apply the new settings while exec() is still running;
    // accept() then ends it with Accepted.
    emit settingsChanged();
    accept();
}

void TSetupForm::chooseFolderInto(QLineEdit* edit) {
    // Execute returning false (chooser cancelled) leaves the edit as it was; the path reaches the
    // settings only through BOK1Click.
    if (m_folderChooser.Execute())
        edit->setText(m_folderChooser.path());
}

void TSetupForm::SpeedButton1Click() {
    chooseFolderInto(Estandard);
}

void TSetupForm::SpeedButton2Click() {
    chooseFolderInto(Enetz);
}

void TSetupForm::HBspracheClick() {
}

} // namespace qv
