// The main window's utility components: the currency calculator, the tip of
// the day and the information window.
#include "components/widgets/UtilityCommands.h"

#include "components/SettingsStore.h"
#include "components/widgets/TQVCalculator.h"
#include "components/widgets/TQVInformation.h"
#include "components/widgets/TQVTipOfTheDay.h"

#include <QWidget>

#include <optional>

namespace qv {

namespace {

// Opening with ExistingOnly keeps reading from creating the key. A missing key or value gives
// nullopt rather than an empty string.
std::optional<QString> readTipSetting(const QString& key, const QString& section,
                                      const QString& name) {
    SettingsStore store;
    if (!store.open(key, SettingsStore::OpenMode::ExistingOnly) || !store.hasValue(section, name))
        return std::nullopt;
    return store.readString(section, name);
}

// The first write creates the key. If the store cannot be opened, the value is dropped without an
// error.
void writeTipSetting(const QString& key, const QString& section, const QString& name,
                     const QString& value) {
    SettingsStore store;
    if (store.open(key, SettingsStore::OpenMode::Create))
        store.writeString(section, name, value);
}

} // namespace

// All three components are made in the initializer list with the given parent and then configured.
// Each path derives from programFolder: for example, "/opt/qv" puts the tips in "/opt/qv/language"
// and the information in "/opt/qv/Information".
UtilityCommands::UtilityCommands(const QString& programFolder, QWidget* parent)
    : m_calculator(createComponent<TQVCalculator>(parent, "QVCalculator1")),
      m_tipOfTheDay(createComponent<TQVTipOfTheDay>(parent, "QVTipOfTheDay1")),
      m_information(createComponent<TQVInformation>(parent, "QVInformation1")) {
    m_calculator->setCurrency(QStringLiteral("Euro"));
    m_calculator->setPath(programFolder);
    m_tipOfTheDay->setSettingsAccess(readTipSetting, writeTipSetting);
    m_tipOfTheDay->setRegistryKey(SettingsStore::ProgramKey);
    m_tipOfTheDay->setPathToTips(programFolder + QStringLiteral("/language"));
    m_information->setPath(programFolder + QStringLiteral("/Information"));
}

void UtilityCommands::showTipOfTheDay() {
    // Execute runs only while showTips() reports the tips switched on, so a start with tips off
    // shows nothing.
    if (m_tipOfTheDay->showTips())
        m_tipOfTheDay->Execute();
}

void UtilityCommands::showCalculator() {
    m_calculator->Execute();
}

void UtilityCommands::showInformation() {
    m_information->Execute();
}

} // namespace qv
