// "Ausführen" of the fuel evaluation in the main window over every refuelling
// of the benchmark fleet (vehicle box cleared), from the click until the grid
// and the label are filled, side by side with the sqlite3 tool computing the
// same mean:
//   bench_fuel_evaluation FLEET_FOLDER [RUNS]
// Runs on the offscreen platform unless another one is set.
#include "BenchTiming.h"
#include "SqliteTool.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "main/widgets/TStammForm.h"
#include "store/DataSource.h"
#include "store/Query.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv;
using qv::bench::median;
using qv::bench::medianMs;
using qv::bench::sqliteToolMs;
using qv::bench::timeMs;

namespace {

// A control of the window, found by its name.
template <typename T> T* child(TStammForm& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

constexpr int FuelTab = 5;

// Answers every message of the start-up (a reminder, say) without a window.
class SilentDialogs : public DialogService {
public:
    Button showMessage(const Message& message) override { return buttonsOf(message.buttons).at(0); }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const FolderRequest&) override { return std::nullopt; }
};

// The main window on the fleet, on the tab "Tanken", with the vehicle box cleared.
void prepareWindow(TStammForm& form) {
    // A dialog of the start-up of its own (the tip of the day) is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(50);
    form.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form && window->isVisible())
            window->close(); // the start screen
    }
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(FuelTab);
    child<QCheckBox>(form, "CBFahrzeug")->setChecked(false);
    QApplication::processEvents();
}

// One "Ausführen", from the click until the grid has painted its rows.
double evaluateOnce(TStammForm& form) {
    child<QToolButton>(form, "TBTankenNormal")->click();
    QApplication::processEvents();
    return timeMs([&] {
        child<QToolButton>(form, "TBTankenExec")->click();
        child<DBGrid>(form, "DBGTanken")->viewport()->repaint();
        QApplication::processEvents();
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings; // the benchmark leaves the user's settings alone
    qputenv("QV_SETTINGS_DIR", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fuel_evaluation FLEET_FOLDER [RUNS]\n");
        return 2;
    }
    const QString fleet = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    DialogService::install(std::make_unique<SilentDialogs>());
    TStammForm form(fleet);
    prepareWindow(form);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(evaluateOnce(form));
    const double ours = median(times);
    if (form.refuellingsSource()->dataSet() != form.fuelEvaluation()) {
        std::fprintf(stderr, "the evaluation did not run: %s\n",
                     qPrintable(child<QLabel>(form, "TankDurchschnitt")->text()));
        return 1;
    }

    QString theirMean;
    const double theirs = sqliteToolMs(
        runs,
        {QDir(fleet).filePath(QStringLiteral("Tanken.db")),
         QStringLiteral("SELECT TOTAL(\"Durchschnitt\") / MAX(COUNT(*), 1) FROM Tanken")},
        {}, &theirMean);

    std::printf("fuel evaluation over %d refuellings, grid showing %d rows, label \"%s\"\n",
                form.fuelEvaluation()->recordCount(),
                child<DBGrid>(form, "DBGTanken")->model()->rowCount(),
                qPrintable(child<QLabel>(form, "TankDurchschnitt")->text()));
    std::printf("%-40s %12s %12s %7s   %s\n", "operation", "ours", "sqlite3", "ratio", "target");
    if (theirs > 0)
        std::printf("%-40s %9.0f ms %9.0f ms %7.2f   %s\n",
                    "\"Ausführen\", click to grid and label", ours, theirs, ours / theirs,
                    "< 1000 ms, ratio <= 2");
    else
        std::printf("%-40s %9.0f ms %12s %7s   %s\n", "\"Ausführen\", click to grid and label",
                    ours, "-", "-", "< 1000 ms");
    std::printf("sqlite3 mean: %s\n", qPrintable(theirMean));
    return 0;
}
