#pragma once

#include <QDialog>

class QStackedWidget;
class QTextBrowser;
class QToolButton;

namespace qv {

class GradientCaption;

// The help window of the query dialog: two rich-text views at the same
// place, the help on queries (`REHelp`) and the explanations of the tables
// and fields (`RETexte`); the one brought to the front shows.
class TQVQueryHelpDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVQueryHelpDialog(QWidget* parent = nullptr);

    // Loads both views. Throws EngineError naming the file when one cannot
    // be read.
    void loadHelpFiles(const QString& helpFile, const QString& textFile);

    // Bring a view to the front and show the window without blocking.
    void showHelp();
    void showTexts();
    // The view in front.
    QTextBrowser* currentView() const;

    GradientCaption* Caption = nullptr;
    QStackedWidget* Pages = nullptr;
    QTextBrowser* REHelp = nullptr;
    QTextBrowser* RETexte = nullptr;
    QToolButton* TBBack = nullptr;

    void TBBackClick();

private:
    void showView(QTextBrowser* view);
};

} // namespace qv
