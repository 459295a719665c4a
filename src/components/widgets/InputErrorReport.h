#pragma once

#include <QString>

#include <functional>

class QObject;

class QWidget;

namespace qv::inputerror {

// Shows a message about input the record refused. One action of the user can
// meet the same refusal on several ways (a field left, then the row that
// could not be left); a report made later, once the action is over, compares
// the count to see whether the user has been told already.
void show(const QString& message, QWidget* parent);
int shownCount();

// Runs `step` once the action under way is over: back in the event loop and
// with no message box open (one the action showed). Nothing runs when
// `context` is gone by then.
void whenActionIsOver(QObject* context, std::function<void()> step);

} // namespace qv::inputerror
