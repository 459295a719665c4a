/*
 * Keeps the tip state in a settings store reached through a reader and a writer that the program
 * supplies, and runs the tip dialog. A value is read or written only when a registry key and the
 * matching callback are both set. Otherwise reads fall back to the defaults and writes are
 * dropped. Execute opens the tip after the one shown last, wrapping to tip 1 past the count, and
 * stores the tip reached and the check box state once the dialog closes.
 */
#include "components/widgets/TQVTipOfTheDay.h"

#include "components/TipFiles.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVTipOfTheDayDialog.h"

#include <QCheckBox>
#include <QWidget>

namespace qv {

namespace {

// Only one trailing backslash is removed; a value ending in two keeps one.
QString withoutTrailingBackslash(QString text) {
    if (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

} // namespace

TQVTipOfTheDay::TQVTipOfTheDay(QObject* parent) : TQVComponent(identity::TQVTipOfTheDay, parent) {
}

void TQVTipOfTheDay::setSettingsAccess(SettingsReader reader, SettingsWriter writer) {
    m_reader = std::move(reader);
    m_writer = std::move(writer);
}

void TQVTipOfTheDay::setRegistryKey(const QString& key) {
    m_registryKey = withoutTrailingBackslash(key);
}

void TQVTipOfTheDay::setPathToTips(const QString& path) {
    m_pathToTips = withoutTrailingBackslash(path);
}

std::optional<QString> TQVTipOfTheDay::readValue(const QString& name) const {
    if (m_registryKey.isEmpty() || !m_reader)
        return std::nullopt;
    return m_reader(m_registryKey, Section, name);
}

void TQVTipOfTheDay::writeValue(const QString& name, const QString& value) {
    if (!m_registryKey.isEmpty() && m_writer)
        m_writer(m_registryKey, Section, name, value);
}

bool TQVTipOfTheDay::showTips() const {
    bool ok = false;
    const int value = readValue(ShowValue).value_or(QString()).trimmed().toInt(&ok);
    // A value that does not parse as an integer, including a missing one, counts as true. Only a
    // stored zero, such as "0", gives false.
    return ok ? value != 0 : true;
}

void TQVTipOfTheDay::setShowTips(bool show) {
    writeValue(ShowValue, show ? QStringLiteral("1") : QStringLiteral("0"));
}

int TQVTipOfTheDay::lastShowedTip() const {
    bool ok = false;
    const int value = readValue(LastTipValue).value_or(QString()).trimmed().toInt(&ok);
    // Out-of-range values fall back to 0, so the next Execute starts at tip 1.
    return ok && value >= 0 && value <= 65535 ? value : 0;
}

void TQVTipOfTheDay::setLastShowedTip(int number) {
    // The number is clamped to the same 0..65535 range that lastShowedTip accepts.
    writeValue(LastTipValue, QString::number(qBound(0, number, 65535)));
}

int TQVTipOfTheDay::maxCountTips() const {
    return tipfiles::tipCount(m_pathToTips);
}

void TQVTipOfTheDay::Execute() {
    QWidget* owner = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        owner = widget->window();
    TQVTipOfTheDayDialog dialog(owner);
    dialog.Caption->setColorsFrom(*this);
    dialog.applyTexts(usesGermanTexts() ? TipDialogTexts::german() : TipDialogTexts::english());
    // If tip 5 of 5 was shown last, current becomes 6, which exceeds the count and wraps to 1.
    // With no tips (count 0), current becomes 1 as well.
    int current = lastShowedTip() + 1;
    const int count = maxCountTips();
    if (count < current)
        current = 1;
    dialog.start(m_pathToTips, current, count, showTips());
    // exec blocks until the dialog closes by any route, so the two values below are saved
    // whichever button or key closed it.
    dialog.exec();
    setLastShowedTip(dialog.currentTip());
    setShowTips(dialog.CheckShowTips->isChecked());
}

} // namespace qv
