/*
 * A help window for the table print's set-up, shown as a window of its own with only a title and a
 * close button. A read-only rich-text area fills the upper part, with a "back" button below it
 * that closes the window. loadHelp fills the text from an RTF file, and setLanguage sets the
 * button's caption.
 */
#include "reports/widgets/TQVPrintHelpDialog.h"

#include "components/RtfReader.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace qv {

// Qt::Window makes it a top-level window even though it has a parent.
TQVPrintHelpDialog::TQVPrintHelpDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TQVPrintHelpDialog"));
    setWindowTitle(QStringLiteral("QVPrintHelpDialog"));
    setModal(false);
    setFixedSize(554, 371);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setGeometry(0, 0, 553, 321);

    TBBack = new QToolButton(this);
    TBBack->setObjectName(QStringLiteral("TBBack"));
    TBBack->setGeometry(184, 328, 185, 40);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    TBBack->setFont(font);
    TBBack->setStyleSheet(QStringLiteral("color: navy"));
    connect(TBBack, &QToolButton::clicked, this, &QDialog::close);
    // The caption is German until setLanguage is called.
    setLanguage(QStringLiteral("D"));
}

void TQVPrintHelpDialog::loadHelp(const QString& path) {
    // On a failed load the text is cleared, so nothing partly loaded stays. Moving the cursor to
    // the start makes the text show from its top.
    if (!loadRtfFile(*RichEdit->document(), path))
        RichEdit->clear();
    RichEdit->moveCursor(QTextCursor::Start);
}

void TQVPrintHelpDialog::setLanguage(const QString& letter) {
    TBBack->setText(letter == QLatin1String("D") ? QStringLiteral("Hilfe beenden")
                                                 : QStringLiteral("Close Help"));
}

} // namespace qv
