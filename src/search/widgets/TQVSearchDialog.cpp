/*
 * A search text over one field of one table. Two hidden labels carry the table and the field;
 * "Search" turns them, the typed text and the "Like" box into SQL through searchSql, runs it in
 * QSearch and copies the rows into Ergebnis.db in the folder set by setDatabasePath. The dialog
 * ends accepted after "Search" even when the engine fails, which it shows first; it is rejected
 * only through "Cancel", because Escape and spontaneous close events are swallowed.
 */
#include "search/widgets/TQVSearchDialog.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"
#include "search/SearchSql.h"
#include "store/BatchMove.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// A braced list fills the members in declaration order, so reordering the struct's members would
// swap these texts.
SearchDialogTexts SearchDialogTexts::german() {
    return {QStringLiteral("Suchen"),
            QStringLiteral("Abbrechen"),
            QStringLiteral("Löschen"),
            QStringLiteral("Teilbereich"),
            QStringLiteral("Erklärungen"),
            QStringLiteral("Um nach Bruchstücken zu suchen, geben Sie diesen Bereich ein und "
                           "klicken Sie auf die entsprechende Schaltfläche weiter oben. Weitere "
                           "Informationen zu diesem Thema gibt es in der OnLine Hilfe.")};
}

SearchDialogTexts SearchDialogTexts::english() {
    return {QStringLiteral("Search"),
            QStringLiteral("Cancel"),
            QStringLiteral("Delete"),
            QStringLiteral("Part of text"),
            QStringLiteral("Help me"),
            QStringLiteral("You could search for \"Part of text\". To do this check the \"Like\" "
                           "Box and write the text in the Text-Box at the top. For more "
                           "information, please look to the Help File.")};
}

TQVSearchDialog::TQVSearchDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TQVSearchDialog"));
    setWindowTitle(QStringLiteral("TQV-Search"));
    QSearch = new Query(this);
    QSearch->setObjectName(QStringLiteral("QSearch"));
    // No folder until setDatabasePath; the file name alone is fixed here.
    TErgebnis = new Table(QString(), QStringLiteral("Ergebnis.db"), this);
    TErgebnis->setObjectName(QStringLiteral("TErgebnis"));
    buildLayout();
    applyTexts(false);

    connect(BOK, &QPushButton::clicked, this, &TQVSearchDialog::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &TQVSearchDialog::BCancelClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TQVSearchDialog::BLoeschenClick);
}

TQVSearchDialog::~TQVSearchDialog() = default;

void TQVSearchDialog::buildLayout() {
    Caption = named(new GradientCaption(this), "GradientCaption");
    auto* body = layOutBelowCaption(this, Caption);

    ESuchtext = named(new QLineEdit(this), "ESuchtext");
    ESuchtext->setMinimumWidth(300);
    body->addWidget(ESuchtext);

    auto* options = new QHBoxLayout;
    CBlike = named(new QCheckBox(this), "CBlike");
    options->addWidget(CBlike);
    options->addStretch();
    BLoeschen = named(new QPushButton(this), "BLoeschen");
    // With autoDefault off, Return never presses "Delete" or "Cancel" even when they have focus,
    // so it always reaches BOK.
    BLoeschen->setAutoDefault(false);
    options->addWidget(BLoeschen);
    body->addLayout(options);

    GB = named(new QGroupBox(this), "GB");
    auto* frame = new QVBoxLayout(GB);
    LSText = named(new QLabel(GB), "LSText");
    LSText->setWordWrap(true);
    frame->addWidget(LSText);
    body->addWidget(GB);

    // Hidden carriers of the table and field names; TQVSearch::Execute fills them and searchText
    // reads them.
    LTable = named(new QLabel(this), "LTable");
    LTable->hide();
    LData = named(new QLabel(this), "LData");
    LData->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BOK = named(new QPushButton(this), "BOK");
    BOK->setDefault(true); // Return in the search text searches
    buttons->addWidget(BOK);
    BCancel = named(new QPushButton(this), "BCancel");
    BCancel->setAutoDefault(false);
    buttons->addWidget(BCancel);
    body->addLayout(buttons);

    setTabOrder(ESuchtext, CBlike);
    setTabOrder(CBlike, BLoeschen);
    setTabOrder(BLoeschen, BOK);
    setTabOrder(BOK, BCancel);
}

void TQVSearchDialog::setDatabasePath(const QString& path) {
    QSearch->setFolder(path);
    TErgebnis->setFolder(path);
}

void TQVSearchDialog::applyTexts(bool german) {
    const SearchDialogTexts texts =
        german ? SearchDialogTexts::german() : SearchDialogTexts::english();
    BOK->setText(texts.search);
    BCancel->setText(texts.cancel);
    BLoeschen->setText(texts.clear);
    CBlike->setText(texts.partOfText);
    GB->setTitle(texts.helpFrame);
    LSText->setText(texts.explanation);
}

QString TQVSearchDialog::searchText() const {
    // With LTable "Master.db" and LData "Kennzeichen", the typed text is searched in that field;
    // CBlike chooses a part-of-text search.
    return searchSql(LTable->text(), LData->text(), ESuchtext->text(), CBlike->isChecked());
}

void TQVSearchDialog::showEvent(QShowEvent* event) {
    // Every search starts with an empty text.
    ESuchtext->clear();
    // Focus goes to the cleared text, so typing starts at once.
    ESuchtext->setFocus();
    QDialog::showEvent(event);
}

void TQVSearchDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no cancel key: only "Abbrechen" cancels
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQVSearchDialog::closeEvent(QCloseEvent* event) {
    // Spontaneous close events come from the window system; they are ignored, while a close() from
    // code passes to QDialog.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TQVSearchDialog::BOKClick() {
    // The dialog ends as confirmed whatever the search does.
    try {
        copyResult();
    } catch (const EngineError& error) {
        // The message shows before accept, over the still open dialog.
        DialogService::instance().error(error.message(), this);
    }
    accept();
}

void TQVSearchDialog::copyResult() {
    // QSearch is closed before its SQL changes; an EngineError from open or from the copy leaves
    // to BOKClick, skipping the copy after a failed open.
    QSearch->close();
    QSearch->clearSql();
    QSearch->addSqlLine(searchText());
    QSearch->open();
    BatchMove::copy(*QSearch, TErgebnis->folder(), TErgebnis->tableName());
}

void TQVSearchDialog::BCancelClick() {
    reject();
}

void TQVSearchDialog::BLoeschenClick() {
    // Clearing keeps the dialog open and puts focus back into the search text.
    ESuchtext->clear();
    ESuchtext->setFocus();
}

} // namespace qv
