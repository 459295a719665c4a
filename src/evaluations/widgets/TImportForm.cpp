/*
 * Loads a CSV fuel-card statement, lets the user correct how it is read, and writes its good rows
 * as refuellings. load decodes the file into m_text and splits it into m_sheet, together with a
 * guessed layout. reparse splits the same text again whenever the separator changes. showSheet
 * fills the preview and one role box per column, with m_updating holding back the change handlers,
 * and then calls mappingChanged once. PruefenClick turns the sheet, the layout and the folder into
 * m_plan and lists the rejected rows. EinlesenClick writes the plan and closes the dialog. Any
 * change of layout clears m_checked and m_plan, so EinlesenClick checks again before it writes.
 */
#include "evaluations/widgets/TImportForm.h"

#include "components/widgets/DialogService.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The preview shows at most this many rows; the check still sees every row of m_sheet.
constexpr int PreviewRows = 10;

// Names the widget and hands it back, so that creating and naming a widget fit in one expression.
template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The order matches the items of CBTrennzeichen (Semikolon, Komma, Tabulator), because a combo
// index is turned into a character by its position here; reorder both together or not at all.
const QList<QChar> Separators = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
// Read by the index of CBDatumsformat, whose items the constructor builds from this list, so the
// two always line up.
const QList<statement::DateFormat> DateFormats = {statement::DateFormat::German,
                                                  statement::DateFormat::Iso,
                                                  statement::DateFormat::GermanShortYear};

} // namespace

TImportForm::TImportForm(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder) {
    setObjectName(QStringLiteral("TImportForm"));
    setWindowTitle(QStringLiteral("Tankabrechnung einlesen"));
    resize(820, 640);

    LDatei = named(new QLabel, QStringLiteral("LDatei"));
    CBTrennzeichen = named(new QComboBox, QStringLiteral("CBTrennzeichen"));
    CBTrennzeichen->addItems(
        {QStringLiteral("Semikolon"), QStringLiteral("Komma"), QStringLiteral("Tabulator")});
    CBDezimalzeichen = named(new QComboBox, QStringLiteral("CBDezimalzeichen"));
    CBDezimalzeichen->addItems({QStringLiteral("Komma"), QStringLiteral("Punkt")});
    CBDatumsformat = named(new QComboBox, QStringLiteral("CBDatumsformat"));
    for (statement::DateFormat format : DateFormats)
        CBDatumsformat->addItem(statement::dateFormatName(format));
    TWVorschau = named(new QTableWidget, QStringLiteral("TWVorschau"));
    TWVorschau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BtnPruefen = named(new QPushButton(QStringLiteral("Prüfen")), QStringLiteral("BtnPruefen"));
    LErgebnis = named(new QLabel, QStringLiteral("LErgebnis"));
    LBAbgelehnt = named(new QListWidget, QStringLiteral("LBAbgelehnt"));
    BtnEinlesen = named(new QPushButton(QStringLiteral("Einlesen")), QStringLiteral("BtnEinlesen"));
    // Stays off until a check has found at least one good row.
    BtnEinlesen->setEnabled(false);
    BtnAbbrechen =
        named(new QPushButton(QStringLiteral("Abbrechen")), QStringLiteral("BtnAbbrechen"));

    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("Trennzeichen:")));
    format->addWidget(CBTrennzeichen);
    format->addWidget(new QLabel(QStringLiteral("Dezimalzeichen:")));
    format->addWidget(CBDezimalzeichen);
    format->addWidget(new QLabel(QStringLiteral("Datumsformat:")));
    format->addWidget(CBDatumsformat);
    format->addStretch(1);
    auto* mappingBox = new QGroupBox(QStringLiteral("Bedeutung der Spalten"));
    m_mapping = new QFormLayout(mappingBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LErgebnis, 1);
    buttons->addWidget(BtnPruefen);
    buttons->addWidget(BtnEinlesen);
    buttons->addWidget(BtnAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LDatei);
    layout->addLayout(format);
    layout->addWidget(TWVorschau, 2);
    layout->addWidget(mappingBox);
    layout->addWidget(new QLabel(QStringLiteral("Abgelehnte Zeilen:")));
    layout->addWidget(LBAbgelehnt, 1);
    layout->addLayout(buttons);

    // A new separator means the text must be split again, not only mapped again, so this calls
    // reparse. m_updating stops a loop when showSheet itself sets the box to the guessed
    // separator.
    connect(CBTrennzeichen, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            reparse();
    });
    // These two choices only change how cells are read, so a change just invalidates the last
    // check.
    for (QComboBox* box : {CBDezimalzeichen, CBDatumsformat})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { mappingChanged(); });
    connect(BtnPruefen, &QPushButton::clicked, this, [this] { PruefenClick(); });
    connect(BtnEinlesen, &QPushButton::clicked, this, [this] { EinlesenClick(); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

bool TImportForm::chooseFile() {
    DialogService::FileRequest request;
    request.caption = QStringLiteral("Tankabrechnung einlesen");
    request.filter = QStringLiteral("CSV-Dateien (*.csv *.txt);;Alle Dateien (*)");
    request.parent = parentWidget();
    const std::optional<QString> path = DialogService::instance().openFile(request);
    // False when the user cancels (empty optional) or the file cannot be read; load runs only when
    // there is a path.
    return path && load(*path);
}

bool TImportForm::load(const QString& path) {
    QFile file(path);
    // On failure the message is shown and m_text, m_sheet and the controls are left as they were.
    if (!file.open(QIODevice::ReadOnly)) {
        DialogService::instance().error(
            QStringLiteral("Die Datei „%1“ kann nicht gelesen "
                           "werden: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()),
            this);
        return false;
    }
    // The decoded text is kept so that reparse can split it again with another separator without
    // reading the file again.
    m_text = statement::decode(file.readAll());
    LDatei->setText(QDir::toNativeSeparators(path));
    statement::Layout guessed;
    // Splits the text and also fills guessed with the separator, decimal mark, date format and
    // column roles.
    m_sheet = statement::read(m_text, &guessed);
    showSheet(guessed);
    return true;
}

void TImportForm::reparse() {
    // An index outside the list, such as -1 with nothing selected, falls back to ';'.
    const QChar separator = Separators.value(CBTrennzeichen->currentIndex(), QLatin1Char(';'));
    m_sheet = statement::parse(m_text, separator);
    // The rest of the layout is guessed anew for the new split, so roles chosen by hand are
    // replaced.
    showSheet(statement::guessLayout(m_sheet, separator));
}

void TImportForm::showSheet(const statement::Layout& guessed) {
    // While this is set, the setCurrentIndex calls below neither reparse (which would recurse into
    // showSheet) nor reset the check halfway through.
    m_updating = true;
    // indexOf gives -1 for a value not in the list and max turns it into 0. Example: a guessed '|'
    // gives -1, then 0, which shows "Semikolon".
    CBTrennzeichen->setCurrentIndex(std::max(0, int(Separators.indexOf(guessed.separator))));
    CBDezimalzeichen->setCurrentIndex(guessed.decimalMark == QLatin1Char('.') ? 1 : 0);
    CBDatumsformat->setCurrentIndex(std::max(0, int(DateFormats.indexOf(guessed.dateFormat))));

    TWVorschau->clear();
    TWVorschau->setColumnCount(int(m_sheet.header.size()));
    TWVorschau->setHorizontalHeaderLabels(m_sheet.header);
    // The smaller of 10 and the row count: 3 rows give 3, an empty sheet gives 0.
    const int rows = int(std::min<qsizetype>(PreviewRows, m_sheet.rows.size()));
    TWVorschau->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // value(c) yields an empty string for a row shorter than the header, so ragged rows cannot
        // index out of range.
        for (int c = 0; c < m_sheet.header.size(); ++c)
            TWVorschau->setItem(r, c, new QTableWidgetItem(m_sheet.rows[r].value(c)));
    }

    // removeRow deletes the old boxes along with their rows, so CBSpalten is emptied to drop the
    // pointers to them.
    while (m_mapping->rowCount() > 0)
        m_mapping->removeRow(0);
    CBSpalten.clear();
    for (int c = 0; c < m_sheet.header.size(); ++c) {
        auto* box = named(new QComboBox, QStringLiteral("CBSpalte%1").arg(c));
        for (statement::Role role : statement::AllRoles)
            box->addItem(statement::roleName(role));
        // value(c) gives a default Role when the guess has fewer entries than there are columns. A
        // role missing from AllRoles gives index -1, which leaves the box blank.
        box->setCurrentIndex(int(statement::AllRoles.indexOf(guessed.roles.value(c))));
        connect(box, &QComboBox::currentIndexChanged, this, [this] { mappingChanged(); });
        m_mapping->addRow(QStringLiteral("„%1“:").arg(m_sheet.header[c]), box);
        CBSpalten.append(box);
    }
    // The handlers are switched back on before one explicit call, so the new layout is judged
    // exactly once.
    m_updating = false;
    mappingChanged();
}

// Reads the controls back into a Layout. Roles are appended in column order, one for each box. An
// out-of-range date index yields a default-constructed format.
statement::Layout TImportForm::layout() const {
    statement::Layout layout;
    layout.separator = Separators.value(CBTrennzeichen->currentIndex(), QLatin1Char(';'));
    layout.decimalMark =
        CBDezimalzeichen->currentIndex() == 1 ? QLatin1Char('.') : QLatin1Char(',');
    layout.dateFormat = DateFormats.value(CBDatumsformat->currentIndex());
    for (QComboBox* box : CBSpalten)
        layout.roles.append(statement::AllRoles.value(box->currentIndex()));
    return layout;
}

void TImportForm::mappingChanged() {
    if (m_updating)
        return;
    // A layout that changed makes any earlier plan meaningless, so the plan, the rejection list
    // and the Einlesen button are reset together.
    m_checked = false;
    m_plan = {};
    BtnEinlesen->setEnabled(false);
    LBAbgelehnt->clear();
    const QString problem = refuellingimport::mappingProblem(layout());
    // An empty problem text means the layout is usable. Otherwise the text replaces the row count
    // and Prüfen is disabled.
    LErgebnis->setText(problem.isEmpty()
                           ? QStringLiteral("%1 Zeilen; bitte „Prüfen“.").arg(m_sheet.rows.size())
                           : problem);
    BtnPruefen->setEnabled(problem.isEmpty());
}

void TImportForm::PruefenClick() {
    const statement::Layout current = layout();
    try {
        // The wait cursor is restored on both paths, because override cursors stack and one left
        // behind would stay visible.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_plan = refuellingimport::check(m_sheet, current, m_folder);
        QApplication::restoreOverrideCursor();
    } catch (const EngineError& e) {
        // After an engine error m_plan keeps its previous value, because the assignment never
        // happened, and m_checked is not set here.
        QApplication::restoreOverrideCursor();
        DialogService::instance().error(e.message(), this);
        return;
    }
    m_checked = true;
    LBAbgelehnt->clear();
    for (const refuellingimport::Rejection& r : std::as_const(m_plan.rejected))
        LBAbgelehnt->addItem(refuellingimport::rejectionText(r));
    LErgebnis->setText(QStringLiteral("%1 Zeilen können eingelesen werden, %2 werden abgelehnt.")
                           .arg(m_plan.good.size())
                           .arg(m_plan.rejected.size()));
    // Einlesen is offered only when at least one row passed the check.
    BtnEinlesen->setEnabled(!m_plan.good.isEmpty());
}

void TImportForm::EinlesenClick() {
    // EinlesenClick runs the check itself when none is current, so it works without a prior press
    // of Prüfen.
    if (!m_checked)
        PruefenClick();
    // If the check failed or found no good rows, nothing is written and the dialog stays open.
    if (!m_checked || m_plan.good.isEmpty())
        return;
    int written = 0;
    try {
        written = refuellingimport::write(m_plan, m_folder);
    } catch (const EngineError& e) {
        // The message tells the user that nothing was read in; the dialog stays open so the import
        // can be tried again.
        DialogService::instance().error(
            e.message() + QStringLiteral(" Es wurde nichts eingelesen."), this);
        return;
    }
    DialogService::instance().information(refuellingimport::writtenText(written) + QLatin1Char('.'),
                                          this);
    // Accepting tells the caller that rows were written, so that it can refresh its fuel table.
    accept();
}

} // namespace qv
