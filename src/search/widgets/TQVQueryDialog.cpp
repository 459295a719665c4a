/*
 * Editing, testing and running a free query, with query files and help views. The constructor
 * creates the query QSuche and the result table TErgebnis, which have no folder until
 * setDatabasePath, builds the widgets, applies English texts and wires the buttons. Querieren
 * hands the editor text to QSuche and records the outcome in m_queryFailed; Test reports that
 * flag, and Execute copies QSuche's rows into Ergebnis.db through BatchMove and then always
 * accepts. The help buttons forward to a help window set from outside and do nothing until one is
 * set.
 */
#include "search/widgets/TQVQueryDialog.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "search/QueryFile.h"
#include "search/widgets/QueryProgress.h"
#include "search/widgets/TQVQueryHelpDialog.h"
#include "store/BatchMove.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

// Querieren joins errorLine1 to errorLine3 with the engine's message; saveFailed takes the file
// name as %1.
QueryDialogTexts QueryDialogTexts::german() {
    QueryDialogTexts t;
    t.execute = QStringLiteral("Ausführen");
    t.test = QStringLiteral("Testen");
    t.cancel = QStringLiteral("Abbruch");
    t.helpHint = QStringLiteral("HILFE !!!!");
    t.textsHint = QStringLiteral("Text-Erklärungen");
    t.explanation = QStringLiteral(
        "Benutzen Sie dieses Formular um eine Abfrage zu erstellen. Sie können ein Query "
        "erstellen, speichern oder laden. Für mehr Informationen klicken Sie auf Hilfe.");
    t.errorLine1 = QStringLiteral("Das Query hat einen falschen Syntax.");
    t.errorLine2 = QStringLiteral("Prüfen Sie bitte die Zeilen");
    t.errorLine3 =
        QStringLiteral("Für Hilfe bestätigen Sie den Hilfe Schalter auf diesem Fenster.");
    t.success = QStringLiteral("Das Query scheint in Ordnung zu sein !");
    t.loadCaption = QStringLiteral("Abfrage laden");
    t.saveCaption = QStringLiteral("Abfrage speichern");
    t.saveFailed = QStringLiteral("Die Abfrage konnte nicht in der Datei „%1“ gespeichert werden.");
    return t;
}

QueryDialogTexts QueryDialogTexts::english() {
    QueryDialogTexts t;
    t.execute = QStringLiteral("Execute");
    t.test = QStringLiteral("Test");
    t.cancel = QStringLiteral("Cancel");
    t.helpHint = QStringLiteral("HELP ME !!!!");
    t.textsHint = QStringLiteral("Text Help");
    t.explanation = QStringLiteral("Use this window to create a query. You can create, load and "
                                   "save a query. For more information, push the \"Help\" Button "
                                   "on this screen.");
    t.errorLine1 = QStringLiteral("This query is wrong.");
    t.errorLine2 = QStringLiteral("Check the lines");
    t.errorLine3 = QStringLiteral("Check the Help Button on this screen");
    t.success = QStringLiteral("The Query looks great !");
    t.loadCaption = QStringLiteral("Load query");
    t.saveCaption = QStringLiteral("Save query");
    t.saveFailed = QStringLiteral("The query could not be saved in the file \"%1\".");
    return t;
}

namespace {

// The icon comes from the parent's style, so the parent must not be null.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// Starts as a toolButton, then turns auto-raise off and shows the text beside the icon, at least
// 100 pixels wide.
QToolButton* captionedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    QToolButton* button = toolButton(parent, name, icon);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(100);
    return button;
}

// The last chosen file becomes the start folder, so the file dialog reopens there; it is empty on
// first use within a dialog.
DialogService::FileRequest queryFileRequest(const QString& caption, const QString& lastFile,
                                            QWidget* parent) {
    DialogService::FileRequest request;
    request.caption = caption;
    request.filter = QStringLiteral("QV-Abfragen (*.qvq)");
    request.defaultSuffix = QStringLiteral("qvq");
    request.startFolder = lastFile;
    request.parent = parent;
    return request;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close or system buttons;
// closeEvent and keyPressEvent remove the remaining ways out, so the dialog ends only through
// "Execute" or "Cancel".
TQVQueryDialog::TQVQueryDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TQVQueryDialog"));
    setWindowTitle(QStringLiteral("TQV-Query"));
    // QSuche and TErgebnis are children of the dialog and are deleted with it; TErgebnis names
    // Ergebnis.db in an empty folder until setDatabasePath.
    QSuche = new Query(this);
    QSuche->setObjectName(QStringLiteral("QSuche"));
    TErgebnis = new Table(QString(), QStringLiteral("Ergebnis.db"), this);
    TErgebnis->setObjectName(QStringLiteral("TErgebnis"));
    buildLayout();
    // After buildLayout, because applyTexts writes into the widgets it creates; the texts stay
    // English until a caller passes true.
    applyTexts(false);

    connect(TBOpen, &QToolButton::clicked, this, &TQVQueryDialog::TBOpenClick);
    connect(TBSave, &QToolButton::clicked, this, &TQVQueryDialog::TBSaveClick);
    connect(TBHelp, &QToolButton::clicked, this, &TQVQueryDialog::TBHelpClick);
    connect(TBTexte, &QToolButton::clicked, this, &TQVQueryDialog::TBTexteClick);
    connect(TBTestQuery, &QToolButton::clicked, this, &TQVQueryDialog::TBTestQueryClick);
    connect(TBExecute, &QToolButton::clicked, this, &TQVQueryDialog::TBExecuteClick);
    connect(TBCancel, &QToolButton::clicked, this, &TQVQueryDialog::TBCancelClick);
}

TQVQueryDialog::~TQVQueryDialog() = default;

void TQVQueryDialog::buildLayout() {
    Caption = new GradientCaption(this);
    auto* body = layOutBelowCaption(this, Caption);

    auto* top = new QHBoxLayout;
    LQuery = new QLabel(this);
    LQuery->setObjectName(QStringLiteral("LQuery"));
    LQuery->setWordWrap(true);
    top->addWidget(LQuery, 1);
    TBOpen = toolButton(this, "TBOpen", QStyle::SP_DialogOpenButton);
    TBOpen->setToolTip(QStringLiteral("Load File"));
    TBSave = toolButton(this, "TBSave", QStyle::SP_DialogSaveButton);
    TBSave->setToolTip(QStringLiteral("Save File"));
    TBHelp = toolButton(this, "TBHelp", QStyle::SP_DialogHelpButton);
    TBTexte = toolButton(this, "TBTexte", QStyle::SP_FileDialogDetailedView);
    // Top-aligned, so the buttons stay level with the first line while the explanation wraps over
    // several lines.
    for (QToolButton* button : {TBOpen, TBSave, TBHelp, TBTexte})
        top->addWidget(button, 0, Qt::AlignTop);
    body->addLayout(top);

    QText = new QPlainTextEdit(this);
    QText->setObjectName(QStringLiteral("QText"));
    // A fixed-width font keeps the columns of query lines aligned.
    QText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QText->setMinimumSize(520, 220);
    QText->setTabChangesFocus(true); // keyboard users can leave the editor
    body->addWidget(QText);

    auto* buttons = new QHBoxLayout;
    TBTestQuery = captionedButton(this, "TBTestQuery", QStyle::SP_DialogApplyButton);
    buttons->addWidget(TBTestQuery);
    buttons->addStretch();
    TBExecute = captionedButton(this, "TBExecute", QStyle::SP_DialogOkButton);
    buttons->addWidget(TBExecute);
    TBCancel = captionedButton(this, "TBCancel", QStyle::SP_DialogCancelButton);
    buttons->addWidget(TBCancel);
    body->addLayout(buttons);

    // The cycle runs from the editor through the three action buttons to the file and help buttons
    // at the top; setTabChangesFocus lets the editor take part in it.
    setTabOrder(QText, TBTestQuery);
    setTabOrder(TBTestQuery, TBExecute);
    setTabOrder(TBExecute, TBCancel);
    setTabOrder(TBCancel, TBOpen);
    setTabOrder(TBOpen, TBSave);
    setTabOrder(TBSave, TBHelp);
    setTabOrder(TBHelp, TBTexte);
    QText->setFocus();
}

void TQVQueryDialog::setDatabasePath(const QString& path) {
    // The query and the result table share one folder, so the queried tables and Ergebnis.db lie
    // side by side.
    QSuche->setFolder(path);
    TErgebnis->setFolder(path);
}

void TQVQueryDialog::applyTexts(bool german) {
    // m_texts is kept because Querieren, the test message and the file dialogs read it later;
    // switching language replaces every visible text.
    m_texts = german ? QueryDialogTexts::german() : QueryDialogTexts::english();
    TBExecute->setText(m_texts.execute);
    TBTestQuery->setText(m_texts.test);
    TBCancel->setText(m_texts.cancel);
    TBHelp->setToolTip(m_texts.helpHint);
    TBTexte->setToolTip(m_texts.textsHint);
    LQuery->setText(m_texts.explanation);
}

// QSuche is closed before its SQL is replaced, and the whole editor text, line breaks included,
// goes in as one SQL line.
void TQVQueryDialog::Querieren() {
    QSuche->close();
    QSuche->clearSql();
    QSuche->addSqlLine(QText->toPlainText());
    try {
        // The progress object lives only while open runs and is gone before the error box shows.
        const QueryProgress progress(*QSuche, this);
        QSuche->open();
        // Cleared only after open returns, so any EngineError from open leaves the flag set
        // instead.
        m_queryFailed = false;
    } catch (const EngineError& error) {
        // The query is left closed after a failure, so nothing reads a half-opened query.
        QSuche->close();
        const QChar cr = QLatin1Char('\r');
        // The parts are separated by carriage returns: the three error lines, then the engine's
        // own message on the last line.
        DialogService::instance().message(DialogService::Icon::Error,
                                          m_texts.errorLine1 + cr + m_texts.errorLine2 + cr +
                                              m_texts.errorLine3 + cr + error.message(),
                                          DialogService::Buttons::Ok, this);
        m_queryFailed = true;
    }
}

// A failure has already been reported by Querieren, so only success gets a message here.
void TQVQueryDialog::TBTestQueryClick() {
    Querieren();
    if (!m_queryFailed)
        DialogService::instance().message(DialogService::Icon::Information,
                                          m_texts.success + QLatin1Char('\r'),
                                          DialogService::Buttons::Ok, this);
}

// Querieren runs first, so a failing query shows the syntax box before the copy's error.
void TQVQueryDialog::TBExecuteClick() {
    Querieren();
    // The guard accepts when the function leaves, after any error box, so the dialog always ends
    // as Accepted.
    const auto closeDialog = qScopeGuard([this] { accept(); });
    // A query that failed above runs once more in the copy, which then fails
    // with the engine's message; Ergebnis.db keeps what it held.
    try {
        const QueryProgress progress(*QSuche, this);
        BatchMove::copy(*QSuche, TErgebnis->folder(), TErgebnis->tableName());
        TErgebnis->close();
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), this);
    }
}

void TQVQueryDialog::TBCancelClick() {
    reject();
}

// A cancelled file dialog returns no file and changes nothing; a chosen file is remembered even
// when it then fails to load.
void TQVQueryDialog::TBOpenClick() {
    const auto file = DialogService::instance().openFile(
        queryFileRequest(m_texts.loadCaption, m_lastOpenFile, this));
    if (!file)
        return;
    m_lastOpenFile = *file;
    // A file that cannot be read leaves the text as it is.
    if (const auto lines = loadQueryFile(*file))
        replaceQueryText(textOfLines(*lines));
}

void TQVQueryDialog::replaceQueryText(const QString& text) {
    // Through the cursor, so that undo brings the previous text back.
    QTextCursor cursor(QText->document());
    // Selecting the whole document and inserting over it replaces the text in one edit step.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// The file is remembered before writing, so even after a failed save the next save dialog starts
// there.
void TQVQueryDialog::TBSaveClick() {
    const auto file = DialogService::instance().saveFile(
        queryFileRequest(m_texts.saveCaption, m_lastSaveFile, this));
    if (!file)
        return;
    m_lastSaveFile = *file;
    if (!saveQueryFile(*file, linesOfText(QText->toPlainText())))
        DialogService::instance().error(m_texts.saveFailed.arg(QFileInfo(*file).fileName()), this);
}

// Without a help window, set by TQVQuery::Execute, the button does nothing.
void TQVQueryDialog::TBHelpClick() {
    if (m_help)
        m_help->showHelp();
}

void TQVQueryDialog::TBTexteClick() {
    if (m_help)
        m_help->showTexts();
}

void TQVQueryDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed here so that QDialog never turns it into reject.
        event->accept(); // no cancel key: only "Abbruch" cancels
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQVQueryDialog::closeEvent(QCloseEvent* event) {
    // Spontaneous close events come from the window system, such as the title bar or a system
    // shortcut; a close() from code is not spontaneous and passes.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace qv
