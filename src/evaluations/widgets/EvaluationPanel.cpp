// The controls and the command wiring the evaluation panels share.
#include "evaluations/widgets/EvaluationPanel.h"

#include "components/widgets/DateMask.h"
#include "components/widgets/Named.h"
#include "store/Query.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace qv {

EvaluationPanel::EvaluationPanel(const char* name, Guard guard, PlateOf currentPlate,
                                 QWidget* parent)
    : QWidget(parent), m_guard(std::move(guard)), m_currentPlate(std::move(currentPlate)) {
    setObjectName(QString::fromLatin1(name));
}

// The click runs the command through the guard, calling the member through its pointer. Because
// the connection has the panel as its context, it ends when the panel is destroyed. The template
// overload only casts a derived panel's member to this type.
void EvaluationPanel::onClick(QToolButton* button, void (EvaluationPanel::*command)()) {
    connect(button, &QToolButton::clicked, this,
            [this, command] { guarded([this, command] { (this->*command)(); }); });
}

// In an exclusive group a change toggles two buttons, one off and one on; only the one turned on
// runs its command, so each choice runs once.
void EvaluationPanel::onSelect(QRadioButton* button, const std::function<void()>& command) {
    connect(button, &QRadioButton::toggled, this, [this, command](bool selected) {
        if (selected)
            guarded(command);
    });
}

// The texts are converted from UTF-8, so umlauts survive. The result stands right-aligned and can
// be selected with the mouse for copying.
QLabel* EvaluationPanel::resultLabel(const char* name, const char* text) {
    auto* label = named(new QLabel(this), name);
    label->setText(QString::fromUtf8(text));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken); // the raised look of a result
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    label->setIndent(4);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QToolButton* EvaluationPanel::commandButton(const char* name, const char* text) {
    auto* button = named(new QToolButton(this), name);
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Checked from the start, so an evaluation is limited to the current vehicle until the user
// unticks it.
QCheckBox* EvaluationPanel::vehicleBox(const char* name) {
    auto* box = named(new QCheckBox(this), name);
    box->setText(QStringLiteral("Nur dieses Fahrzeug"));
    box->setChecked(true);
    return box;
}

QRadioButton* EvaluationPanel::optionButton(QButtonGroup* group, const char* name, const char* text,
                                            bool selected) {
    auto* button = named(new QRadioButton(this), name);
    button->setText(QString::fromUtf8(text));
    button->setChecked(selected);
    group->addButton(button);
    return button;
}

// The user may type a name not in the list; NoInsert keeps the typed text out of the items, and
// index -1 starts with no item chosen.
QComboBox* EvaluationPanel::choiceBox(const char* name) {
    auto* box = named(new QComboBox(this), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    box->setCurrentIndex(-1);
    return box;
}

// The field is off until a period is chosen, and its width fits the mask text "00.00.00000" plus
// 16 pixels for the frame.
QLineEdit* EvaluationPanel::periodEdit(const char* name, const char* hint) {
    auto* edit = named(new QLineEdit(this), name);
    datemask::apply(edit);
    edit->setEnabled(false);
    edit->setToolTip(QString::fromUtf8(hint));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return edit;
}

// The stretch after the widgets pushes them to the left.
QHBoxLayout* EvaluationPanel::row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

// The query is closed before its text changes and is opened only once the new line is in, so it
// never holds a mixture of old and new text.
void EvaluationPanel::runQuery(Query& query, const QString& sql) {
    query.close();
    query.clearSql();
    query.addSqlLine(sql);
    query.open();
}

// A null box is ignored. clear() would wipe the edit text, so it is read first and put back, but
// only in an editable box.
void replaceItems(QComboBox* box, const QStringList& values) {
    if (!box)
        return;
    const QString typed = box->currentText();
    box->clear();
    box->addItems(values);
    if (box->isEditable())
        box->setEditText(typed);
}

} // namespace qv
