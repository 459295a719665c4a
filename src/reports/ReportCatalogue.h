#pragma once

#include "reports/ReportForm.h"

#include <QString>
#include <QStringList>

namespace qv {

class DataSet;
class DataSource;

// The nine fixed reports of the menu "Drucken".
enum class CatalogueReport {
    Personenliste,
    Personendetail,
    SteuerDetails,
    SteuerListe,
    Termine,
    Ausgaben,
    Fahrtenbuch,
    Tankbericht,
    Reparaturbericht,
};

// What a report copies from the main window's evaluation tabs, as the
// labels show them (unit included).
struct SummaryTexts {
    QString betrag; // "Ausgaben": KasseBetrag; "Tankbericht": TankDurchschnitt;
                    // "Reparaturbericht": ReparaturKosten
    QString tage;   // "Reparaturbericht": ReparaturTage
};

// The one footer line of every report: release date, program title, version.
QString reportFooterLine();

// The design name of a report's form ("TDruckTankDlg", ...).
QString catalogueFormName(CatalogueReport report);

// One report of the catalogue as a report form. List reports walk `source`
// from its first row to its last; the two detail reports print the record
// that is current in `source` and walk nothing.
class CatalogueReportForm : public ReportForm {
public:
    CatalogueReportForm(CatalogueReport report, DataSource* source,
                        const SummaryTexts& summary = {});

    CatalogueReport kind() const { return m_kind; }
    bool isDetailReport() const {
        return m_kind == CatalogueReport::Personendetail ||
               m_kind == CatalogueReport::SteuerDetails;
    }

    // The preparation of the detail reports, on the current record of
    // `record`: licence-class labels shown when the person holds the class
    // (never hidden again), the memos filled from their fields. Nothing for
    // the list reports.
    void Vorbereiten(const DataSet& record);

    TPGLabel* footerLabel() const { return m_footer; }
    TPGLabel* betragLabel() const { return m_betrag; }
    TPGLabel* tageLabel() const { return m_tage; }
    // "Personendetail": the labels of "Klasse 1" ... "Klasse 5", "KlPers", "KlSchwer".
    const QList<TPGLabel*>& classLabels() const { return m_classLabels; }
    const QList<TPGMemo*>& memos() const { return m_memos; }

private:
    void buildList(DataSource* source);
    void buildPersonDetail(DataSource* source);
    void buildTaxDetail(DataSource* source);
    void addPageFooter(int height, bool withPageNumber);
    TPGMemo* addMemo(TPGBand* band, int left, int top, int width, int height);
    TPGLabel* addText(TPGBand* band, int left, int top, const QString& caption,
                      const TPGFont& font);

    CatalogueReport m_kind;
    TPGLabel* m_footer = nullptr;
    TPGLabel* m_betrag = nullptr;
    TPGLabel* m_tage = nullptr;
    QList<TPGLabel*> m_classLabels;
    QStringList m_memoFields;
    QList<TPGMemo*> m_memos;
};

} // namespace qv
