#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// Points the settings store (QV_SETTINGS_DIR) at a fresh empty folder for the
// life of the object, then restores what was set before. CTest already gives
// each test executable a folder of its own; this one gives a test function a
// clean first start.
class ScopedSettingsFolder {
public:
    ScopedSettingsFolder();
    ~ScopedSettingsFolder();
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // The file of the program's own settings key.
    QString programSettingsFile() const;

private:
    QTemporaryDir m_dir;
    bool m_hadPrevious = false;
    QByteArray m_previous;
};

} // namespace qv::test
