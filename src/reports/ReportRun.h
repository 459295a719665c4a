#pragma once

#include "reports/PrinterPort.h"
#include "reports/ReportTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <array>
#include <memory>

class QPainter;

namespace qv {

class DataSet;
class TPagora;
class TPGBand;
class TPGController;
class TPGDBCalc;
class TPGGroup;
class TPGPrinter;

// One run of a report: walks its data, places the bands on pages and draws
// them into the page store. Exists only while the pages are made.
class ReportRun {
public:
    ReportRun(TPagora& report, TPGPrinter& store);
    ~ReportRun();

    // Generates the pages into the store, which must be making pages.
    void generate();

    // What controls ask while they draw themselves.
    TPagora& report() const { return m_report; }
    QPainter& painter() const;
    int pageNumber() const { return m_pageNumber; }
    int detailNumber() const { return m_detailNumber; }
    int recordCount() const { return m_recordCount; }
    int pageWidth() const { return m_pageWidth; }
    int columnWidth() const { return m_columnWidth; }
    // A font for drawing on the page: sizes in points turn into page units.
    QFont pageFont(const QFont& font);
    const QFontMetrics& metrics(const QFont& pageFont);
    void useFont(const QFont& pageFont);
    // Fills an area without an outline. The pen and brush stay set, so
    // that a page of many fills records each state change once.
    void fillArea(const QRect& area, const QColor& color);
    // A plain pen in the colour of the text about to be drawn.
    void useTextPen(const QColor& color);
    // The band being drawn and its place on the page.
    QRect bandArea() const { return m_bandArea; }

private:
    void collectForm();
    void initGroup(TPGGroup& group);
    void readGroupKey(TPGGroup& group);
    bool handleGroupBreak(bool forced);
    void printChangedGroupHeaders();
    void recordLoop(TPGController& controller);
    bool findFirstRecord(TPGController& controller, DataSet* data);
    bool findNextRecord(TPGController& controller, DataSet* data);
    bool acceptSuppliedRecord(TPGController& controller);
    void updateCalculations(DataSet* data);
    void printList(TBandType type);
    void printBand(TPGBand* band);
    int controlsExtra(TPGBand& band);
    int linkedExtra(TPGBand& band, int depth);
    void fitBand(TPGBand& band);
    void pageBreak();
    bool drawBand(TPGBand& band, int x, int y);
    void drawPageFrame();
    void setProgressPosition(int position);

    TPagora& m_report;
    TPGPrinter& m_store;
    std::unique_ptr<ProgressPort> m_progress;
    std::array<QList<TPGBand*>, bandTypeCount> m_bands;
    QList<TPGDBCalc*> m_calculations;
    std::array<TPGGroup*, 10> m_groups{};
    int m_x = 0, m_y = 0;
    int m_column = 1, m_columnWidth = 0, m_columnTop = 0;
    int m_leftMargin = 0, m_columnMargin = 0;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_pageNumber = 1, m_detailNumber = 1, m_recordCount = 0;
    int m_footerHeight = 0;
    bool m_printedOnPage = false;
    double m_fontScale = 1;
    QHash<QString, QFontMetrics*> m_metrics;
    QRect m_bandArea;
    QFont m_currentFont;
    bool m_hasCurrentFont = false;
};

} // namespace qv
