/*
 * Builds the information window: a white top panel with three raised labels and the close button,
 * above four tabs that each hold a read-only rich-text view. The constructor lays out the widgets
 * and sets the English texts. applyTexts then replaces the tab and button texts, and loadTexts the
 * file contents, independently of each other. Tabs are addressed by position 0 to 3 in the order
 * addTab adds them.
 */
#include "components/widgets/TQVInformationDialog.h"

#include "components/RtfReader.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"

#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qv {

InformationTexts InformationTexts::german() {
    // The values fill the fields in declaration order: information, address, credits, patches,
    // close, which applyTexts reads back.
    return {QStringLiteral("Letzte Meldung"), QStringLiteral("Adresse + Rechtliches"),
            QStringLiteral("Mitarbeiter"), QStringLiteral("Versionen"), QStringLiteral("Beenden")};
}

InformationTexts InformationTexts::english() {
    return {QStringLiteral("Last News"), QStringLiteral("Adress"), QStringLiteral("Credits"),
            QStringLiteral("Updates"), QStringLiteral("Close")};
}

namespace {

// A label drawn raised, as engraved captions of the top panel are.
QLabel* raisedLabel(const QString& text, QWidget* parent, int pointSize, const QColor& color) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(pointSize);
    label->setFont(font);
    // The colour goes in through a style sheet by its name, for example QColor(128, 0, 128) gives
    // "#800080".
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    auto* shadow = new QGraphicsDropShadowEffect(label);
    // A grey copy offset 1.5 pixels right and down with no blur gives the raised look.
    shadow->setOffset(1.5, 1.5);
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::gray);
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

TQVInformationDialog::TQVInformationDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TQVInformationDialog"));
    setWindowTitle(QStringLiteral("TQV-Information"));
    buildLayout();
    // The English texts give the tabs and TBEnde captions even when the caller never calls
    // applyTexts.
    applyTexts(InformationTexts::english());
    connect(TBEnde, &QPushButton::clicked, this, &QDialog::accept);
}

void TQVInformationDialog::buildLayout() {
    Caption = new GradientCaption(this);
    Caption->setText(QStringLiteral("TQV-Information"));
    auto* body = layOutBelowCaption(this, Caption);

    TopPanel = named(new QWidget(this), "TopPanel");
    // autoFillBackground is needed for the panel to paint its palette's white Window colour behind
    // the labels.
    TopPanel->setAutoFillBackground(true);
    QPalette white = TopPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    TopPanel->setPalette(white);
    auto* top = new QHBoxLayout(TopPanel);
    top->addWidget(named(raisedLabel(QStringLiteral("Quorvik"), TopPanel, 18, QColor(128, 0, 128)),
                         "LQuorvik"));
    top->addWidget(
        named(raisedLabel(QStringLiteral("Information"), TopPanel, 14, Qt::black), "LInformation"));
    top->addWidget(
        named(raisedLabel(QStringLiteral("Market"), TopPanel, 14, Qt::darkBlue), "LMarket"));
    top->addStretch();
    // TBEnde gets its text from applyTexts. As the default button it is pressed by Return.
    TBEnde = named(new QPushButton(TopPanel), "TBEnde");
    TBEnde->setDefault(true);
    top->addWidget(TBEnde);
    body->addWidget(TopPanel);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // The fixed size keeps the window the same size whatever the loaded texts hold.
    PageControl1->setFixedSize(560, 360);
    REInformation = addTab("TSInformation", "REInformation", &TSInformation);
    REAdresse = addTab("TSAdresse", "REAdresse", &TSAdresse);
    RECredits = addTab("TSCredits", "RECredits", &TSCredits);
    REPatches = addTab("TSPatches", "REPatches", &TSPatches);
    body->addWidget(PageControl1);
}

QTextBrowser* TQVInformationDialog::addTab(const char* tabName, const char* textName,
                                           QWidget** tab) {
    *tab = named(new QWidget(PageControl1), tabName);
    auto* layout = new QVBoxLayout(*tab);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* text = named(new QTextBrowser(*tab), textName);
    // Links in the texts open in the system browser instead of inside the view.
    text->setOpenExternalLinks(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text);
    // The caption stays empty here; applyTexts sets it by position.
    PageControl1->addTab(*tab, QString());
    return text;
}

void TQVInformationDialog::applyTexts(const InformationTexts& texts) {
    PageControl1->setTabText(0, texts.information);
    PageControl1->setTabText(1, texts.address);
    PageControl1->setTabText(2, texts.credits);
    PageControl1->setTabText(3, texts.patches);
    TBEnde->setText(texts.close);
}

void TQVInformationDialog::loadTexts(const QString& folder, const QString& letter) {
    const QDir dir(folder);
    const QList<std::pair<QTextBrowser*, const char*>> files = {{REInformation, "Information_"},
                                                                {REAdresse, "Adress_"},
                                                                {RECredits, "Credits_"},
                                                                {REPatches, "Patch_"}};
    for (const auto& [view, stem] : files) {
        // Each view is cleared first, so a file that is missing now leaves its tab empty instead
        // of keeping the text of an earlier load.
        view->clear();
        // An empty folder loads nothing and leaves all four tabs empty, instead of reading from
        // the current directory as QDir("") would.
        if (!folder.isEmpty())
            loadRtfFile(*view->document(),
                        dir.filePath(QLatin1String(stem) + letter + QStringLiteral(".rtf")));
    }
}

void TQVInformationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is centred, frame included, on the free area of the screen it is shown on.
    if (const QScreen* shown = screen()) {
        QRect area = frameGeometry();
        area.moveCenter(shown->availableGeometry().center());
        move(area.topLeft());
    }
    // The focus starts on TBEnde, so Return closes the window at once.
    TBEnde->setFocus();
}

} // namespace qv
