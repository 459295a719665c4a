/*
 * A non-modal help window with two rich-text views stacked in one place. loadHelpFiles fills them
 * from two RTF files in order and throws EngineError with the reader's error text at the first
 * that fails, so after a failure in the first file the second is not loaded. showHelp and
 * showTexts put one view in front and bring the window up; the views keep their text while the
 * window is hidden.
 */
#include "search/widgets/TQVQueryHelpDialog.h"

#include "components/RtfReader.h"
#include "components/widgets/GradientCaption.h"
#include "store/EngineError.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QTextBrowser* makeView(QWidget* parent, const char* name) {
    auto* view = new QTextBrowser(parent);
    view->setObjectName(QString::fromLatin1(name));
    // Links are not followed, so clicking one leaves the help text in place.
    view->setOpenLinks(false);
    return view;
}

void loadInto(QTextBrowser* view, const QString& path) {
    QString error;
    if (!loadRtfFile(*view->document(), path, &error))
        throw EngineError(error);
    // Without this, the view could open scrolled to where loading left the cursor.
    view->moveCursor(QTextCursor::Start); // the text opens at its top
}

} // namespace

TQVQueryHelpDialog::TQVQueryHelpDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TQVQueryHelpDialog"));
    setWindowTitle(QStringLiteral("TQV-Query Help"));
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    Caption = new GradientCaption(this);
    outer->addWidget(Caption);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    REHelp = makeView(Pages, "REHelp");
    RETexte = makeView(Pages, "RETexte");
    // REHelp is added first and so is the page in front until a view is chosen.
    Pages->addWidget(REHelp);
    Pages->addWidget(RETexte);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addWidget(Pages, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    TBBack = new QToolButton(this);
    TBBack->setObjectName(QStringLiteral("TBBack"));
    TBBack->setText(QStringLiteral("Close Help"));
    TBBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    TBBack->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons->addWidget(TBBack);
    outer->addLayout(buttons);

    resize(560, 460);
    connect(TBBack, &QToolButton::clicked, this, &TQVQueryHelpDialog::TBBackClick);
}

void TQVQueryHelpDialog::loadHelpFiles(const QString& helpFile, const QString& textFile) {
    loadInto(REHelp, helpFile);
    loadInto(RETexte, textFile);
}

void TQVQueryHelpDialog::showHelp() {
    showView(REHelp);
}

void TQVQueryHelpDialog::showTexts() {
    showView(RETexte);
}

QTextBrowser* TQVQueryHelpDialog::currentView() const {
    return qobject_cast<QTextBrowser*>(Pages->currentWidget());
}

// show, raise and activateWindow together bring a window that is already open but behind the query
// dialog back to the front.
void TQVQueryHelpDialog::showView(QTextBrowser* view) {
    Pages->setCurrentWidget(view);
    show();
    raise();
    activateWindow();
}

// Only closes the window; both views keep their loaded text for the next showHelp or showTexts.
void TQVQueryHelpDialog::TBBackClick() {
    close();
}

} // namespace qv
