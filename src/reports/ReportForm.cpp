/*
 * Builds the components of a report form and stores each one in m_components, which owns them.
 * Every add method returns a raw pointer that stays valid as long as the form does, so later calls
 * can wire bands, groups, links and controls to each other. The report is created in the
 * constructor, so it always heads the list.
 */
#include "reports/ReportForm.h"

namespace qv {

ReportForm::ReportForm() {
    // The report receives the form by reference, and m_report keeps a non-owning pointer to it.
    auto report = std::make_unique<TPagora>(*this);
    m_report = report.get();
    m_components.push_back(std::move(report));
}

ReportForm::~ReportForm() = default;

TPGBand* ReportForm::addBand(TBandType type, int height) {
    auto band = std::make_unique<TPGBand>();
    band->BandType = type;
    // printHeight starts equal to Height; report runs stretch it for a single print and then set
    // it back.
    band->Height = band->printHeight = height;
    TPGBand* raw = band.get();
    m_components.push_back(std::move(band));
    return raw;
}

TPGGroup* ReportForm::addGroup(DataSource* source, const QString& field, TPGBand* header,
                               TPGBand* footer) {
    // The level is the number of groups already added, capped at 9: the first group gets 0, the
    // second gets 1, and every group after the tenth gets 9.
    int groups = 0;
    for (const auto& component : m_components)
        groups += dynamic_cast<TPGGroup*>(component.get()) ? 1 : 0;
    auto group = std::make_unique<TPGGroup>();
    group->Source = source;
    group->DataField = field;
    group->Level = std::min(groups, 9);
    group->setHeaderBand(header);
    group->setFooterBand(footer);
    TPGGroup* raw = group.get();
    m_components.push_back(std::move(group));
    return raw;
}

TPGDetailLink* ReportForm::addDetailLink(TPGController* master, DataSource* source,
                                         TPGBand* detail) {
    auto link = std::make_unique<TPGDetailLink>();
    link->setMaster(master);
    link->Source = source;
    link->DetailBand = detail;
    TPGDetailLink* raw = link.get();
    m_components.push_back(std::move(link));
    return raw;
}

QList<TPGCustomControl*> ReportForm::addControls(TPGBand* band, DataSource* source,
                                                 const QList<ControlRow>& rows) {
    QList<TPGCustomControl*> made;
    for (const ControlRow& row : rows) {
        TPGCustomControl* control = nullptr;
        switch (row.kind) {
        case Kind::Label: {
            // The add template parents each control to the band and stores it in m_components, so
            // controls keep the order of the rows.
            auto* label = add<TPGLabel>(band, row.left, row.top, row.width, row.height);
            label->Caption = row.text;
            control = label;
            break;
        }
        case Kind::Field: {
            auto* field = add<TPGDBText>(band, row.left, row.top, row.width, row.height);
            field->Source = source;
            field->DataField = row.text;
            control = field;
            break;
        }
        case Kind::SysData: {
            auto* data = add<TPGSysData>(band, row.left, row.top, row.width, row.height);
            data->Data = row.data;
            data->Text = row.text;
            control = data;
            break;
        }
        case Kind::Calc: {
            auto* calc = add<TPGDBCalc>(band, row.left, row.top, row.width, row.height);
            calc->Source = source;
            calc->DataField = row.text;
            calc->Operation = row.operation;
            calc->PrintMask = row.printMask;
            control = calc;
            break;
        }
        }
        // Only rows that set an alignment override the control's own default.
        if (row.alignment)
            control->Alignment = *row.alignment;
        made.append(control);
    }
    return made;
}

} // namespace qv
