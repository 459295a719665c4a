/*
 * Report controls are laid out and drawn here. Text controls take their font and metrics from the
 * run in prepare, then print turns each control's text into drawing at the band's position.
 * Data-field texts read the current record of their data source. Memo fields break into several
 * lines and tell the band through extraHeight how much more room they need. Calculations gather
 * values once per record through update and format the result when printed. Shapes and memos paint
 * straight onto the run's painter. A text control's print and textWidth use the metrics pointer
 * set in prepare, so prepare must run first.
 */
#include "reports/TPGControls.h"

#include "reports/PrintMask.h"
#include "reports/ReportRun.h"
#include "reports/TPGBand.h"
#include "reports/TPagora.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QDateTime>
#include <QPainter>

namespace qv {

namespace {

// Yields null when there is no source, the source has no data set, or the data set is not active.
const DataSet* activeDataSet(const DataSource* source) {
    const DataSet* data = source ? source->dataSet() : nullptr;
    return data && data->isActive() ? data : nullptr;
}

// These three field types are the ones whose values are summed as 64-bit integers rather than as
// doubles.
bool isIntegerType(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Short || type == FieldType::AutoInc;
}

} // namespace

// CRLF and lone CR both become LF, and each paragraph is wrapped on its own. Words join a line
// while the joined text still fits. For example, when "a b" fits the width but "a b c" does not,
// the result is "a b" and "c". An empty text gives one empty line.
QStringList breakIntoLines(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word of a line is always taken, even when it alone is wider than the
            // width, so a long word is never cut and may overrun.
            if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
            } else {
                lines.append(line);
                line = word;
            }
        }
        // Every paragraph ends with one line, even an empty one, so blank lines in the text remain
        // as empty lines.
        lines.append(line);
    }
    return lines;
}

// Most controls have a fixed size and never make their band grow.
int TPGPrintable::extraHeight(ReportRun&) const {
    return 0;
}

// Text controls -------------------------------------------------------------

TPGFont TPGCustomControl::effectiveFont() const {
    // The parent band's font is used only when ParentFont is set and the control has a parent
    // band. Otherwise the control's own font is used.
    return ParentFont && Parent ? Parent->Font : Font;
}

// The pointer kept here refers to metrics handed out by the run. Cached widths are cleared because
// they were measured in the font of an earlier run.
void TPGCustomControl::prepare(ReportRun& run) {
    const TPGFont font = effectiveFont();
    m_pageFont = run.pageFont(font);
    m_textColor = font.Color;
    m_metrics = &run.metrics(m_pageFont);
    m_widths.clear();
}

// A width is measured once per distinct text. When 4096 texts are cached, the whole cache is
// emptied rather than trimmed, so it restarts from nothing.
int TPGCustomControl::textWidth(const QString& text) const {
    if (const auto found = m_widths.constFind(text); found != m_widths.cend())
        return *found;
    if (m_widths.size() >= 4096)
        m_widths.clear();
    const int width = m_metrics->horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

// OnPrint sees the final text and may replace it. Top is added here, so drawText gets the text's
// top on the page.
void TPGCustomControl::print(ReportRun& run, int x, int y) {
    QString value = text(run);
    if (OnPrint)
        OnPrint(*this, value);
    drawText(run, value, x, y + Top);
}

// An empty text draws nothing at all, not even its background.
void TPGCustomControl::drawText(ReportRun& run, const QString& text, int x, int top) const {
    if (text.isEmpty())
        return;
    const int advance = textWidth(text);
    // AutoSize makes the box exactly as wide as the text. Otherwise the design Width holds and
    // longer text is clipped.
    const int width = AutoSize ? advance : Width;
    int left = x + Left;
    // AlignToBand ignores Left and places the box against the page. For example, with page width
    // 748 and box width 100, right alignment gives 643 and centring gives 324.
    if (AlignToBand) {
        switch (Alignment) {
        case TPGAlignment::taLeftJustify:
            left = 0;
            break;
        case TPGAlignment::taRightJustify:
            left = run.pageWidth() - 5 - width;
            break;
        case TPGAlignment::taCenter:
            left = (run.pageWidth() - width) / 2;
            break;
        }
    }
    const QRect place(left, top, width, Height);
    QPainter& painter = run.painter();
    // Inside its band and in the band's colour, the background is there already.
    const bool onOwnBackground = Parent && Color == Parent->Color && run.bandArea().contains(place);
    // The background is filled only for an opaque, valid, visible colour that would not merely
    // repaint the band's own background.
    if (!Transparent && Color.isValid() && Color.alpha() > 0 && !onOwnBackground)
        run.fillArea(place, Color);
    // Text is aligned inside its box. For example, with width 65 and text advance 40, right
    // alignment shifts it by 25 and centring by 12. With AutoSize both shifts are zero.
    int textLeft = left;
    if (Alignment == TPGAlignment::taRightJustify)
        textLeft = left + width - advance;
    else if (Alignment == TPGAlignment::taCenter)
        textLeft = left + (width - advance) / 2;
    run.useFont(m_pageFont);
    run.useTextPen(m_textColor);
    // QPainter draws text from its baseline, so the top is lowered by the font's ascent.
    const QPoint baseline(textLeft, top + m_metrics->ascent());
    // Text that fits is drawn directly. Only overlong text pays for a painter save, a clip and a
    // restore.
    if (advance <= width) {
        painter.drawText(baseline, text);
        return;
    }
    // The save and restore keep the clip from limiting whatever is drawn after this control.
    painter.save();
    painter.setClipRect(place);
    painter.drawText(baseline, text);
    painter.restore();
}

QString TPGSysData::text(const ReportRun& run) const {
    // The clock is read once, so the date and time in one value always agree.
    const QDateTime now = QDateTime::currentDateTime();
    QString value;
    switch (Data) {
    case TPGSysDataType::pgsTime:
        value = now.time().toString(QStringLiteral("hh:mm"));
        break;
    case TPGSysDataType::pgsDate:
        value = now.date().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case TPGSysDataType::pgsDateTime:
        value = now.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
                now.time().toString(QStringLiteral("hh:mm:ss"));
        break;
    case TPGSysDataType::pgsPageNumber:
        value = QString::number(run.pageNumber());
        break;
    case TPGSysDataType::pgsReportTitle:
        value = run.report().ReportTitle;
        break;
    case TPGSysDataType::pgsDetailCount:
        value = QString::number(run.recordCount());
        break;
    case TPGSysDataType::pgsDetailNo:
        value = QString::number(run.detailNumber());
        break;
    }
    // Text is a fixed prefix. For example, a Text of "Page " with page 3 prints "Page 3".
    return Text + value;
}

// Data-field texts ------------------------------------------------------------

int TPGDBText::fieldIndexIn(const DataSet& data) const {
    // The kept index is trusted only for the same data set object, an index within its fields, and
    // a field there whose name still matches case-insensitively. Any other case looks the name up
    // again.
    const bool stillThere = &data == m_indexedData && m_index >= 0 &&
                            m_index < data.fields().size() &&
                            data.field(m_index).name.compare(DataField, Qt::CaseInsensitive) == 0;
    if (!stillThere) {
        m_indexedData = &data;
        m_index = data.fieldIndex(DataField);
    }
    return m_index;
}

QString TPGDBText::text(const ReportRun&) const {
    const DataSet* data = activeDataSet(Source);
    // With no open data set, or no current record (recNo below 0), the text is empty.
    if (!data || data->recNo() < 0)
        return {};
    return data->displayText(fieldIndexIn(*data));
}

bool TPGDBText::isMemoField() const {
    const DataSet* data = activeDataSet(Source);
    if (!data)
        return false;
    const int field = fieldIndexIn(*data);
    // An unknown field (-1) is never treated as a memo.
    return field >= 0 && data->field(field).type == FieldType::Memo;
}

// A non-memo field prints as one line through the base class.
void TPGDBText::print(ReportRun& run, int x, int y) {
    if (!isMemoField()) {
        TPGCustomControl::print(run, x, y);
        return;
    }
    // A memo field prints line by line, each line as a text of its own.
    const int blank = m_metrics->horizontalAdvance(QLatin1Char(' '));
    // One blank's width is taken off the wrap width, leaving a little room at the right edge of
    // each line.
    const QStringList lines = breakIntoLines(text(run), *m_metrics, Width - blank);
    for (int i = 0; i < lines.size(); ++i) {
        QString value = lines[i];
        if (OnPrint)
            OnPrint(*this, value);
        // Each line sits one control Height below the previous one, and each goes through OnPrint
        // separately.
        drawText(run, value, x, y + Top + i * Height);
    }
}

// The band grows by one control Height for each line beyond the first. For example, 3 lines with
// Height 17 add 34. Before prepare there are no metrics, so nothing is added.
int TPGDBText::extraHeight(ReportRun& run) const {
    if (!isMemoField() || !m_metrics)
        return 0;
    const int lines = int(breakIntoLines(text(run), *m_metrics, Width).size());
    return std::max(0, lines - 1) * Height;
}

// Calculations ----------------------------------------------------------------

void TPGDBCalc::reset() {
    // The minimums and maximums start at extreme values so that the first value replaces them. The
    // members start at 0, so reset must run before the first update, or a minimum of positive
    // values would stay 0.
    m_count = 0;
    m_intSum = 0;
    m_floatSum = 0;
    m_floatMin = 999999999;
    m_floatMax = -99999999;
    m_intMin = 99999999;
    m_intMax = -99999999;
}

bool TPGDBCalc::isIntegerField() const {
    const DataSet* data = activeDataSet(Source);
    if (!data)
        return false;
    const int field = fieldIndexIn(*data);
    return field >= 0 && isIntegerType(data->field(field).type);
}

// Records without a current row are not counted at all.
void TPGDBCalc::update() {
    const DataSet* data = activeDataSet(Source);
    if (!data || data->recNo() < 0)
        return;
    const int field = fieldIndexIn(*data);
    if (field >= 0) {
        const FieldType type = data->field(field).type;
        const QVariant value = data->storedValue(field);
        // Null values are left out of sums, minimums and maximums. They are still counted below.
        if (isIntegerType(type) && !value.isNull()) {
            const qint64 number = value.toLongLong();
            m_intSum += number;
            m_intMin = std::min(m_intMin, number);
            m_intMax = std::max(m_intMax, number);
        } else if ((type == FieldType::Number || type == FieldType::Money) && !value.isNull()) {
            const double number = value.toDouble();
            m_floatSum += number;
            m_floatMin = std::min(m_floatMin, number);
            m_floatMax = std::max(m_floatMax, number);
        }
    }
    // The count grows for every record with a current row, even when the field is missing, null or
    // not numeric. COUNT therefore counts records, and AVERAGE divides by them. For example,
    // values 10, null and 20 give sum 30, count 3 and average 10.
    ++m_count;
}

QString TPGDBCalc::text(const ReportRun&) const {
    // COUNT always takes the integer path, whatever the field's type.
    if (isIntegerField() || Operation == TPGCalcOperation::pgcCOUNT) {
        qint64 result = 0;
        switch (Operation) {
        case TPGCalcOperation::pgcSUM:
            result = m_intSum;
            break;
        case TPGCalcOperation::pgcCOUNT:
            result = m_count;
            break;
        case TPGCalcOperation::pgcMAX:
            result = m_intMax;
            break;
        case TPGCalcOperation::pgcMIN:
            result = m_intMin;
            break;
        case TPGCalcOperation::pgcAVERAGE:
            // Integer averages truncate, so a sum of 7 over 2 records gives 3. No records gives 0
            // rather than dividing by zero.
            result = m_count ? m_intSum / m_count : 0;
            break;
        }
        // Integer results are formatted through the same double-based mask as floating ones.
        return formatByPrintMask(double(result), PrintMask);
    }
    // Number and Money fields, and fields of any other type, end up here. For a text field the
    // sums stay at their reset values.
    double result = 0;
    switch (Operation) {
    case TPGCalcOperation::pgcSUM:
        result = m_floatSum;
        break;
    case TPGCalcOperation::pgcCOUNT:
        result = m_count;
        break;
    case TPGCalcOperation::pgcMAX:
        result = m_floatMax;
        break;
    case TPGCalcOperation::pgcMIN:
        result = m_floatMin;
        break;
    case TPGCalcOperation::pgcAVERAGE:
        result = m_count ? m_floatSum / m_count : 0;
        break;
    }
    return formatByPrintMask(result, PrintMask);
}

// Shapes and memos ------------------------------------------------------------

void TPGShape::setShape(TPGShapeType shape) {
    // Choosing a line shape shrinks its thin side to the pen width plus 3. For example, a 1-pixel
    // pen gives 4.
    m_shape = shape;
    if (shape == TPGShapeType::pgsVertLine)
        Width = Pen.width() + 3;
    else if (shape == TPGShapeType::pgsHorLine)
        Height = Pen.width() + 3;
}

void TPGShape::print(ReportRun& run, int x, int y) {
    QPainter& painter = run.painter();
    painter.save();
    painter.setPen(Pen);
    painter.setBrush(Brush);
    // The right and bottom edges are found from the position plus the size. The shapes below draw
    // between these four edges.
    const int l = x + Left, t = y + Top, r = l + Width, b = t + Height;
    switch (m_shape) {
    case TPGShapeType::pgsRectangle:
        painter.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
        break;
    case TPGShapeType::pgsCircle:
        painter.drawEllipse(QRect(QPoint(l, t), QPoint(r, b)));
        break;
    case TPGShapeType::pgsVertLine:
        painter.drawLine(l, t, l, b);
        break;
    case TPGShapeType::pgsHorLine:
        painter.drawLine(l, t, r, t);
        break;
    case TPGShapeType::pgsTopAndBottom:
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, b, r, b);
        break;
    case TPGShapeType::pgsRightAndLeft:
        painter.drawLine(l, t, l, b);
        painter.drawLine(r, t, r, b);
        break;
    }
    // Restoring keeps this shape's pen and brush from reaching the controls drawn after it.
    painter.restore();
}

// The memo resolves its font on every print instead of in prepare. A line height of at least 1
// keeps the line stepping moving.
void TPGMemo::print(ReportRun& run, int x, int y) {
    const TPGFont& ownFont = ParentFont && Parent ? Parent->Font : Font;
    const QFont font = run.pageFont(ownFont);
    const QFontMetrics& metrics = run.metrics(font);
    const int lineHeight = std::max(1, metrics.height());
    QStringList lines;
    for (const QString& line : Lines)
        lines += WordWrap ? breakIntoLines(line, metrics, Width) : QStringList{line};
    QPainter& painter = run.painter();
    run.useFont(font);
    run.useTextPen(ownFont.Color);
    const int left = x + Left;
    const int bottom = y + Top + Height;
    for (int i = 0; i < lines.size(); ++i) {
        const int top = y + Top + i * lineHeight;
        // A line is drawn only if it fits whole inside the memo's height. For example, with Top 0,
        // Height 40 and line height 15, lines start at 0 and 15, and the third, at 30, would pass
        // 25 and stops the loop.
        if (top > bottom - lineHeight)
            break;
        const int width = metrics.horizontalAdvance(lines[i]);
        int textLeft = left;
        if (Alignment == TPGAlignment::taRightJustify)
            textLeft = left + Width - width;
        else if (Alignment == TPGAlignment::taCenter)
            textLeft = left + (Width - width) / 2;
        painter.drawText(QPoint(textLeft, top + metrics.ascent()), lines[i]);
    }
}

} // namespace qv
