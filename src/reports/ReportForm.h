#pragma once

#include "reports/TPGBand.h"
#include "reports/TPGController.h"
#include "reports/TPGControls.h"
#include "reports/TPGGroup.h"
#include "reports/TPagora.h"

#include <memory>
#include <optional>
#include <vector>

namespace qv {

// A report form: the description of a report as data. It owns its report,
// bands, controls, groups and detail links in the order they were added;
// the report collects them at every run, so they may change between runs.
class ReportForm {
public:
    ReportForm();
    ~ReportForm();
    ReportForm(const ReportForm&) = delete;
    ReportForm& operator=(const ReportForm&) = delete;

    TPagora& report() { return *m_report; }
    const std::vector<std::unique_ptr<TPGComponent>>& components() const { return m_components; }

    TPGBand* addBand(TBandType type, int height);
    TPGGroup* addGroup(DataSource* source, const QString& field, TPGBand* header, TPGBand* footer);
    TPGDetailLink* addDetailLink(TPGController* master, DataSource* source, TPGBand* detail);
    template <typename Control>
    Control* add(TPGBand* band, int left, int top, int width, int height) {
        auto control = std::make_unique<Control>();
        control->Parent = band;
        control->Left = left;
        control->Top = top;
        control->Width = width;
        control->Height = height;
        Control* raw = control.get();
        m_components.push_back(std::move(control));
        return raw;
    }

    // One line of a table of controls: what a report's layout is built from.
    enum class Kind { Label, Field, SysData, Calc };
    struct ControlRow {
        Kind kind = Kind::Label;
        int left = 0, top = 0, width = 65, height = 17;
        QString text;                          // caption, field name, or the prefix of system data
        std::optional<TPGAlignment> alignment; // unset: the control's own default
        TPGSysDataType data = TPGSysDataType::pgsPageNumber;   // system data only
        TPGCalcOperation operation = TPGCalcOperation::pgcSUM; // calculations only
        QString printMask;                                     // calculations only
    };
    // Adds the controls of `rows` to `band`; fields and calculations read `source`.
    QList<TPGCustomControl*> addControls(TPGBand* band, DataSource* source,
                                         const QList<ControlRow>& rows);

private:
    std::vector<std::unique_ptr<TPGComponent>> m_components;
    TPagora* m_report = nullptr;
};

} // namespace qv
