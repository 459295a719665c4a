#pragma once

#include <QString>

class QWidget;

namespace qv::inputerror {

// Shows a message about input the record refused. One action of the user can
// meet the same refusal on several ways (a field left, then the row that
// could not be left); a report made later, once the action is over, compares
// the count to see whether the user has been told already.
void show(const QString& message, QWidget* parent);
int shownCount();

} // namespace qv::inputerror
