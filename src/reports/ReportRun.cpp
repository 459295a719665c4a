/*
 * Lays out a TPagora report onto the pages of a TPGPrinter's canvas. generate first gathers the
 * form's components into per-type band lists, ten group slots and a list of calculations. It then
 * prints the title and header bands, walks the report's records with recordLoop, which recurses
 * into detail links, and closes with group footers, summary, page footer and overlay bands. A
 * shared cursor (m_x, m_y, m_column, m_pageNumber) moves down each column, and before each
 * ordinary band fitBand decides whether to move to the next column or call pageBreak. Each band's
 * printHeight is stretched for a single print and set back to Height afterwards and in the
 * destructor.
 */
#include "reports/ReportRun.h"

#include "reports/ReportForm.h"
#include "reports/TPGPrinter.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <cmath>

namespace qv {

namespace {

// No field value takes this text, so every group starts with a header.
const QString groupSentinel = QStringLiteral("\x01<QV-Gruppenanfang>\x01");

int bandIndex(TBandType type) {
    return int(type);
}

void registerFontTwins() {
    // The static initializer runs once per process, and the substitutions apply to every later
    // QFont lookup, so reports that name these families still find a font.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                  QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    Q_UNUSED(done)
}

} // namespace

ReportRun::ReportRun(TPagora& report, TPGPrinter& store) : m_report(report), m_store(store) {
    registerFontTwins();
    // Pages are pictures at their own resolution; fonts are sized so that
    // their points come out right in page units of 1/96 inch.
    QPicture probe;
    // Example: if the picture reported 72 dpi, the scale would be 1.333 and a 10-point font would
    // be set at 13.33 points.
    m_fontScale = 96.0 / probe.logicalDpiY();
}

ReportRun::~ReportRun() {
    // Frees the cached metrics and sets every band back to its designed height, so the form keeps
    // no stretched heights after the run.
    qDeleteAll(m_metrics);
    for (auto& list : m_bands)
        for (TPGBand* band : list)
            band->printHeight = band->Height;
}

QPainter& ReportRun::painter() const {
    return *m_store.canvas();
}

QFont ReportRun::pageFont(const QFont& font) {
    QFont result = font;
    // Fonts sized in pixels report a point size of -1 and are left unscaled.
    if (font.pointSizeF() > 0)
        result.setPointSizeF(font.pointSizeF() * m_fontScale);
    return result;
}

const QFontMetrics& ReportRun::metrics(const QFont& pageFont) {
    // Metrics are cached by font key and measured against a QPicture so that they match the page's
    // resolution; the cache owns them until the destructor.
    const QString key = pageFont.key();
    auto found = m_metrics.find(key);
    if (found == m_metrics.end()) {
        QPicture device;
        found = m_metrics.insert(key, new QFontMetrics(pageFont, &device));
    }
    return **found;
}

void ReportRun::useFont(const QFont& pageFont) {
    // The painter's own font is checked as well; pageBreak clears m_hasCurrentFont after NewPage,
    // so the first use on a new page sets the font again.
    if (m_hasCurrentFont && m_currentFont == pageFont && painter().font() == pageFont)
        return;
    painter().setFont(pageFont);
    m_currentFont = pageFont;
    m_hasCurrentFont = true;
}

void ReportRun::fillArea(const QRect& area, const QColor& color) {
    QPainter& canvas = painter();
    // With no pen the fill has no outline; pen and brush are set only when they differ, which
    // spares redundant state changes in the picture.
    if (canvas.pen().style() != Qt::NoPen)
        canvas.setPen(Qt::NoPen);
    if (canvas.brush().style() != Qt::SolidPattern || canvas.brush().color() != color)
        canvas.setBrush(color);
    canvas.drawRect(area);
}

void ReportRun::useTextPen(const QColor& color) {
    QPainter& canvas = painter();
    if (canvas.pen().style() != Qt::SolidLine || canvas.pen().color() != color)
        canvas.setPen(color);
}

void ReportRun::setProgressPosition(int position) {
    if (m_progress)
        m_progress->setPosition(position);
}

// Generating the pages ------------------------------------------------------

void ReportRun::generate() {
    // A cancel left over from an earlier run must not end this one.
    m_store.setCancelled(false);
    m_store.setShowProgress(m_report.ShowProgress);
    m_progress =
        m_store.createProgress(0, QCoreApplication::translate("TPagora", "Bereite Bericht vor") +
                                      QLatin1Char(' ') + m_report.ReportTitle);
    bool printReport = true;
    // BeforePrint may clear the flag to veto the whole run; the store is then told the run was
    // cancelled.
    if (m_report.BeforePrint)
        m_report.BeforePrint(printReport);
    if (!printReport) {
        m_store.cancel();
        return;
    }
    collectForm();
    m_pageWidth = m_store.printableWidth();
    m_pageHeight = m_store.printableHeight();
    m_footerHeight = 0;
    // Page footers are all placed at the bottom, so their summed heights mark space that ordinary
    // bands may not enter.
    for (TPGBand* band : m_bands[bandIndex(TBandType::rbPageFooter)])
        m_footerHeight += band->Height;
    m_leftMargin = int(std::lround(m_report.leftMarginInInches() * 96));
    m_columnMargin = int(std::lround(m_report.columnMarginInInches() * 96));
    m_x = m_leftMargin;
    const int usableWidth = m_pageWidth - m_x;
    const int columns = m_report.columns();
    // Example: a width of 800 with a 0.5-inch left margin leaves 752; two columns with a 0.25-inch
    // gap give (752 - 24) / 2 = 364 units each.
    m_columnWidth = int(std::lround(
        (usableWidth - m_report.columnMarginInInches() * 96 * (columns - 1)) / double(columns)));
    m_pageNumber = 1;
    m_column = 1;
    m_y = 0;
    m_recordCount = 0;
    m_printedOnPage = false;
    if (DataSet* data = m_report.openDataSet()) {
        // The data set is placed on its first record so that initGroup reads the first group keys.
        data->first();
        for (TPGGroup* group : m_groups)
            if (group)
                initGroup(*group);
        // The record count is requested only when SQLCompatible is off; otherwise the progress
        // maximum stays 0.
        if (!m_report.SQLCompatible)
            m_recordCount = data->recordCount();
    }
    m_detailNumber = 1;
    if (m_progress)
        m_progress->setMaximum(m_recordCount);
    if (m_report.OnStartPage)
        m_report.OnStartPage();

    if (m_report.TitleBeforeHeader) {
        printList(TBandType::rbTitle);
        printList(TBandType::rbPageHeader);
    } else {
        printList(TBandType::rbPageHeader);
        printList(TBandType::rbTitle);
    }
    // Later columns start at this height, below the title and the page header.
    m_columnTop = m_y;
    printList(TBandType::rbColumnHeader);
    printChangedGroupHeaders();

    recordLoop(m_report);

    // Marking every group as changed makes the final break print every group footer, innermost
    // first.
    for (TPGGroup* group : m_groups)
        if (group)
            group->changed = true;
    handleGroupBreak(true);
    printList(TBandType::rbSummary);
    printList(TBandType::rbPageFooter);
    printList(TBandType::rbOverlay);
    drawPageFrame();
    if (m_report.OnEndPage)
        m_report.OnEndPage();
    if (m_report.AfterPrint)
        m_report.AfterPrint();
}

void ReportRun::collectForm() {
    const auto& components = m_report.form().components();
    // The first pass clears links, children and reset lists left from an earlier run, because the
    // form may change between runs.
    for (const auto& component : components) {
        if (auto* controller = dynamic_cast<TPGController*>(component.get()))
            controller->detailLinks.clear();
        if (auto* band = dynamic_cast<TPGBand*>(component.get())) {
            band->resetList.clear();
            band->children.clear();
            band->printHeight = band->Height;
        }
    }
    for (const auto& component : components) {
        TPGComponent* item = component.get();
        if (auto* group = dynamic_cast<TPGGroup*>(item)) {
            // A group with a level outside 0 to 9 gets no slot and is never used; a later group
            // with the same level replaces an earlier one.
            if (group->Level >= 0 && group->Level < 10)
                m_groups[group->Level] = group;
        } else if (auto* control = dynamic_cast<TPGPrintable*>(item)) {
            if (control->Parent)
                control->Parent->children.append(control);
            // Controls are attached and prepared in the order they were added, so a band's
            // children print in that order.
            control->prepare(*this);
            if (auto* calc = dynamic_cast<TPGDBCalc*>(control)) {
                calc->reset();
                m_calculations.append(calc);
                if (calc->ResetBand)
                    calc->ResetBand->resetList.append(calc);
            }
        } else if (auto* band = dynamic_cast<TPGBand*>(item)) {
            m_bands[bandIndex(band->BandType)].append(band);
        } else if (auto* link = dynamic_cast<TPGDetailLink*>(item)) {
            if (link->master())
                link->master()->detailLinks.append(link);
        }
    }
}

// Groups ----------------------------------------------------------------

void ReportRun::readGroupKey(TPGGroup& group) {
    group.previous = group.current;
    const DataSet* data = group.Source ? group.Source->dataSet() : nullptr;
    // When the data set is inactive or the field is missing, current keeps its old value, and only
    // OnNeedData can change it.
    if (data && data->isActive()) {
        const int field = data->fieldIndex(group.DataField);
        if (field >= 0)
            group.current = data->displayText(field);
    }
    if (group.OnNeedData)
        group.OnNeedData(group, group.current);
    group.changed = group.current != group.previous;
}

void ReportRun::initGroup(TPGGroup& group) {
    // Starting both keys at the sentinel makes the first real key differ from previous, so changed
    // is true and every header prints before the first record.
    group.previous = group.current = groupSentinel;
    group.changed = true;
    readGroupKey(group);
}

bool ReportRun::handleGroupBreak(bool forced) {
    bool broke = forced;
    if (!forced) {
        // Every key is read, from the innermost slot outwards, even after a change is found, so
        // that every group holds the current record's key.
        for (int slot = 9; slot >= 0; --slot) {
            if (TPGGroup* group = m_groups[slot]) {
                readGroupKey(*group);
                broke = broke || group->changed;
            }
        }
    }
    if (!broke)
        return false;
    DataSet* data = m_report.openDataSet();
    bool steppedBack = false, wasAtEnd = false;
    // Only an unforced break with an earlier record steps back; a forced break prints its footers
    // at the current position.
    if (!forced && data && !data->bof() && data->recNo() > 0) {
        // The footers show the values of the finished group's last record.
        wasAtEnd = data->eof();
        data->prior();
        steppedBack = true;
    }
    bool cascade = false;
    // A change cascades inward: if slot 0 changes, every filled slot after it is marked changed as
    // well, so an outer break also closes every inner group.
    for (TPGGroup* group : m_groups) {
        if (!group)
            continue;
        cascade = cascade || group->changed;
        group->changed = cascade;
    }
    // Footers print innermost first.
    for (int slot = 9; slot >= 0; --slot)
        if (TPGGroup* group = m_groups[slot]; group && group->changed)
            printBand(group->footerBand());
    // One next undoes the step back; a second one is taken when the set was at its end before
    // stepping back.
    if (steppedBack) {
        data->next();
        if (wasAtEnd)
            data->next();
    }
    return true;
}

void ReportRun::printChangedGroupHeaders() {
    // Headers print outermost first, and clearing changed keeps each header from printing again
    // until the next break.
    for (TPGGroup* group : m_groups) {
        if (group && group->changed) {
            printBand(group->headerBand());
            group->changed = false;
        }
    }
}

// Record loops --------------------------------------------------------------

bool ReportRun::acceptSuppliedRecord(TPGController& controller) {
    // Records supplied by the event: a filtered one makes room for the next.
    while (true) {
        bool printRecord = true;
        if (controller.OnFilter)
            controller.OnFilter(printRecord);
        if (printRecord)
            return true;
        bool more = false;
        // This is reached only where OnNeedData is set; more set to false ends the search with no
        // record.
        controller.OnNeedData(more);
        if (!more)
            return false;
    }
}

bool ReportRun::findFirstRecord(TPGController& controller, DataSet* data) {
    if (data) {
        data->first();
        if (data->eof())
            return false;
        if (!controller.OnFilter)
            return true;
        bool printRecord = true;
        controller.OnFilter(printRecord);
        // Records the filter rejects are skipped until one is accepted or the end is reached.
        while (!printRecord) {
            data->next();
            if (data->eof())
                return false;
            printRecord = true;
            controller.OnFilter(printRecord);
        }
        return true;
    }
    if (!controller.OnNeedData)
        return true; // exactly one pass
    bool more = true;
    controller.OnNeedData(more);
    return more && acceptSuppliedRecord(controller);
}

bool ReportRun::findNextRecord(TPGController& controller, DataSet* data) {
    if (data) {
        if (data->eof())
            return false;
        data->next();
        while (!data->eof()) {
            bool printRecord = true;
            if (controller.OnFilter)
                controller.OnFilter(printRecord);
            if (printRecord)
                return true;
            data->next();
        }
        return false;
    }
    // Without a data set or OnNeedData, the single pass that findFirstRecord allowed ends here.
    if (!controller.OnNeedData)
        return false;
    bool more = false;
    controller.OnNeedData(more);
    return more && acceptSuppliedRecord(controller);
}

void ReportRun::updateCalculations(DataSet* data) {
    // Only calculations that read this loop's data set are updated, so a nested detail loop
    // updates its own totals and leaves the master's alone.
    for (TPGDBCalc* calc : m_calculations)
        if (calc->Source && calc->Source->dataSet() == data)
            calc->update();
}

void ReportRun::recordLoop(TPGController& controller) {
    // The report itself prints the detail band list and handles groups; a detail link prints only
    // its own DetailBand.
    const bool isReport = &controller == &m_report;
    printBand(controller.HeaderBand);
    DataSet* data = controller.openDataSet();
    bool hasRecord = findFirstRecord(controller, data);
    while (hasRecord) {
        for (TPGDetailLink* link : controller.detailLinks)
            if (link->PrintBefore)
                recordLoop(*link);
        if (isReport) {
            if (handleGroupBreak(false))
                printChangedGroupHeaders();
            if (m_report.BeforeDetail)
                m_report.BeforeDetail();
            updateCalculations(data);
            printList(TBandType::rbDetail);
            if (m_report.AfterDetail)
                m_report.AfterDetail();
            ++m_detailNumber;
            setProgressPosition(m_detailNumber);
        } else {
            updateCalculations(data);
            printBand(controller.DetailBand);
        }
        for (TPGDetailLink* link : controller.detailLinks)
            if (!link->PrintBefore)
                recordLoop(*link);
        // A cancel stops the loop after the current record, but the footer band below still
        // prints.
        if (m_store.cancelled())
            break;
        hasRecord = findNextRecord(controller, data);
    }
    printBand(controller.FooterBand);
}

// Placing bands -------------------------------------------------------------

void ReportRun::printList(TBandType type) {
    for (TPGBand* band : m_bands[bandIndex(type)])
        printBand(band);
}

void ReportRun::printBand(TPGBand* band) {
    if (!band || !band->Enabled)
        return;
    // Handles pending events on every band, so the application keeps processing events during a
    // long run.
    QCoreApplication::processEvents();
    switch (band->BandType) {
    case TBandType::rbPageHeader:
        // Page headers are placed at the cursor without fitting, because pageBreak prints them at
        // the top of a new page.
        break;
    case TBandType::rbPageFooter:
        // Footers always sit at the bottom, at the page height minus the summed footer heights.
        m_y = m_pageHeight - m_footerHeight;
        m_x = m_leftMargin;
        break;
    case TBandType::rbOverlay:
        // Overlays draw at the page origin without moving the cursor.
        drawBand(*band, 0, 0);
        band->printHeight = band->Height;
        return;
    default:
        fitBand(*band);
        if (band->BandType == TBandType::rbDetail || band->BandType == TBandType::rbGroupFooter ||
            band->BandType == TBandType::rbSubDetail)
            m_printedOnPage = true;
    }
    // The cursor advances only when BeforePrint let the band print.
    if (drawBand(*band, m_x, m_y))
        m_y += band->printHeight;
    band->printHeight = band->Height;
}

int ReportRun::controlsExtra(TPGBand& band) {
    int extra = 0;
    for (TPGPrintable* control : band.children)
        if (control->Visible)
            extra = std::max(extra, control->extraHeight(*this));
    return extra;
}

int ReportRun::linkedExtra(TPGBand& band, int depth) {
    // A chain of links is followed; a circle of links ends after ten steps.
    int extra = controlsExtra(band) + band.Height;
    if (band.linkBand() && depth < 10)
        extra += linkedExtra(*band.linkBand(), depth + 1);
    return extra;
}

void ReportRun::fitBand(TPGBand& band) {
    const int own = controlsExtra(band);
    int extra = own;
    if (band.linkBand())
        extra += linkedExtra(*band.linkBand(), 1);
    // Example: a page height of 1000 with 60 units of footers and the cursor at 900; a 50-unit
    // band without growth reaches 950, which is at least 940, so the band moves on.
    if (extra + m_y + band.Height >= m_pageHeight - m_footerHeight ||
        (band.ForceNewPage && m_printedOnPage)) {
        // A new column starts at m_columnTop beside the current one; a page break follows only
        // after the last column.
        if (m_column >= m_report.columns()) {
            m_column = 1;
            m_x = m_leftMargin;
            pageBreak();
        } else {
            m_x += m_columnWidth + m_columnMargin;
            m_y = m_columnTop;
            ++m_column;
        }
        printList(TBandType::rbColumnHeader);
    }
    // The band stretches only by its own controls' growth; linked bands' heights count toward the
    // fit decision alone.
    if (extra > 0)
        band.printHeight = band.Height + own;
}

void ReportRun::pageBreak() {
    // The closing order is fixed: footers and OnEndPage, then the overlay from the top and the
    // page frame, all before the store starts a new page.
    printList(TBandType::rbPageFooter);
    if (m_report.OnEndPage)
        m_report.OnEndPage();
    m_y = 0;
    printList(TBandType::rbOverlay);
    drawPageFrame();
    m_store.NewPage();
    m_hasCurrentFont = false;
    ++m_pageNumber;
    m_y = 0;
    m_printedOnPage = false;
    if (m_report.OnStartPage)
        m_report.OnStartPage();
    printList(TBandType::rbPageHeader);
    // Columns on the new page start below its page header.
    m_columnTop = m_y;
}

bool ReportRun::drawBand(TPGBand& band, int x, int y) {
    bool print = true;
    if (band.BeforePrint)
        band.BeforePrint(band, print);
    if (print) {
        QPainter& canvas = painter();
        m_bandArea = QRect(x, y, m_columnWidth, band.printHeight);
        // The fill is skipped for overlays and for invalid or fully transparent colors.
        if (band.BandType != TBandType::rbOverlay && band.Color.isValid() && band.Color.alpha() > 0)
            fillArea(m_bandArea, band.Color);
        for (TPGPrintable* control : band.children)
            if (control->Visible)
                control->print(*this, x, y);
        const TPGFrame& frame = band.Frame;
        // Frame lines are drawn after the controls, on the band's last row and last column of
        // pixels, at x + width - 1 and y + height - 1.
        if (frame.Pen.width() > 0 &&
            (frame.DrawTop || frame.DrawBottom || frame.DrawLeft || frame.DrawRight)) {
            canvas.setPen(frame.Pen);
            canvas.setBrush(Qt::NoBrush);
            const int right = x + m_columnWidth - 1;
            const int bottom = y + band.printHeight - 1;
            if (frame.DrawTop)
                canvas.drawLine(x, y, right, y);
            if (frame.DrawBottom)
                canvas.drawLine(x, bottom, right, bottom);
            if (frame.DrawLeft)
                canvas.drawLine(x, y, x, bottom);
            if (frame.DrawRight)
                canvas.drawLine(right, y, right, bottom);
        }
    }
    // AfterPrint and the resets run even when the band was vetoed, so the totals in resetList
    // restart at this band in either case.
    if (band.AfterPrint)
        band.AfterPrint(band, print);
    for (TPGDBCalc* calc : band.resetList)
        calc->reset();
    return print;
}

void ReportRun::drawPageFrame() {
    const TPGFrame& frame = m_report.PageFrame;
    // A pen of zero width draws no page frame.
    if (frame.Pen.width() <= 0)
        return;
    QPainter& canvas = painter();
    canvas.setPen(frame.Pen);
    const int w = m_pageWidth, h = m_pageHeight;
    if (frame.DrawTop)
        canvas.drawLine(0, 0, w - 1, 0);
    if (frame.DrawBottom)
        canvas.drawLine(0, h - 1, w - 1, h - 1);
    if (frame.DrawLeft)
        canvas.drawLine(0, 0, 0, h - 1);
    if (frame.DrawRight)
        canvas.drawLine(w - 1, 0, w - 1, h - 1);
}

} // namespace qv
