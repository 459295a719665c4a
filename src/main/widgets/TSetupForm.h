#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

struct AppSettings;
class TQVPath;

// The settings window ("Datei" > "Einstellungen"): shows the in-memory
// settings of the program and takes them over with its one button; the
// window applies them at once when told so by settingsChanged(). There is no
// cancel; the settings reach the settings store when the program ends.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    // `folderChooser` picks the backup folders.
    TSetupForm(AppSettings& settings, TQVPath& folderChooser, QWidget* parent = nullptr);

    // Fills the controls from memory; runs each time the window opens.
    void FormShow();
    // "Zurück zum Programm": takes the settings over, applies them and
    // closes. A line length that is no whole number is reported and keeps
    // the window open.
    void BOK1Click();
    // "..." beside "Standardpfad:" and "Netzpfad:": the folder chooser; a
    // chosen folder goes into the edit only.
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The language button is disabled and does nothing.
    void HBspracheClick();

    // "Einstellungen"
    QCheckBox* CBfahrer = nullptr;
    QCheckBox* CBdrei = nullptr;
    QCheckBox* CBfuenf = nullptr;
    QCheckBox* CBhints = nullptr;
    // "Druck Einstellungen"
    QCheckBox* CBpreview = nullptr;
    QCheckBox* CBlinien = nullptr;
    QCheckBox* CBDruckSetup = nullptr;
    QLineEdit* Elinienlaenge = nullptr;
    QRadioButton* RBPortrait = nullptr;
    QRadioButton* RBLandscape = nullptr;
    // Paths
    QLineEdit* Estandard = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* Enetz = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    // "Zusatz Angaben"
    QLineEdit* Eeigen1 = nullptr;
    QLineEdit* Eeigen2 = nullptr;
    // "Sprache"
    QLabel* LSprache = nullptr;
    QPushButton* HBsprache = nullptr;
    QPushButton* TBSchliessen = nullptr;

signals:
    // The settings were taken over; the window shows them.
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void setPortrait(bool portrait);
    void chooseFolderInto(QLineEdit* edit);

    AppSettings& m_settings;
    TQVPath& m_folderChooser;
};

} // namespace qv
