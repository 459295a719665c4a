/*
 * Implements the windowless "report" command. runReportCommand parses the call, looks the name up
 * in a fixed table, checks the target suffix and the folder, runs the folder recovery, and then
 * hands the run to ReportRunner. ReportRunner does one of two things: it builds the vehicle list
 * form from Master.db and the stored print settings, or it positions Master.db or Personen.db on
 * the chosen row, gathers the rows to print and feeds them to a CatalogueReportForm. The rows to
 * print are a linked table, an evaluation query or the person table. Every path ends in write,
 * which records the page count that runReportCommand prints on success. An EngineError on the way
 * becomes exit code 1 with its message.
 */
#include "main/HeadlessReport.h"

#include "backup/Backup.h"
#include "components/AppSettings.h"
#include "components/SettingsStore.h"
#include "evaluations/CashBookEvaluation.h"
#include "evaluations/FuelEvaluation.h"
#include "evaluations/RepairEvaluation.h"
#include "reports/ReportCatalogue.h"
#include "reports/TQVPrintData.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <memory>
#include <optional>

namespace qv {

namespace {

// One name the command accepts, paired with the catalogue report that name selects.
struct Choice {
    QString name;
    std::optional<CatalogueReport> report; // empty: the vehicle list
};

// Built once, on the first call. Its order is the order reportCommandNames lists and the order
// runReportCommand searches. Every name is lowercase, so it can match the name that parse has
// lowercased.
const QList<Choice>& choices() {
    static const QList<Choice> list = {
        {QStringLiteral("fahrzeugliste"), std::nullopt},
        {QStringLiteral("personenliste"), CatalogueReport::Personenliste},
        {QStringLiteral("personendetail"), CatalogueReport::Personendetail},
        {QStringLiteral("steuerdetails"), CatalogueReport::SteuerDetails},
        {QStringLiteral("steuerliste"), CatalogueReport::SteuerListe},
        {QStringLiteral("termine"), CatalogueReport::Termine},
        {QStringLiteral("ausgaben"), CatalogueReport::Ausgaben},
        {QStringLiteral("fahrtenbuch"), CatalogueReport::Fahrtenbuch},
        {QStringLiteral("tankbericht"), CatalogueReport::Tankbericht},
        {QStringLiteral("reparaturbericht"), CatalogueReport::Reparaturbericht},
    };
    return list;
}

// The parsed call. The Given flags tell an empty option value apart from an absent option, so
// `--kennzeichen ""` still searches for a row with an empty plate.
struct Arguments {
    QString folder, name, target, plate, person;
    bool plateGiven = false, personGiven = false;
};

// Options may stand anywhere among the positionals, and a repeated option overwrites the earlier
// value. An option that needs a value but comes last falls into the "--" branch and fails, as does
// any unknown option. Example: [dir, Tankbericht, out.pdf, --kennzeichen, X 1] gives name
// "tankbericht", target out.pdf and plate "X 1".
std::optional<Arguments> parse(const QStringList& args) {
    Arguments parsed;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--kennzeichen") && i + 1 < args.size()) {
            parsed.plate = args[++i];
            parsed.plateGiven = true;
        } else if (args[i] == QLatin1String("--person") && i + 1 < args.size()) {
            parsed.person = args[++i];
            parsed.personGiven = true;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            positional << args[i];
        }
    }
    // Exactly three positionals are needed, in this order: folder, report name, target.
    if (positional.size() != 3)
        return std::nullopt;
    // The folder is made absolute against the current directory. The name is lowercased so the
    // lookup ignores case, while the target keeps its spelling.
    parsed.folder = QDir(positional[0]).absolutePath();
    parsed.name = positional[1].toLower();
    parsed.target = positional[2];
    return parsed;
}

// Moves `table` to the first row whose `field` equals `wanted`, or to its
// first row when nothing is wanted. False when no row matches.
bool moveToRow(Table& table, const QString& field, const QString& wanted, bool wantedGiven) {
    // Rewinds first, so a search starts at the top no matter where earlier calls left the cursor.
    // Without a wanted value, the result only says whether the table has a row.
    table.first();
    if (!wantedGiven)
        return !table.isEmpty();
    // A linear scan with exact string comparison. When nothing matches, the cursor is left at eof.
    for (; !table.eof(); table.next())
        if (table.asString(field) == wanted)
            return true;
    return false;
}

bool isVehicleReport(CatalogueReport report) {
    return report != CatalogueReport::Personenliste && report != CatalogueReport::Personendetail;
}

// The tables and the one report of a run; every object lives as long as the run.
class ReportRunner {
public:
    // Only holds references, so the Arguments and the error stream must outlive the runner, as
    // they do in runReportCommand.
    ReportRunner(const Arguments& args, QTextStream& err) : m_args(args), m_err(err) {}

    // An EngineError thrown while opening tables, querying or rendering becomes its message on the
    // error stream and exit code 1. Other exceptions pass through.
    int run(const Choice& choice) {
        try {
            if (!choice.report)
                return renderVehicleList();
            return renderCatalogue(*choice.report);
        } catch (const EngineError& e) {
            m_err << e.message() << "\n";
            return 1;
        }
    }

private:
    // Creates the table but does not open it, so callers can still set an index or a master link
    // before open(). The index defaults to none.
    std::unique_ptr<Table> openTable(const QString& name, const QStringList& index = {}) {
        auto table = std::make_unique<Table>(m_args.folder, name);
        table->setIndexFieldNames(index);
        return table;
    }

    int renderVehicleList() {
        AppSettings settings;
        SettingsStore store;
        // The settings are read only when the program's settings store already exists. Otherwise
        // AppSettings keeps its own values for orientation and lines.
        if (store.open(SettingsStore::ProgramKey, SettingsStore::OpenMode::ExistingOnly))
            settings.read(store, m_args.folder);
        TQVPrintData print;
        print.Orientation = settings.drPortrait ? TPrinterOrientation::poPortrait
                                                : TPrinterOrientation::poLandscape;
        print.Linie = settings.linien;
        print.LinieLaenge = settings.linienlaenge;
        print.readSetup();
        // The table, the source and the form all live in this frame until write has returned.
        Table table(m_args.folder, QStringLiteral("Master.db"));
        table.open();
        DataSource source(&table, nullptr);
        std::unique_ptr<TablePrintForm> form = print.makeForm(table, source);
        return write(*form);
    }

    // Master.db is opened for every report. Person reports then print Personen.db, which is
    // positioned on one person only for Personendetail, while Personenliste takes the table as it
    // stands after open.
    int renderCatalogue(CatalogueReport report) {
        auto master = openTable(QStringLiteral("Master.db"));
        master->open();
        DataSet* printed = nullptr;
        std::unique_ptr<DataSet> details;
        SummaryTexts summary;
        if (isVehicleReport(report)) {
            // A failed search returns 1 before anything is written. The message tells an unknown
            // plate apart from an empty table.
            if (!moveToRow(*master, QStringLiteral("Kennzeichen"), m_args.plate,
                           m_args.plateGiven)) {
                m_err << (m_args.plateGiven
                              ? QStringLiteral("Fahrzeug '%1' nicht gefunden.").arg(m_args.plate)
                              : QStringLiteral("Die Fahrzeugliste ist leer."))
                      << "\n";
                return 1;
            }
            details = vehicleRows(report, *master, &summary);
        } else {
            auto persons = openTable(QStringLiteral("Personen.db"));
            persons->open();
            if (report == CatalogueReport::Personendetail &&
                !moveToRow(*persons, QStringLiteral("Anzeige"), m_args.person,
                           m_args.personGiven)) {
                m_err << (m_args.personGiven
                              ? QStringLiteral("Person '%1' nicht gefunden.").arg(m_args.person)
                              : QStringLiteral("Die Personenliste ist leer."))
                      << "\n";
                return 1;
            }
            // The owning pointer moves into details, so the person table stays alive for the whole
            // render, just like the vehicle rows.
            details = std::move(persons);
        }
        // printed points into details. details is declared before source and form, so it is
        // destroyed after them.
        printed = details.get();
        DataSource source(printed, nullptr);
        CatalogueReportForm form(report, &source, summary);
        form.Vorbereiten(*printed);
        return write(form);
    }

    // The rows the main window's tab shows for the vehicle: the log itself,
    // or for the evaluated tabs the result of "Ausführen" for this vehicle.
    std::unique_ptr<DataSet> vehicleRows(CatalogueReport report, Table& master,
                                         SummaryTexts* summary) {
        // The plate is read once, from the current master row, and only feeds the evaluation
        // filters. The linked tables follow master through the master link instead.
        const QString plate = master.asString(QStringLiteral("Kennzeichen"));
        // Sets the index on the detail's key field and links it to master's Kennzeichen, both
        // before open(), which is the order that openTable leaves room for.
        auto linked = [&](const QString& name, const QString& key) {
            auto table = openTable(name, {key});
            table->setMasterLink(&master, {QStringLiteral("Kennzeichen")});
            table->open();
            return table;
        };
        // The queries run against the same folder as the tables. They come back already open, so
        // the total helpers below can read them at once.
        auto evaluated = [&](const QString& sql) {
            auto query = std::make_unique<Query>();
            query->setFolder(m_args.folder);
            query->setSql(sql);
            query->open();
            return query;
        };
        switch (report) {
        case CatalogueReport::SteuerDetails:
        case CatalogueReport::SteuerListe:
            return linked(QStringLiteral("Steuer.db"), QStringLiteral("Kennzeichen"));
        case CatalogueReport::Termine:
            return linked(QStringLiteral("Termine.DB"), QStringLiteral("Fahrzeug"));
        case CatalogueReport::Fahrtenbuch:
            return linked(QStringLiteral("Fahrtenbuch.db"), QStringLiteral("Fahrzeug"));
        case CatalogueReport::Ausgaben: {
            // Only the plate is set on the filter; every other filter field keeps its default.
            cashbook::Filter filter;
            filter.plate = plate;
            auto query = evaluated(cashbook::sqlText(filter));
            summary->betrag = cashbook::totalLabel(cashbook::total(*query));
            return query;
        }
        case CatalogueReport::Tankbericht: {
            auto query = evaluated(fuel::sqlText({false, {}, true, plate}));
            summary->betrag = fuel::meanLabel(fuel::meanConsumption(*query));
            return query;
        }
        // Fills two summary texts: the costs go into betrag and the days into tage. The other
        // reports leave tage untouched.
        case CatalogueReport::Reparaturbericht: {
            auto query = evaluated(repairs::sqlText({false, {}, {}, true, plate}));
            const repairs::Totals totals = repairs::totals(*query);
            summary->betrag = repairs::costsLabel(totals.costs);
            summary->tage = repairs::daysLabel(totals.days);
            return query;
        }
        // renderCatalogue never passes these here, because it checks isVehicleReport first. They
        // are listed so the switch names every enumerator, and they would get the empty pointer
        // below.
        case CatalogueReport::Personenliste:
        case CatalogueReport::Personendetail:
            break;
        }
        return {};
    }

    // A PDF is drawn straight into its file; a report file needs the pages kept.
    int write(ReportForm& form) {
        // The pages go into a local TPGPrinter. Progress display is off on both the store and the
        // report, so the run needs no window.
        TPGPrinter store;
        store.setShowProgress(false);
        TPagora& report = form.report();
        report.setStore(store);
        report.ShowProgress = false;
        // The test is case-insensitive. runReportCommand has already limited the target to .pdf or
        // .pgr, so every other target here is a .pgr.
        const bool pdf = m_args.target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        QString error;
        bool written = false;
        if (pdf) {
            written = report.exportPdf(m_args.target, &error);
        } else {
            // A false makePages means the report was cancelled; nothing is saved then.
            if (!report.makePages()) {
                m_err << "Der Bericht wurde abgebrochen.\n";
                return 1;
            }
            written = store.SavePages(m_args.target, &error);
        }
        // The page count is taken before ClearPages empties the store.
        const int pages = store.pageCount();
        store.ClearPages();
        if (!written) {
            // A failure that brings no error text of its own gets a generic message naming the
            // target.
            m_err << (error.isEmpty() ? QStringLiteral("Die Datei %1 wurde nicht geschrieben.")
                                            .arg(QDir::toNativeSeparators(m_args.target))
                                      : error)
                  << "\n";
            return 1;
        }
        // m_pages is set only when the file was written.
        m_pages = pages;
        return 0;
    }

public:
    // Public so runReportCommand can read the page count after run. It stays 0 unless write
    // succeeded.
    int m_pages = 0;

private:
    const Arguments& m_args;
    QTextStream& m_err;
};

} // namespace

QStringList reportCommandNames() {
    QStringList names;
    for (const Choice& choice : choices())
        names << choice.name;
    return names;
}

// The checks run in this order: the shape of the call (exit 2), then the known report name, the
// target suffix, the folder's existence and the folder recovery (each exit 1 with a message). All
// of them come before any table is opened.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::optional<Arguments> parsed = parse(args);
    if (!parsed)
        return 2;
    const Choice* chosen = nullptr;
    // The loop keeps the last match. The names in choices are distinct, so that match is the only
    // one.
    for (const Choice& choice : choices())
        if (choice.name == parsed->name)
            chosen = &choice;
    if (!chosen) {
        err << QStringLiteral("Unbekannter Bericht '%1'. Möglich sind: %2.")
                   .arg(parsed->name, reportCommandNames().join(QStringLiteral(", ")))
            << "\n";
        return 1;
    }
    // The suffix is the text after the last dot, lowercased, so OUT.PDF passes. A target without a
    // dot has an empty suffix and is refused.
    const QString suffix = QFileInfo(parsed->target).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("pgr")) {
        err << QStringLiteral("Das Ziel %1 muss auf .pdf oder .pgr enden.")
                   .arg(QDir::toNativeSeparators(parsed->target))
            << "\n";
        return 1;
    }
    if (!QFileInfo(parsed->folder).isDir()) {
        err << QStringLiteral("Den Ordner %1 gibt es nicht.")
                   .arg(QDir::toNativeSeparators(parsed->folder))
            << "\n";
        return 1;
    }
    QString recovery;
    // The recovery's own failure text is printed unchanged.
    if (!backup::recoverProgramFolder(parsed->folder, &recovery)) {
        err << recovery << "\n";
        return 1;
    }
    ReportRunner runner(*parsed, err);
    const int result = runner.run(*chosen);
    // The success line says "Seite" for exactly one page and "Seiten" otherwise.
    if (result == 0)
        out << runner.m_pages << (runner.m_pages == 1 ? " Seite" : " Seiten")
            << " geschrieben nach " << QDir::toNativeSeparators(parsed->target) << "\n";
    return result;
}

} // namespace qv
