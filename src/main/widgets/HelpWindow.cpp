/*
 * Builds a top-level help viewer: a text browser below a row holding a back button and a contents
 * button. Back walks the browser's history and is enabled only while the browser reports a page to
 * go back to. Contents scrolls the current page to the anchor Inhaltsangabe.
 */
#include "main/widgets/HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("QV-Pendrova - Hilfe"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setText(QStringLiteral("Zurück"));
    auto* contents = new QToolButton(this);
    contents->setObjectName(QStringLiteral("HelpContents"));
    contents->setText(QStringLiteral("Inhalt"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    // Starts disabled, because the browser has no history until it shows a page.
    back->setEnabled(false);
    connect(contents, &QToolButton::clicked, this,
            [this] { m_browser->scrollToAnchor(QStringLiteral("Inhaltsangabe")); });
    resize(640, 560);
}

bool HelpWindow::showTopic(const QString& helpFile, const QString& topic) {
    // Only readability is checked. The topic becomes the URL fragment, so an unknown topic is not
    // detected here.
    if (!QFileInfo(helpFile).isReadable())
        return false;
    QUrl url = QUrl::fromLocalFile(helpFile);
    url.setFragment(topic);
    m_browser->setSource(url);
    return true;
}

} // namespace qv
