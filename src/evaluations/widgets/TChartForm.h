#pragma once

#include "evaluations/ChartData.h"

#include <QDialog>

class QChart;
class QPainter;
class QRectF;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

// The window "Diagramme": consumption per refuelling, costs and kilometres
// per month, and the fleet's vehicles side by side, for the current vehicle
// or the whole fleet over a chosen period. Values show on hover; a chart is
// saved as PNG, SVG or PDF, or printed: "Drucken" asks whoever listens
// (printRequested) to put the chart on a page through renderChart.
class TChartForm : public QDialog {
    Q_OBJECT
public:
    enum Kind { Consumption, Costs, Kilometres, Fleet };

    TChartForm(const QString& folder, const QString& plate, QWidget* parent = nullptr);

    // Draws the chosen chart anew from the tables.
    void showChart(Kind kind);
    QChart* chart() const;
    charts::Scope scope() const;
    // Writes the chart shown; the format by the suffix (.png, .svg, .pdf).
    // False with a German message shown when the file cannot be written.
    bool saveChart(const QString& path);
    // Draws the chart shown into `target`, its proportions kept, centred.
    void renderChart(QPainter& painter, const QRectF& target) const;
    QString chartTitle() const; // the chart chosen, in words

signals:
    void printRequested();

public:
    QComboBox* CBDiagramm = nullptr;
    QRadioButton* RBFahrzeug = nullptr;
    QRadioButton* RBFuhrpark = nullptr;
    QCheckBox* CBZeitraum = nullptr;
    QDateEdit* DEVon = nullptr;
    QDateEdit* DEBis = nullptr;
    QPushButton* BtnSpeichern = nullptr;
    QPushButton* BtnDrucken = nullptr;
    QPushButton* BtnSchliessen = nullptr;
    QLabel* LHinweis = nullptr;
    QChartView* ChartView = nullptr;

private:
    void redraw();
    void SpeichernClick();

    QString m_folder;
    QString m_plate;
};

} // namespace qv
