#pragma once

#include "components/TQVComponent.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv {

// The tip of the day: a modal dialog (TQVTipOfTheDayDialog) that shows one
// numbered tip of `PathToTips` at a time and steps through them. Which tip
// was shown last and whether tips are wanted at start-up are kept in the
// settings store under `RegistryKey`, section "TipOfTheDay", values
// "LastTipNr" and "Show".
class TQVTipOfTheDay : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(bool ShowTips READ showTips WRITE setShowTips)
    Q_PROPERTY(QString RegistryKey READ registryKey WRITE setRegistryKey)
    Q_PROPERTY(QString PathToTips READ pathToTips WRITE setPathToTips)
    Q_PROPERTY(int LastShowedTip READ lastShowedTip WRITE setLastShowedTip)
    Q_PROPERTY(int MaxCountTips READ maxCountTips)

public:
    static inline const QString Section = QStringLiteral("TipOfTheDay");
    static inline const QString ShowValue = QStringLiteral("Show");
    static inline const QString LastTipValue = QStringLiteral("LastTipNr");

    // The settings store the tip values live in, handed over by the program:
    // a reader (nothing when the key or value is missing or unreadable) and a
    // writer (failures are ignored).
    using SettingsReader = std::function<std::optional<QString>(
        const QString& key, const QString& section, const QString& name)>;
    using SettingsWriter = std::function<void(const QString& key, const QString& section,
                                              const QString& name, const QString& value)>;

    explicit TQVTipOfTheDay(QObject* parent = nullptr);

    void setSettingsAccess(SettingsReader reader, SettingsWriter writer);

    // Stored in the settings: true when missing or unreadable.
    bool showTips() const;
    void setShowTips(bool show);
    // Stored in the settings: 0 when missing, unreadable or beyond 65535.
    int lastShowedTip() const;
    void setLastShowedTip(int number);
    // The count of the tips index; 0 without one.
    int maxCountTips() const;

    QString registryKey() const { return m_registryKey; }
    void setRegistryKey(const QString& key);
    QString pathToTips() const { return m_pathToTips; }
    void setPathToTips(const QString& path);

    // Shows the tip after the one shown last (the first after the last),
    // with "Next" stepping on; on closing, however it closes, keeps the tip
    // shown last and the state of the check box.
    void Execute();

private:
    std::optional<QString> readValue(const QString& name) const;
    void writeValue(const QString& name, const QString& value);

    QString m_registryKey;
    QString m_pathToTips;
    SettingsReader m_reader;
    SettingsWriter m_writer;
};

} // namespace qv
