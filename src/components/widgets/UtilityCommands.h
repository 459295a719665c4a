#pragma once

#include <QString>

class QWidget;

namespace qv {

class TQVCalculator;
class TQVInformation;
class TQVTipOfTheDay;

// The main window's utility components on the installation files of the
// program folder: the currency calculator, the tip of the day and the
// information window, made as children of `parent`.
class UtilityCommands {
public:
    UtilityCommands(const QString& programFolder, QWidget* parent);

    // The tip of the day at start, unless the user switched it off.
    void showTipOfTheDay();
    void showCalculator();  // "Währungstaschenrechner"
    void showInformation(); // "Hilfe" > "Sonstiges"

    TQVCalculator& calculator() const { return *m_calculator; }
    TQVTipOfTheDay& tipOfTheDay() const { return *m_tipOfTheDay; }
    TQVInformation& information() const { return *m_information; }

private:
    TQVCalculator* m_calculator;
    TQVTipOfTheDay* m_tipOfTheDay;
    TQVInformation* m_information;
};

} // namespace qv
