/*
 * Exports the rows of a grid's data set to a sheet file, keeping only the shown columns in their
 * on-screen order. writeGrid is the variant that throws; exportGrid asks for a path through the
 * dialog service, shows a progress box and reports engine errors in a message box. Both post the
 * grid's pending edit first, so the export holds what the user typed. gridInUse picks the grid
 * that a command should act on.
 */
#include "components/widgets/GridExport.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "store/DataSet.h"
#include "store/EngineError.h"
#include "store/SheetExport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>

namespace qv::gridexport {

namespace {

// The fields of the shown columns, left to right as the user sees them.
QList<int> shownFields(DBGrid& grid) {
    QList<int> fields;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // logicalIndex maps the on-screen position to the model column, so columns the user moved
        // are exported in their shown order.
        const int column = header->logicalIndex(visual);
        if (grid.isColumnHidden(column))
            continue;
        const int field = grid.dataSet()->fieldIndex(grid.fieldNameOfColumn(column));
        // Columns whose field name the data set does not know are skipped.
        if (field >= 0)
            fields.append(field);
    }
    return fields;
}

} // namespace

qint64 writeGrid(DBGrid& grid, const QString& path) {
    DataSet* rows = grid.dataSet();
    if (!rows || !rows->isActive())
        throw EngineError(QStringLiteral("Die Tabelle ist nicht geöffnet."));
    // Posting can throw as well; writeGrid lets the error pass to its caller.
    grid.postPendingEdit();
    return sheetexport::exportRows(*rows, shownFields(grid), path);
}

bool exportGrid(DBGrid& grid, QWidget* parent) {
    DialogService::FileRequest request;
    request.caption = QStringLiteral("Exportieren");
    request.filter =
        QStringLiteral("Excel-Arbeitsmappe (*.xlsx);;CSV für Tabellenkalkulationen (*.csv)");
    // Appended to a typed name that has no suffix.
    request.defaultSuffix = QStringLiteral("xlsx");
    request.parent = parent;
    const std::optional<QString> path = DialogService::instance().saveFile(request);
    if (!path)
        return false;
    DataSet* rows = grid.dataSet();
    // Checked after the file dialog, so the state tested is the one at export time.
    if (!rows || !rows->isActive()) {
        DialogService::instance().error(QStringLiteral("Die Tabelle ist nicht geöffnet."), parent);
        return false;
    }
    // A range of 0 to 0 gives a busy indicator, and the empty cancel text leaves the box without a
    // cancel button.
    QProgressDialog progress(QStringLiteral("Exportieren …"), QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    // The box appears only when the export takes longer than half a second.
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::WindowModal);
    try {
        grid.postPendingEdit();
        sheetexport::exportRows(*rows, shownFields(grid), *path, [&](qint64 written) {
            progress.setLabelText(QStringLiteral("%L1 Zeilen exportiert …").arg(written));
            // Keeps the progress box painted while clicks and keys are held off during the export.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EngineError& e) {
        // Closed first, so the progress box does not stay open behind the error message.
        progress.close();
        DialogService::instance().error(e.message(), parent);
        return false;
    }
    return true;
}

void addContextMenuEntry(DBGrid& grid) {
    auto* action = new QAction(ActionText, &grid);
    // The action's name is the grid's own name with "Exportieren" appended.
    action->setObjectName(grid.objectName() + QStringLiteral("Exportieren"));
    QObject::connect(action, &QAction::triggered, &grid,
                     [&grid] { exportGrid(grid, grid.window()); });
    // The grid's context menu then lists its actions, this entry among them.
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid.addAction(action);
}

DBGrid* gridInUse(QWidget* area) {
    // A grid that holds the focus widget wins over the contents of the area.
    if (DBGrid* focused = DBGrid::owning(QApplication::focusWidget()))
        return focused;
    if (!area)
        return nullptr;
    // Otherwise the first visible grid below the area, in findChildren order, is used.
    for (DBGrid* grid : area->findChildren<DBGrid*>()) {
        if (grid->isVisible())
            return grid;
    }
    return nullptr;
}

} // namespace qv::gridexport
