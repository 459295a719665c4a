/*
 * Builds the table print's set-up dialog and carries the user's rows back to the caller. It has a
 * caption strip, a fixed-size body of labels, and one row per print column, each made of a field
 * box and edits for caption, position and width, all placed at fixed pixel positions. showColumns
 * fills the rows from a PrintColumns value. "OK" checks every number, copies all rows into
 * m_accepted and accepts; "Cancel" rejects and leaves m_accepted as it was. "Hilfe" puts the
 * separate help window beside the dialog, kept on the screen.
 */
#include "reports/widgets/TQVPrintDataDialog.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "reports/widgets/TQVPrintHelpDialog.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

// The text of the error shown when a position or width cannot be read; it quotes the entry exactly
// as typed.
QString notAWholeNumber(const QString& text) {
    return QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text);
}

// Leading and trailing blanks are ignored, so " 42 " gives 42, while "", "4 2", "12a" or a number
// beyond the int range give nullopt because toInt then reports failure.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TQVPrintDataDialog::TQVPrintDataDialog(const TQVPrintData& owner, DialogService& dialogs,
                                       QWidget* parent)
    : QDialog(parent), m_help(new TQVPrintHelpDialog(this)), m_dialogs(dialogs),
      m_accepted(TQVPrintData::columns()) {
    m_help->loadHelp(owner.helpFilePath());
    setObjectName(QStringLiteral("TQVPrintDataDialog"));
    setWindowTitle(QStringLiteral("TQV-PrintData"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Caption = new GradientCaption(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setColors(Qt::black, QColor(128, 0, 128));
    outer->addWidget(Caption);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    // The fixed body size, together with the SetFixedSize constraint below, makes the dialog
    // exactly caption plus body; it cannot be resized.
    body->setFixedSize(590, 391);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    body->setFont(font);
    outer->addWidget(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Each heading sits at y 8 with the same left edge as the row fields under it (10, 200, 400,
    // 490).
    auto heading = [body](const char* name, int left) {
        auto* label = new QLabel(body);
        label->setObjectName(QString::fromLatin1(name));
        label->move(left, 8);
        return label;
    };
    Ldaten = heading("Ldaten", 10);
    Ltext = heading("Ltext", 200);
    Lxkoord = heading("Lxkoord", 400);
    Lwidth = heading("Lwidth", 490);
    // The hidden label holds the choice list path; showColumns reads the path from this label's
    // text.
    LPath = new QLabel(owner.choiceListPath(), body);
    LPath->setObjectName(QStringLiteral("LPath"));
    LPath->hide();

    for (int i = 0; i < printColumnCount; ++i) {
        // Each row is 25 px below the one before it: row 0 at y 60, row 3 at y 135. Index i is
        // shared by all four lists, and showColumns and TBOKClick rely on that.
        const int top = 60 + 25 * i;
        const QString n = QString::number(i + 1);
        auto* box = new QComboBox(body);
        box->setObjectName(QStringLiteral("CBVerweis") + n);
        // The box is editable with NoInsert, so a field name not in the list can be typed and is
        // returned by currentText, but it is never added to the list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(10, top, 180, 21);
        box->setToolTip(QStringLiteral("Choose the facts of the data bank."));
        verweisBoxes << box;
        auto edit = [&](const char* name, int left, int width, const char* hint) {
            auto* line = new QLineEdit(body);
            line->setObjectName(QString::fromLatin1(name) + n);
            line->setGeometry(left, top, width, 21);
            line->setToolTip(QString::fromLatin1(hint));
            return line;
        };
        textEdits << edit("EText", 200, 190, "Choose the titel of this part.");
        positionEdits << edit("EPosition", 400, 80, "Choose the position (1 - 600 or test it !)");
        weiteEdits << edit("EWeite", 490, 80, "Choose the width of this entry.");
    }
    TBOK = addButton("TBOK", QStringLiteral("OK"), 72, QStyle::SP_DialogOkButton);
    TBAbbruch =
        addButton("TBAbbruch", QStringLiteral("Cancel"), 200, QStyle::SP_DialogCancelButton);
    TBHilfe = addButton("TBHilfe", QStringLiteral("Hilfe"), 320, QStyle::SP_DialogHelpButton);
    // Only "OK" goes through the check in TBOKClick; "Cancel" rejects directly.
    connect(TBOK, &QToolButton::clicked, this, [this] { TBOKClick(); });
    connect(TBAbbruch, &QToolButton::clicked, this, &QDialog::reject);
    connect(TBHilfe, &QToolButton::clicked, this, [this] { TBHilfeClick(); });
    setLanguage(owner.LanguageCodeLetter);
    m_help->setLanguage(owner.LanguageCodeLetter);
}

// The button is parented to the child named "Body", so that widget must already exist under that
// name when this is called.
QToolButton* TQVPrintDataDialog::addButton(const char* name, const QString& caption, int left,
                                           QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(findChild<QWidget*>(QStringLiteral("Body")));
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(left, 320, 81, 57);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    button->setFont(font);
    return button;
}

// "D" gives German captions and any other letter English ones; "Position" reads the same in both.
// adjustSize is needed because the labels were only moved, never sized.
void TQVPrintDataDialog::setLanguage(const QString& letter) {
    const bool german = letter == QLatin1String("D");
    Ldaten->setText(german ? QStringLiteral("Verweis auf Datenfeld:")
                           : QStringLiteral("Reference to field:"));
    Ltext->setText(german ? QStringLiteral("Beschreibung auf Ausdruck:")
                          : QStringLiteral("Description on printout"));
    Lxkoord->setText(QStringLiteral("Position"));
    Lwidth->setText(german ? QStringLiteral("Weite") : QStringLiteral("Width"));
    for (QLabel* label : {Ldaten, Ltext, Lxkoord, Lwidth})
        label->adjustSize();
}

void TQVPrintDataDialog::showColumns(const PrintColumns& columns) {
    QStringList choices;
    try {
        // A failed read is reported, and the rows are still filled with no choices in the boxes.
        choices = printsetup::readChoiceList(LPath->text());
    } catch (const EngineError& e) {
        m_dialogs.error(e.message(), this);
    }
    for (int i = 0; i < printColumnCount; ++i) {
        verweisBoxes[i]->clear();
        verweisBoxes[i]->addItems(choices);
        // The edit text is set after addItems, so it replaces whatever item the box selected on
        // filling, and a field missing from the list still shows.
        verweisBoxes[i]->setEditText(columns[i].verweis);
        textEdits[i]->setText(columns[i].text);
        positionEdits[i]->setText(QString::number(columns[i].position));
        weiteEdits[i]->setText(QString::number(columns[i].weite));
    }
}

void TQVPrintDataDialog::TBOKClick() {
    // Every row is checked before any is taken: a wrong number leaves the
    // set-up as it was, whichever button closes the dialog afterwards.
    PrintColumns taken;
    for (int i = 0; i < printColumnCount; ++i) {
        for (QLineEdit* edit : {positionEdits[i], weiteEdits[i]}) {
            // Rows are checked in order, position before width. With width "abc" in row 2 and
            // position "x" in row 5, only row 2's width is reported, focused and selected.
            if (!wholeNumber(edit->text())) {
                m_dialogs.error(notAWholeNumber(edit->text()), this);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
        // Both texts are cut to printsetup::maxTextLength characters. The numbers are parsed
        // again, which cannot fail after the check above; no range is checked, so -5 is taken.
        taken[i] = {verweisBoxes[i]->currentText().left(printsetup::maxTextLength),
                    textEdits[i]->text().left(printsetup::maxTextLength),
                    *wholeNumber(positionEdits[i]->text()), *wholeNumber(weiteEdits[i]->text())};
    }
    m_accepted = taken;
    accept();
}

void TQVPrintDataDialog::TBHilfeClick() {
    // Beside the dialog where there is room, and always on the screen.
    QRect place(QPoint(), m_help->frameGeometry().size());
    // The first choice is 4 px right of the dialog's frame. If that rectangle is not wholly on the
    // available screen area, the window moves to 4 px left of the dialog.
    place.moveTopLeft(frameGeometry().topRight() + QPoint(4, 0));
    // Without a screen, the first position is used unclamped.
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (!room.contains(place))
            place.moveTopRight(frameGeometry().topLeft() - QPoint(4, 0));
        // std::max keeps clamp's upper bound from falling below its lower one when the window is
        // larger than the screen. For a 600 px wide window on a screen spanning x 0 to 1919, left
        // is held to 0..1319.
        place.moveLeft(std::clamp(place.left(), room.left(),
                                  std::max(room.left(), room.right() - place.width())));
        place.moveTop(std::clamp(place.top(), room.top(),
                                 std::max(room.top(), room.bottom() - place.height())));
    }
    m_help->move(place.topLeft());
    m_help->show();
    // raise brings the help window to the front when it is already open.
    m_help->raise();
}

} // namespace qv
