/*
 * Builds each of the nine catalogue reports as a report form of bands and controls. List reports
 * come from a table of column layouts, and the two detail reports are laid out by hand. The
 * constructor picks the builder and then fills the footer and summary labels. Vorbereiten later
 * fills the detail reports from a record. It relies on m_memos and m_memoFields being appended in
 * step, and on m_classLabels following the order of licenceClasses.
 */
#include "reports/ReportCatalogue.h"

#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QRegularExpression>

namespace qv {

namespace {

// The colour of the captions in Personenliste and in both detail reports.
const QColor navy(0, 0, 128);

// Fonts by their character height in page units (1/96 inch).
TPGFont arial(int height, bool bold = false, const QColor& color = Qt::black) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(height);
    font.setBold(bold);
    return {font, color};
}

// One column of a list report: caption and data text share x unless the
// data text stands elsewhere.
struct ListColumn {
    int x;
    const char* caption;
    const char* field;
    int dataX = -1;
};

// The defaults are the layout of Termine and Fahrtenbuch, which give only their columns. The other
// reports set the fields in declaration order.
struct ListLayout {
    QList<ListColumn> columns;
    int detailHeight = 24;
    int captionTop = 8;
    int dataTop = 7;
    int firstDataTop = 8;
    bool navyCaptions = false;
    int summaryHeight = 0; // 0: no summary band
};

// The two detail reports get an empty layout; the constructor never sends them to buildList.
ListLayout listLayout(CatalogueReport report) {
    switch (report) {
    case CatalogueReport::Personenliste:
        // Aggregate order: columns, then detail height 18, caption top 12, data top 3, first data
        // top 3, navy captions. There is no summary band.
        return {{{8, "Nachname", "Name"},
                 {184, "Vorname", "Vorname"},
                 {368, "Geburtstag", "Geburt"},
                 {488, "Firmeneintritt", "Firma"}},
                18,
                12,
                3,
                3,
                true};
    case CatalogueReport::SteuerListe:
        return {{{8, "Fahrzeug", "Kennzeichen"},
                 {96, "Steuersatz", "Steuersatz"},
                 {200, "Steuerdatum", "Steuerdatum"},
                 {312, "Versicherer", "Versicherer"},
                 {504, "Versicherungsdatum", "VDatum"}},
                24,
                8,
                7,
                7};
    case CatalogueReport::Termine:
        return {{{8, "Datum", "Datum"},
                 {88, "Fahrzeug", "Fahrzeug"},
                 {184, "Termin", "Art"},
                 {512, "Bemerkung", "Bemerkung", 520}}};
    // The trailing 41 is a summary band, which makes buildList add the Betrag label.
    case CatalogueReport::Ausgaben:
        return {{{8, "Fahrzeug", "Fahrzeug"},
                 {152, "Datum", "Datum"},
                 {296, "Ausgabe", "Art"},
                 {464, "Betrag", "Betrag"},
                 {568, "Bemerkung", "Bemerkung"}},
                24,
                8,
                7,
                8,
                false,
                41};
    case CatalogueReport::Fahrtenbuch:
        return {{{8, "Abfahrtsdatum", "Abfahrt Datum"},
                 {104, "Abfahrtszeit", "Abfahrt Zeit"},
                 {184, "Abfahrtsort", "Abfahrt Ort"},
                 {384, "Ankunftsdatum", "Ankunft Datum"},
                 {480, "Ankunftszeit", "Ankunft Zeit"},
                 {560, "Ankunft Ort", "Ankunft Ort", 566},
                 {632, "Strecke (km)", "Strecke (km)", 636}}};
    case CatalogueReport::Tankbericht:
        return {{{8, "Fahrzeug", "Kennzeichen"},
                 {88, "KM-Stand", "Km-Stand"},
                 {176, "Liter", "Liter"},
                 {264, "Literpreis", "Literpreis"},
                 {368, "Fahrer", "Fahrer", 376},
                 {608, "Durchschnitt", "Durchschnitt", 606}},
                24,
                8,
                7,
                8,
                false,
                41};
    // This is the only list with a summary band that also gets the Tage label (see buildList).
    case CatalogueReport::Reparaturbericht:
        return {{{8, "Fahrzeug", "Kennzeichen"},
                 {152, "Kilometerstand", "Kilometerstand"},
                 {296, "Reparatur", "Art der Reparatur"},
                 {464, "Kosten", "Kosten"},
                 {568, "Fahrer", "Fahrer"}},
                24,
                8,
                7,
                8,
                false,
                41};
    case CatalogueReport::Personendetail:
    case CatalogueReport::SteuerDetails:
        break;
    }
    return {};
}

// The licence classes in the order the preparation reads them, with the
// place of their label.
struct ClassLabel {
    const char* field;
    const char* caption;
    int left, top;
};
// Vorbereiten reads these by index against m_classLabels, so reordering the entries moves which
// label each field shows. The field name differs from the caption for KlPers and KlSchwer.
const ClassLabel licenceClasses[] = {
    {"Klasse 1", "Klasse 1", 48, 200},
    {"Klasse 1a", "Klasse 1a", 48, 224},
    {"Klasse 1b", "Klasse 1b", 48, 248},
    {"Klasse 2", "Klasse 2", 48, 272},
    {"Klasse 3", "Klasse 3", 48, 296},
    {"Klasse 4", "Klasse 4", 48, 320},
    {"Klasse 5", "Klasse 5", 48, 344},
    {"KlPers", "Personenbeförderungschein", 200, 208},
    {"KlSchwer", "Schwertransporterlaubnis", 200, 232},
};

} // namespace

QString reportFooterLine() {
    return QStringLiteral("QV-Pendrova Version 1.00 vom 23.08.1999");
}

QString catalogueFormName(CatalogueReport report) {
    switch (report) {
    case CatalogueReport::Personenliste:
        return QStringLiteral("TDruckPersonListeDlg");
    case CatalogueReport::Personendetail:
        return QStringLiteral("TDruckPersonDetailDlg");
    case CatalogueReport::SteuerDetails:
        return QStringLiteral("TDruckSteuerDetailDlg");
    case CatalogueReport::SteuerListe:
        return QStringLiteral("TDruckSteuerListDlg");
    case CatalogueReport::Termine:
        return QStringLiteral("TDruckTerminDlg");
    case CatalogueReport::Ausgaben:
        return QStringLiteral("TDruckKasseDlg");
    case CatalogueReport::Fahrtenbuch:
        return QStringLiteral("TDruckFahrtenDlg");
    case CatalogueReport::Tankbericht:
        return QStringLiteral("TDruckTankDlg");
    case CatalogueReport::Reparaturbericht:
        return QStringLiteral("TDruckRepDlg");
    }
    // This is reached only for a value outside the enum, and it gives an empty name.
    return {};
}

// The sheet setup is shared by all reports. Fahrtenbuch and Tankbericht differ in printing
// landscape without a progress window.
CatalogueReportForm::CatalogueReportForm(CatalogueReport report, DataSource* source,
                                         const SummaryTexts& summary)
    : m_kind(report) {
    TPagora& r = this->report();
    r.Name = catalogueFormName(report);
    r.setPaperSize(TPaperSize::pgpDefault);
    // In Qt a pen of width 0 is cosmetic, drawn one device pixel wide whatever the scale.
    r.PageFrame.Pen = QPen(Qt::black, 0);
    r.DisplayPrintDialog = false;
    r.ReportTitle.clear();
    r.TitleBeforeHeader = false;
    r.SQLCompatible = false;
    r.ShowProgress =
        report != CatalogueReport::Fahrtenbuch && report != CatalogueReport::Tankbericht;
    r.Orientation = report == CatalogueReport::Fahrtenbuch || report == CatalogueReport::Tankbericht
                        ? TPrinterOrientation::poLandscape
                        : TPrinterOrientation::poPortrait;
    if (report == CatalogueReport::Personendetail)
        buildPersonDetail(source);
    else if (report == CatalogueReport::SteuerDetails)
        buildTaxDetail(source);
    else
        buildList(source);
    // Every builder calls addPageFooter, so m_footer is set here. m_betrag exists only for
    // Ausgaben, Tankbericht and Reparaturbericht, and m_tage only for Reparaturbericht; the other
    // reports ignore the summary texts.
    m_footer->Caption = reportFooterLine();
    if (m_betrag)
        m_betrag->Caption = summary.betrag;
    if (m_tage)
        m_tage->Caption = summary.tage;
}

// Each text label gets a 65 by 17 box and a font of its own, with ParentFont cleared, rather than
// the band's font.
TPGLabel* CatalogueReportForm::addText(TPGBand* band, int left, int top, const QString& caption,
                                       const TPGFont& font) {
    auto* label = add<TPGLabel>(band, left, top, 65, 17);
    label->Caption = caption;
    label->Font = font;
    label->ParentFont = false;
    return label;
}

// The caller must append the memo's field name to m_memoFields right after this call. Vorbereiten
// pairs memo i with field i.
TPGMemo* CatalogueReportForm::addMemo(TPGBand* band, int left, int top, int width, int height) {
    auto* memo = add<TPGMemo>(band, left, top, width, height);
    m_memos.append(memo);
    return memo;
}

// The label's name is "LVersion" for SteuerListe and Termine and "Lversion" for every other
// report. The page number sits at x 344 only when asked for, which only the list reports do.
void CatalogueReportForm::addPageFooter(int height, bool withPageNumber) {
    TPGBand* footer = addBand(TBandType::rbPageFooter, height);
    footer->Font = arial(11);
    m_footer = add<TPGLabel>(footer, 8, 16, 65, 17);
    m_footer->Name = m_kind == CatalogueReport::SteuerListe || m_kind == CatalogueReport::Termine
                         ? QStringLiteral("LVersion")
                         : QStringLiteral("Lversion");
    if (withPageNumber) {
        auto* page = add<TPGSysData>(footer, 344, 16, 65, 17);
        page->Data = TPGSysDataType::pgsPageNumber;
    }
}

// This builds a 33-high page header of captions and a detail band of one data text per column,
// plus a summary band when the layout has one.
void CatalogueReportForm::buildList(DataSource* source) {
    const ListLayout layout = listLayout(m_kind);
    report().Source = source;
    TPGBand* header = addBand(TBandType::rbPageHeader, 33);
    TPGBand* detail = addBand(TBandType::rbDetail, layout.detailHeight);
    header->Font = detail->Font = arial(11);
    const TPGFont captionFont = arial(12, true, layout.navyCaptions ? navy : Qt::black);
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        const ListColumn& column = layout.columns[i];
        addText(header, column.x, layout.captionTop, QString::fromUtf8(column.caption),
                captionFont);
        // The first column's data can sit at its own top. In Ausgaben it is 8 against 7 for the
        // rest. Columns with dataX are shifted, as in Termine, whose Bemerkung caption is at 512
        // and its data at 520.
        auto* data = add<TPGDBText>(detail, column.dataX >= 0 ? column.dataX : column.x,
                                    i == 0 ? layout.firstDataTop : layout.dataTop, 65, 14);
        data->Source = source;
        data->DataField = QString::fromUtf8(column.field);
        data->AutoSize = true;
    }
    if (layout.summaryHeight > 0) {
        TPGBand* summary = addBand(TBandType::rbSummary, layout.summaryHeight);
        summary->Font = arial(11);
        m_betrag = add<TPGLabel>(summary, 56, 16, 65, 17);
        m_betrag->Name = QStringLiteral("Betrag");
        if (m_kind == CatalogueReport::Reparaturbericht) {
            m_tage = add<TPGLabel>(summary, 144, 16, 65, 17);
            m_tage->Name = QStringLiteral("Tage");
        }
    }
    addPageFooter(32, true);
}

// Everything but the heading lives in the 423-high summary band. That band prints once, for the
// record current in the source.
void CatalogueReportForm::buildPersonDetail(DataSource* source) {
    TPGBand* title = addBand(TBandType::rbTitle, 41);
    title->Font = arial(11);
    addText(title, 16, 8, QStringLiteral("PersonenDetail Ausgabe"), arial(15, true));
    addPageFooter(34, false);
    TPGBand* summary = addBand(TBandType::rbSummary, 423);
    summary->Font = arial(11);
    const TPGFont captionFont = arial(13, true, navy);
    // This adds one bold data text of fixed size bound to `field` in the summary band.
    auto value = [&](int left, int top, const char* field) {
        auto* text = add<TPGDBText>(summary, left, top, 65, 17);
        text->Source = source;
        text->DataField = QString::fromUtf8(field);
        text->AutoSize = false;
        text->Font = arial(12, true);
        text->ParentFont = false;
    };
    addText(summary, 16, 8, QStringLiteral("Name:"), captionFont);
    value(128, 8, "Name");
    addText(summary, 16, 40, QStringLiteral("Vorname:"), captionFont);
    value(128, 40, "Vorname");
    addText(summary, 16, 72, QStringLiteral("Adresse:"), captionFont);
    // The Adresse memo is added before the Sonstiges memo, and the field names follow in the same
    // order.
    addMemo(summary, 128, 72, 185, 73);
    m_memoFields << QStringLiteral("Adresse");
    addText(summary, 392, 16, QStringLiteral("Geburtsdatum:"), captionFont);
    value(512, 16, "Geburt");
    addText(summary, 392, 40, QStringLiteral("Firmeneintritt:"), captionFont);
    value(512, 40, "Firma");
    addText(summary, 392, 64, QStringLiteral("Bemerkungen:"), captionFont);
    addMemo(summary, 392, 80, 257, 233);
    m_memoFields << QStringLiteral("Sonstiges");
    addText(summary, 8, 168, QStringLiteral("Führerscheinklassen:"), captionFont);
    // The labels start hidden and are appended in licenceClasses order, so Vorbereiten can match
    // them by index.
    for (const ClassLabel& held : licenceClasses) {
        TPGLabel* label =
            addText(summary, held.left, held.top, QString::fromUtf8(held.caption), arial(12, true));
        label->Visible = false;
        m_classLabels.append(label);
    }
    value(200, 256, "Weiter1");
    value(200, 280, "Weiter2");
}

// The title band carries the vehicle's plate as data at x 330, right after the heading text. The
// rest goes into a 542-high summary band.
void CatalogueReportForm::buildTaxDetail(DataSource* source) {
    TPGBand* title = addBand(TBandType::rbTitle, 41);
    title->Font = arial(11);
    addText(title, 16, 8, QStringLiteral("Steuern und Versicherung für Fahrzeug: "),
            arial(15, true));
    auto* plate = add<TPGDBText>(title, 330, 9, 65, 17);
    plate->Source = source;
    plate->DataField = QStringLiteral("Kennzeichen");
    plate->AutoSize = true;
    plate->Font = arial(15, true);
    plate->ParentFont = false;
    addPageFooter(34, false);
    TPGBand* summary = addBand(TBandType::rbSummary, 542);
    summary->Font = arial(11);
    const TPGFont captionFont = arial(13, true, navy);
    auto pair = [&](int left, int top, int valueLeft, const QString& caption, const char* field) {
        addText(summary, left, top, caption, captionFont);
        auto* text = add<TPGDBText>(summary, valueLeft, top, 65, 17);
        text->Source = source;
        text->DataField = QString::fromUtf8(field);
        text->AutoSize = false;
        text->Font = arial(12, true);
        text->ParentFont = false;
    };
    // This adds a caption at `top` and a 297-wide memo at `memoTop`, and records its field. The
    // three memos are SteuerBemerkung, VEigenschaften and Bemerkungen, in that order.
    auto memo = [&](int left, int top, int memoTop, int height, const QString& caption,
                    const char* field) {
        addText(summary, left, top, caption, captionFont);
        addMemo(summary, left, memoTop, 297, height);
        m_memoFields << QString::fromUtf8(field);
    };
    pair(16, 8, 144, QStringLiteral("Steuersatz:"), "Steuersatz");
    pair(16, 40, 144, QStringLiteral("Steuernummer:"), "Steuernummer");
    pair(16, 72, 144, QStringLiteral("Steuerdatum:"), "Steuerdatum");
    memo(400, 0, 16, 113, QStringLiteral("Steuerbemrkung:"), "SteuerBemerkung");
    pair(24, 176, 160, QStringLiteral("Versicherer:"), "Versicherer");
    pair(24, 200, 160, QStringLiteral("Versicherungsnr:"), "VNummer");
    pair(24, 224, 160, QStringLiteral("Betrag:"), "VBetrag");
    pair(24, 248, 160, QStringLiteral("Deckungssummer:"), "Deckungssumme");
    memo(32, 304, 320, 150, QStringLiteral("Vertragseigenschaften:"), "VEigenschaften");
    memo(408, 304, 320, 150, QStringLiteral("Versicherungsbemerkungen"), "Bemerkungen");
}

// A negative recNo means the data set has no current record, and then the form is left as built.
void CatalogueReportForm::Vorbereiten(const DataSet& record) {
    if (!isDetailReport() || record.recNo() < 0)
        return;
    if (m_kind == CatalogueReport::Personendetail) {
        for (qsizetype i = 0; i < m_classLabels.size(); ++i) {
            // i stays within licenceClasses because m_classLabels was built from that array, one
            // label per entry.
            const QString field = QString::fromUtf8(licenceClasses[i].field);
            // A label is shown only if the record has the field and it reads true. A field the
            // record lacks leaves the label hidden.
            if (record.fieldIndex(field) >= 0 && record.asBoolean(field))
                m_classLabels[i]->Visible = true;
        }
    }
    for (qsizetype i = 0; i < m_memos.size(); ++i) {
        const QString& field = m_memoFields[i];
        // A field the record lacks gives an empty text, which split turns into a single empty
        // line.
        const QString text = record.fieldIndex(field) >= 0 ? record.asString(field) : QString();
        // "\r\n" is tried first so a Windows line break counts once: "a\r\nb" gives two lines,
        // where trying "\r" first would give "a", "" and "b".
        m_memos[i]->Lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
}

} // namespace qv
