#pragma once

#include "reports/ReportTypes.h"
#include "reports/TPGController.h"
#include "reports/TPGPrinter.h"

#include <QString>
#include <functional>

namespace qv {

class ReportForm;

// The report of one report form: runs the form's bands over its data
// source into the page store, then previews, prints or saves the pages.
class TPagora : public TPGController {
public:
    explicit TPagora(ReportForm& form);

    ReportForm& form() const { return m_form; }
    // The page store the report draws into; the program's one by default.
    TPGPrinter& store() const { return *m_store; }
    void setStore(TPGPrinter& store) { m_store = &store; }

    int columns() const { return m_columns; }
    void setColumns(int columns) {
        if (columns >= 1)
            m_columns = columns;
    }
    // Margins are kept in inches; the Inches views count tenths of an
    // inch, the MM views whole millimetres.
    int ColumnMarginInches() const;
    void setColumnMarginInches(int tenths);
    int ColumnMarginMM() const;
    void setColumnMarginMM(int millimetres);
    int LeftMarginInches() const;
    void setLeftMarginInches(int tenths);
    int LeftMarginMM() const;
    void setLeftMarginMM(int millimetres);
    double columnMarginInInches() const { return m_columnMargin; }
    double leftMarginInInches() const { return m_leftMargin; }

    bool DisplayPrintDialog = false;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    TPGFrame PageFrame{QPen(Qt::black, 0)};
    TPaperSize paperSize() const { return m_paper; }
    void setPaperSize(TPaperSize paper) { m_paper = paper; }
    int paperWidth() const { return m_paper == TPaperSize::pgpCustom ? m_paperWidth : 0; }
    int paperLength() const { return m_paper == TPaperSize::pgpCustom ? m_paperLength : 0; }
    void setPaperWidth(int tenthMM);
    void setPaperLength(int tenthMM);
    QString ReportTitle;
    bool RestartData = true; // kept only: every run starts at the first record
    bool ShowProgress = true;
    bool SQLCompatible = false; // true: the record count is not asked for
    bool TitleBeforeHeader = false;

    std::function<void(bool& printReport)> BeforePrint;
    std::function<void()> AfterPrint, BeforeDetail, AfterDetail, OnStartPage, OnEndPage;

    // Makes the pages when the store is idle; false when the store was busy
    // or the run was cancelled (a cancelled run leaves the store idle).
    // Errors of the run pass on after the store was made idle again.
    bool makePages();
    // Makes the pages straight into a PDF file without keeping them (the
    // store stays idle). False when the store was busy, the file could not
    // be made (`error` says why) or the run was cancelled (no file is left).
    bool exportPdf(const QString& fileName, QString* error = nullptr);
    void Preview();
    void Print();

private:
    bool run(const std::function<bool(TPGPrinter&)>& begin);

    ReportForm& m_form;
    TPGPrinter* m_store;
    int m_columns = 1;
    double m_columnMargin = 0;
    double m_leftMargin = 0;
    TPaperSize m_paper = TPaperSize::pgpDefault;
    int m_paperWidth = 0, m_paperLength = 0;
};

} // namespace qv
