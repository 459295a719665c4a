/*
 * Takes over the tables of an old installation. choose turns a picked file into a source folder or
 * archive. run reads that source through paradox::TableTakeOver under ReadingShown, which shows
 * progress only while prepare runs. Only after a successful prepare and the user's Yes to the
 * summary are the tables closed; commit runs between close and open, and open runs even when
 * commit throws. A failed prepare shows the summary as the error, a failed commit shows commit's
 * error, and success shows the number of reports in the status bar.
 */
#include "backup/widgets/ParadoxTakeOverCommand.h"

#include "backup/ParadoxTakeOver.h"
#include "backup/widgets/StatusBarProgress.h"
#include "components/widgets/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace qv {

namespace {

constexpr int ConfirmationMs = 10000;

// The progress bar in the status bar while the old tables are read.
class ReadingShown {
public:
    // Passing 1000 per mille for an unknown total shows a full bar rather than an empty one.
    ReadingShown(QMainWindow& window, paradox::TableTakeOver& source)
        : m_takeOver(source), m_progress(window, QStringLiteral("ParadoxProgress")) {
        m_takeOver.setProgressHandler(
            [this](qint64 done, qint64 total) { m_progress.show(done, total, 1000); });
    }
    ~ReadingShown() { m_takeOver.setProgressHandler({}); }
    ReadingShown(const ReadingShown&) = delete;
    ReadingShown& operator=(const ReadingShown&) = delete;

private:
    paradox::TableTakeOver& m_takeOver;
    StatusBarProgress m_progress;
};

} // namespace

ParadoxTakeOverCommand::ParadoxTakeOverCommand(QMainWindow& window, BackupCommands::Tables tables,
                                               QString programFolder)
    : m_window(window), m_tables(std::move(tables)), m_programFolder(std::move(programFolder)) {
}

QString ParadoxTakeOverCommand::question(const QString& summary) {
    return summary + QStringLiteral("\n\nSollen die Tabellen von QV-Pendrova durch diese ersetzt "
                                    "werden? Ihr bisheriger Inhalt geht dabei verloren.");
}

QString ParadoxTakeOverCommand::doneText(int tables, const QString& source) {
    return QStringLiteral("Übernommen: %1 Tabellen aus „%2“.")
        .arg(tables)
        .arg(QDir::toNativeSeparators(source));
}

void ParadoxTakeOverCommand::choose() {
    DialogService::FileRequest request;
    request.caption = QStringLiteral("Alte Tabellen übernehmen");
    request.filter =
        QStringLiteral("Alte Tabellen oder Sicherung (*.db *.DB *.pd);;Alle Dateien (*)");
    request.parent = &m_window;
    const std::optional<QString> chosen = DialogService::instance().openFile(request);
    if (!chosen)
        return;
    // A table file stands for the folder of old tables it lies in.
    const QFileInfo info(*chosen);
    // The suffix test ignores case. "C:/alt/MASTER.DB" becomes its folder "C:/alt", while
    // "C:/x/daten.pd" is passed on as the file itself.
    const bool table = info.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
    run(table ? info.absolutePath() : info.absoluteFilePath());
}

bool ParadoxTakeOverCommand::run(const QString& source) {
    paradox::TableTakeOver takeOver(m_programFolder);
    bool prepared = false;
    {
        // The scope removes the progress bar and cursor before the summary or the question is
        // shown.
        const ReadingShown progress(m_window, takeOver);
        prepared = takeOver.prepare(source);
    }
    DialogService& dialogs = DialogService::instance();
    if (!prepared) {
        dialogs.error(takeOver.summary(), &m_window);
        return false;
    }
    if (!dialogs.confirm(question(takeOver.summary()), &m_window))
        return false;
    QString error;
    bool done = false;
    m_tables.close();
    try {
        done = takeOver.commit(&error);
    } catch (...) {
        m_tables.open();
        throw;
    }
    m_tables.open();
    if (!done) {
        dialogs.error(error, &m_window);
        return false;
    }
    // The count in the confirmation is the number of entries in reports().
    m_window.statusBar()->showMessage(doneText(int(takeOver.reports().size()), source),
                                      ConfirmationMs);
    return true;
}

} // namespace qv
