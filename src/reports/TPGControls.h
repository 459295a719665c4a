#pragma once

#include "reports/ReportTypes.h"
#include "reports/TPGComponent.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <functional>

namespace qv {

class DataSet;
class DataSource;
class ReportRun;
class TPGBand;

// A control on a band: its place is relative to the band.
class TPGPrintable : public TPGComponent {
public:
    TPGBand* Parent = nullptr;
    int Left = 0, Top = 0, Width = 65, Height = 17;
    bool Visible = true;

    // Draws the control for the band placed at (x, y).
    virtual void print(ReportRun& run, int x, int y) = 0;
    // What the band must grow by to hold the control for this record.
    virtual int extraHeight(ReportRun& run) const;
    // Called when a run collects the form.
    virtual void prepare(ReportRun& run) { Q_UNUSED(run) }
};

// The single-line text controls.
class TPGCustomControl : public TPGPrintable {
public:
    TPGAlignment Alignment = TPGAlignment::taLeftJustify;
    bool AlignToBand = false;
    bool AutoSize = false;
    QColor Color = Qt::white;
    TPGFont Font;
    bool ParentFont = true;
    bool Transparent = false;
    // May change the text just before it is drawn.
    std::function<void(TPGCustomControl& sender, QString& value)> OnPrint;

    virtual QString text(const ReportRun& run) const = 0;
    void print(ReportRun& run, int x, int y) override;
    void prepare(ReportRun& run) override;
    TPGFont effectiveFont() const;

protected:
    // Draws `text` in the control's place for a band at x; `top` is the
    // text's top on the page.
    void drawText(ReportRun& run, const QString& text, int x, int top) const;
    // The width of a text in the control's font; long lists repeat their
    // texts (drivers, prices), so widths are kept.
    int textWidth(const QString& text) const;
    QFont m_pageFont;
    QColor m_textColor = Qt::black;
    const QFontMetrics* m_metrics = nullptr;
    mutable QHash<QString, int> m_widths;
};

class TPGLabel : public TPGCustomControl {
public:
    TPGLabel() { AutoSize = true; }
    QString Caption;
    QString text(const ReportRun&) const override { return Caption; }
};

class TPGSysData : public TPGCustomControl {
public:
    TPGSysDataType Data = TPGSysDataType::pgsTime;
    QString Text; // printed before the value
    QString text(const ReportRun& run) const override;
};

class TPGDBText : public TPGCustomControl {
public:
    DataSource* Source = nullptr; // the control's DataSource
    QString DataField;
    QString text(const ReportRun& run) const override;
    void print(ReportRun& run, int x, int y) override;
    int extraHeight(ReportRun& run) const override;

protected:
    bool isMemoField() const;
    // The index of DataField in `data`, -1 when it has none. Looked up by
    // name once and kept while the data set shows that name there: a report
    // asks it for every control of every record.
    int fieldIndexIn(const DataSet& data) const;

private:
    mutable const DataSet* m_indexedData = nullptr;
    mutable int m_index = -1;
};

class TPGDBCalc : public TPGDBText {
public:
    TPGDBCalc() {
        Alignment = TPGAlignment::taRightJustify;
        AutoSize = false;
    }
    TPGCalcOperation Operation = TPGCalcOperation::pgcSUM;
    QString PrintMask;
    TPGBand* ResetBand = nullptr;

    void reset();
    void update(); // once per record of its data source
    QString text(const ReportRun& run) const override;
    void print(ReportRun& run, int x, int y) override { TPGCustomControl::print(run, x, y); }
    int extraHeight(ReportRun&) const override { return 0; }
    int count() const { return m_count; }

private:
    bool isIntegerField() const;
    int m_count = 0;
    qint64 m_intSum = 0, m_intMin = 0, m_intMax = 0;
    double m_floatSum = 0, m_floatMin = 0, m_floatMax = 0;
};

class TPGShape : public TPGPrintable {
public:
    TPGShape() { Width = Height = 65; }
    TPGShapeType shape() const { return m_shape; }
    void setShape(TPGShapeType shape);
    QPen Pen{Qt::black, 1};
    QBrush Brush{Qt::white};
    void print(ReportRun& run, int x, int y) override;

private:
    TPGShapeType m_shape = TPGShapeType::pgsRectangle;
};

// Multi-line fixed text; the program fills its lines before printing.
class TPGMemo : public TPGPrintable {
public:
    QStringList Lines;
    TPGAlignment Alignment = TPGAlignment::taLeftJustify;
    bool WordWrap = true;
    TPGFont Font;
    bool ParentFont = true;
    QColor Color = Qt::white;
    void print(ReportRun& run, int x, int y) override;
};

// The text broken into lines no wider than `width` (at blanks where it can).
QStringList breakIntoLines(const QString& text, const QFontMetrics& metrics, int width);

} // namespace qv
