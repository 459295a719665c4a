#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace qv {

class Query;

// The panel above the grid of an evaluation tab: "Ausführen" (refresh) shows
// the evaluation of the log in the grid, "Bearbeiten" (clear) puts the
// editable log back. Its commands run through the guard it is given, the way
// the window runs every command.
class EvaluationPanel : public QWidget {
public:
    using Guard = std::function<void(const std::function<void()>&)>;
    using PlateOf = std::function<QString()>;

    // Runs the evaluation for the options chosen and shows its result.
    virtual void refresh() = 0;
    // Back to the editable log, with the label of the edit mode.
    virtual void clear() = 0;

protected:
    EvaluationPanel(const char* name, Guard guard, PlateOf currentPlate, QWidget* parent);

    // Connects `button`'s click to `command`, run through the guard.
    void onClick(QToolButton* button, void (EvaluationPanel::*command)());
    template <typename Panel> void onClick(QToolButton* button, void (Panel::*command)()) {
        onClick(button, static_cast<void (EvaluationPanel::*)()>(command));
    }
    // Runs `command` when `button` becomes selected.
    void onSelect(QRadioButton* button, const std::function<void()>& command);

    QString currentPlate() const { return m_currentPlate(); }
    void guarded(const std::function<void()>& command) const { m_guard(command); }

    // The controls every panel builds from.
    QLabel* resultLabel(const char* name, const char* text);
    QToolButton* commandButton(const char* name, const char* text);
    QCheckBox* vehicleBox(const char* name);
    QRadioButton* optionButton(QButtonGroup* group, const char* name, const char* text,
                               bool selected);
    QComboBox* choiceBox(const char* name);
    QLineEdit* periodEdit(const char* name, const char* hint);
    // A row of controls from the left.
    static QHBoxLayout* row(std::initializer_list<QWidget*> widgets);
    // Closes `query`, gives it the one line of `sql` and opens it. A text the
    // engine rejects leaves the query closed.
    static void runQuery(Query& query, const QString& sql);

private:
    Guard m_guard;
    PlateOf m_currentPlate;
};

// New items for a pick box; what the user typed into it stays.
void replaceItems(QComboBox* box, const QStringList& values);

} // namespace qv
