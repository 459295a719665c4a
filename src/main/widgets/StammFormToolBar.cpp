// The tool bar panel of the main window: ten picture buttons, and a click on
// the free area opens the persons window.
#include "main/widgets/ClickablePanel.h"
#include "main/widgets/StammFormLayout.h"
#include "main/widgets/TStammForm.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace qv::stammform {

namespace {

// Makes one auto-raised picture button with a 24×24 icon taken from the form's style. Its click is
// wired to the handler through connectCommand, and the button is appended to the panel's layout.
// The panel must already have a layout, and buttons appear left to right in call order.
QToolButton* addButton(TStammForm& form, QWidget* panel, const char* name, const QString& hint,
                       QStyle::StandardPixmap picture, Handler handler) {
    auto* button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setIcon(form.style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    connectCommand(form, button, handler);
    panel->layout()->addWidget(button);
    return button;
}

} // namespace

// Builds the panel: a horizontal layout with small margins, the ten buttons in the order below,
// then a stretch.
QWidget* buildToolBar(TStammForm& form) {
    auto* panel = new ClickablePanel(&form);
    panel->setObjectName(QStringLiteral("TopPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    using SP = QStyle::StandardPixmap;
    addButton(form, panel, "TBBeenden", QStringLiteral("Programm beenden"),
              SP::SP_DialogCloseButton, &TStammForm::Beenden1Click);
    addButton(form, panel, "TBDrucken", QStringLiteral("Drucken der aktuellen Fahrzeugliste"),
              SP::SP_FileDialogDetailedView, &TStammForm::AktuelleFahrzeugliste1Click);
    addButton(form, panel, "TBSKennzeichen", QStringLiteral("Nach Kennzeichen suchen"),
              SP::SP_FileDialogContentsView, &TStammForm::Suche1Click);
    addButton(form, panel, "TBSFahrer", QStringLiteral("Suche eines Fahres"),
              SP::SP_FileDialogInfoView, &TStammForm::TBSFahrerClick);
    addButton(form, panel, "TBExpert", QStringLiteral("Detail Suche"), SP::SP_FileDialogListView,
              &TStammForm::ExpertSuche1Click);
    addButton(form, panel, "TBLoeschen",
              QStringLiteral("Aktuelles Fahrzeug in das Archiv verschieben"), SP::SP_TrashIcon,
              &TStammForm::TBLoeschenClick);
    // An empty hint leaves this button without a tool tip. Its text, including the trailing
    // spaces, is shown beside the icon instead.
    QToolButton* standard = addButton(form, panel, "TBStandard", QString(), SP::SP_BrowserReload,
                                      &TStammForm::TBStandardClick);
    standard->setText(QStringLiteral("Standard  "));
    standard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Picture only; the tool tip names the picture for whoever does not know it.
    addButton(form, panel, "TBFahrer", QStringLiteral("Fahrer-Menü"), SP::SP_DirHomeIcon,
              &TStammForm::FahrerMen1Click);
    addButton(form, panel, "TBEuro", QStringLiteral("Währungstaschenrechner"), SP::SP_ComputerIcon,
              &TStammForm::TBEuroClick);
    addButton(form, panel, "TBDiagramme", QStringLiteral("Diagramme"), SP::SP_FileDialogStart,
              &TStammForm::DiagrammeClick);
    addButton(form, panel, "TBHelp", QStringLiteral("Hilfe"), SP::SP_DialogHelpButton,
              &TStammForm::TBHelpClick);
    // The stretch after the last button pushes all buttons to the left, leaving the rest of the
    // panel as free area.
    layout->addStretch(1);
    // The panel's click goes through form.runGuarded instead of connectCommand. Capturing the form
    // by reference holds because the form is the connection's context object, and Qt drops the
    // connection when that object is destroyed.
    QObject::connect(panel, &ClickablePanel::clicked, &form,
                     [&form] { form.runGuarded([&form] { form.TopPanelClick(); }); });
    return panel;
}

} // namespace qv::stammform
