#pragma once

#include "reports/TPGComponent.h"

#include <QString>
#include <functional>

namespace qv {

class DataSource;
class TPGBand;

// A group break on the display text of one field.
class TPGGroup : public TPGComponent {
public:
    DataSource* Source = nullptr;
    QString DataField;
    int Level = 0; // 0 to 9, 0 the outermost
    std::function<void(TPGGroup& sender, QString& value)> OnNeedData;

    TPGBand* headerBand() const { return m_header; }
    TPGBand* footerBand() const { return m_footer; }
    // A band still typed as title becomes a group header or footer band.
    void setHeaderBand(TPGBand* band);
    void setFooterBand(TPGBand* band);

    // Run state
    QString previous, current;
    bool changed = true;

private:
    TPGBand* m_header = nullptr;
    TPGBand* m_footer = nullptr;
};

} // namespace qv
