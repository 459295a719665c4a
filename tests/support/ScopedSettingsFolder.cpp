/*
 * Points QV_SETTINGS_DIR at a temporary folder for the object's life, then restores the earlier
 * value.
 */
#include "ScopedSettingsFolder.h"

#include "components/SettingsStore.h"

namespace qv::test {

namespace {
constexpr const char* Variable = "QV_SETTINGS_DIR";
}

ScopedSettingsFolder::ScopedSettingsFolder()
    : m_hadPrevious(qEnvironmentVariableIsSet(Variable)), m_previous(qgetenv(Variable)) {
    qputenv(Variable, m_dir.path().toLocal8Bit());
}

ScopedSettingsFolder::~ScopedSettingsFolder() {
    // Unset rather than emptied when nothing was set before, since a set but empty variable is a
    // different state.
    if (m_hadPrevious)
        qputenv(Variable, m_previous);
    else
        qunsetenv(Variable);
}

QString ScopedSettingsFolder::programSettingsFile() const {
    return SettingsStore::filePathForKey(SettingsStore::ProgramKey);
}

} // namespace qv::test
