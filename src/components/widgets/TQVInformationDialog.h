#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace qv {

class GradientCaption;

// The tab and button texts of the information window in one language.
struct InformationTexts {
    QString information;
    QString address;
    QString credits;
    QString patches;
    QString close;

    static InformationTexts german();
    static InformationTexts english();
};

// The window of TQVInformation: a white top panel with the close button
// `TBEnde` and the three raised labels, and below it four tabs
// (`TSInformation`, `TSAdresse`, `TSCredits`, `TSPatches`), each a read-only
// rich text.
class TQVInformationDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVInformationDialog(QWidget* parent = nullptr);

    void applyTexts(const InformationTexts& texts);
    // Loads the four files of `folder` in the language `letter`; a file that
    // is missing or cannot be read leaves its tab empty.
    void loadTexts(const QString& folder, const QString& letter);

    GradientCaption* Caption = nullptr;
    QWidget* TopPanel = nullptr;
    QPushButton* TBEnde = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TSInformation = nullptr;
    QWidget* TSAdresse = nullptr;
    QWidget* TSCredits = nullptr;
    QWidget* TSPatches = nullptr;
    QTextBrowser* REInformation = nullptr;
    QTextBrowser* REAdresse = nullptr;
    QTextBrowser* RECredits = nullptr;
    QTextBrowser* REPatches = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    QTextBrowser* addTab(const char* tabName, const char* textName, QWidget** tab);
};

} // namespace qv
