#pragma once

#include <QString>

namespace qv {

// Anything a report form holds: bands, controls, groups, controllers.
class TPGComponent {
public:
    virtual ~TPGComponent() = default;
    QString Name;
};

} // namespace qv
