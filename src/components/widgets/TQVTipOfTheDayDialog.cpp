/*
 * Shows one tip at a time from a tip folder in a read-only text view. start only stores the
 * folder, the counter and the check box state; a tip is loaded when the dialog is shown and again
 * on each Next. The file letter set by applyTexts goes into every tip file lookup, so applyTexts
 * must run before the dialog is shown.
 */
#include "components/widgets/TQVTipOfTheDayDialog.h"

#include "components/RtfReader.h"
#include "components/TipFiles.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

// The last field is the file letter that displayTip passes, together with the tip number, to
// tipfiles::tipFile.
TipDialogTexts TipDialogTexts::german() {
    return {QStringLiteral("Tip des Tages"),          QStringLiteral("Wussten Sie schon?"),
            QStringLiteral("&Nächster Tip"),          QStringLiteral("&Schliessen"),
            QStringLiteral("Tips beim Start zeigen"), QStringLiteral("D")};
}

TipDialogTexts TipDialogTexts::english() {
    return {QStringLiteral("Tip of the Day"),
            QStringLiteral("Did you know?"),
            QStringLiteral("&Next Tip"),
            QStringLiteral("&Close"),
            QStringLiteral("Show tips on startup"),
            QStringLiteral("E")};
}

// English texts are applied first, which also sets the file letter to "E"; a later applyTexts
// replaces both.
TQVTipOfTheDayDialog::TQVTipOfTheDayDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TQVTipOfTheDayDialog"));
    buildLayout();
    applyTexts(TipDialogTexts::english());
    connect(ButtonNext, &QPushButton::clicked, this, &TQVTipOfTheDayDialog::showNextTip);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TQVTipOfTheDayDialog::buildLayout() {
    Caption = new GradientCaption(this);
    auto* body = layOutBelowCaption(this, Caption);

    auto* tip = new QHBoxLayout;
    Image1 = named(new QLabel(this), "Image1");
    // A 48-pixel information icon sits top-centered in a fixed 64-pixel column beside the text.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image1->setFixedWidth(64);
    tip->addWidget(Image1);

    auto* text = new QVBoxLayout;
    LHeading = named(new QLabel(this), "LHeading");
    QFont heading = LHeading->font();
    heading.setBold(true);
    // The heading is bold, at one and a half times the label's default point size.
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    LHeading->setFont(heading);
    text->addWidget(LHeading);
    RichEdit = named(new QTextEdit(this), "RichEdit");
    // Shown, not edited: read-only and outside the tab order, without a frame.
    RichEdit->setReadOnly(true);
    RichEdit->setFocusPolicy(Qt::NoFocus);
    RichEdit->setFrameShape(QFrame::NoFrame);
    // With both scroll bars always on, the fixed 400 by 200 view keeps the same text area whether
    // a tip overflows or not.
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setFixedSize(400, 200);
    text->addWidget(RichEdit);
    tip->addLayout(text);
    body->addLayout(tip);

    auto* bottom = new QHBoxLayout;
    CheckShowTips = named(new QCheckBox(this), "CheckShowTips");
    bottom->addWidget(CheckShowTips);
    bottom->addStretch();
    ButtonNext = named(new QPushButton(this), "ButtonNext");
    ButtonNext->setAutoDefault(false);
    bottom->addWidget(ButtonNext);
    ButtonClose = named(new QPushButton(this), "ButtonClose");
    // Close is the default button, so Return closes the dialog. Next is not auto-default, so
    // focusing it does not take Return over.
    ButtonClose->setDefault(true);
    bottom->addWidget(ButtonClose);
    body->addLayout(bottom);
}

void TQVTipOfTheDayDialog::applyTexts(const TipDialogTexts& texts) {
    setWindowTitle(texts.caption);
    Caption->setText(texts.caption);
    LHeading->setText(texts.heading);
    ButtonNext->setText(texts.next);
    ButtonClose->setText(texts.close);
    CheckShowTips->setText(texts.showOnStart);
    m_letter = texts.fileLetter;
}

// start only stores its values; nothing is loaded until showEvent. current and count are narrowed
// to 16 bits.
void TQVTipOfTheDayDialog::start(const QString& folder, int current, int count, bool showTips) {
    m_folder = folder;
    m_current = quint16(current);
    m_count = quint16(count);
    CheckShowTips->setChecked(showTips);
}

void TQVTipOfTheDayDialog::displayTip(int number) {
    // The view is cleared first, so when no file is found the view stays empty instead of keeping
    // the previous tip.
    RichEdit->clear();
    const QString file = tipfiles::tipFile(m_folder, number, m_letter);
    if (!file.isEmpty())
        loadRtfFile(*RichEdit->document(), file); // a tip that cannot be read stays empty
}

void TQVTipOfTheDayDialog::showNextTip() {
    // The counter wraps past the count back to 1: with count 3, tip 3 steps to tip 1. currentTip
    // reports this value when the dialog closes.
    ++m_current;
    if (m_current > m_count)
        m_current = 1;
    displayTip(m_current);
}

// Loads the current tip on every show, then centers the frame on the available area of the screen
// and gives Close the focus.
void TQVTipOfTheDayDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    displayTip(m_current);
    if (const QScreen* shown = screen()) {
        QRect area = frameGeometry();
        area.moveCenter(shown->availableGeometry().center());
        move(area.topLeft());
    }
    ButtonClose->setFocus();
}

} // namespace qv
