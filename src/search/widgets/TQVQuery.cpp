/*
 * Each Execute builds a fresh query dialog with its help window as a child, gives both the
 * component's caption colours, and passes Path as the database folder and the language choice to
 * the dialog. It then loads both help files from HelpPath before exec, so an EngineError from
 * loading leaves before anything shows, and the dialog's destruction takes the help window with
 * it.
 */
#include "search/widgets/TQVQuery.h"

#include "components/widgets/GradientCaption.h"
#include "search/widgets/TQVQueryDialog.h"
#include "search/widgets/TQVQueryHelpDialog.h"

#include <QDir>

namespace qv {

TQVQuery::TQVQuery(QObject* parent) : TQVComponent(identity::TQVQuery, parent) {
}

QString TQVQuery::helpFileName(const QString& letter) {
    return QStringLiteral("TQVQ_%1.rtf").arg(letter);
}

QString TQVQuery::textHelpFileName(const QString& letter) {
    return QStringLiteral("TQVQT_%1.rtf").arg(letter);
}

QWidget* TQVQuery::dialogParent() const {
    auto* widget = qobject_cast<QWidget*>(parent());
    // Without a widget parent the dialog opens with no owner window.
    return widget ? widget->window() : nullptr;
}

bool TQVQuery::Execute() {
    TQVQueryDialog dialog(dialogParent());
    // The help window belongs to the dialog: a window of the modal dialog
    // takes input while the dialog runs, and goes with it.
    auto* help = new TQVQueryHelpDialog(&dialog);
    dialog.setHelpWindow(help);
    dialog.Caption->setColorsFrom(*this);
    help->Caption->setColorsFrom(*this);
    dialog.setDatabasePath(m_path);
    const bool german = usesGermanTexts();
    dialog.applyTexts(german);
    const QString letter = german ? German : English;
    const QDir folder(m_helpPath);
    help->loadHelpFiles(folder.filePath(helpFileName(letter)),
                        folder.filePath(textHelpFileName(letter)));
    dialog.exec();
    // True after "Execute" and "Cancel" alike, so callers cannot tell them apart.
    return true;
}

} // namespace qv
