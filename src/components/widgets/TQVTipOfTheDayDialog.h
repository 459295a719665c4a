#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace qv {

class GradientCaption;

// The texts of the tip dialog in one language, with the letter of the tip
// files.
struct TipDialogTexts {
    QString caption;
    QString heading;
    QString next;
    QString close;
    QString showOnStart;
    QString fileLetter;

    static TipDialogTexts german();
    static TipDialogTexts english();
};

// The dialog of TQVTipOfTheDay: a bulb, the heading, the tip text
// (`RichEdit`), the check box `CheckShowTips` and the buttons `ButtonNext`
// and `ButtonClose`.
class TQVTipOfTheDayDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVTipOfTheDayDialog(QWidget* parent = nullptr);

    void applyTexts(const TipDialogTexts& texts);
    // The tips of `folder`, starting at tip `current` of `count`, with the
    // check box in the state `showTips`.
    void start(const QString& folder, int current, int count, bool showTips);

    int currentTip() const { return m_current; }
    // Shows tip `number`: its ".rtf" file, else its ".txt" file, else nothing.
    void displayTip(int number);

    GradientCaption* Caption = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LHeading = nullptr;
    QTextEdit* RichEdit = nullptr;
    QCheckBox* CheckShowTips = nullptr;
    QPushButton* ButtonNext = nullptr;
    QPushButton* ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void showNextTip();

    QString m_folder;
    QString m_letter = QStringLiteral("E");
    quint16 m_current = 1;
    quint16 m_count = 0;
};

} // namespace qv
