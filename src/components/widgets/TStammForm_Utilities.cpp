// The main window's utility components: the currency calculator, the tip of
// the day and the information window.
#include "components/SettingsStore.h"
#include "main/widgets/TStammForm.h"

#include "components/widgets/TQVCalculator.h"
#include "components/widgets/TQVInformation.h"
#include "components/widgets/TQVTipOfTheDay.h"

namespace qv {

namespace {

// The end colour of each component's caption gradient that createComponent sets; the begin colour
// is black.
const QColor Purple(128, 0, 128);

// Constructs the component with the form as its parent and names it. It also gives it German texts
// and the black-to-purple caption.
template <typename Component> Component* createComponent(TStammForm& form, const char* name) {
    auto* component = new Component(&form);
    component->setObjectName(QString::fromLatin1(name));
    component->setLanguageCodeLetter(TQVComponent::German);
    component->setCaptionBeginColor(Qt::black);
    component->setCaptionEndColor(Purple);
    return component;
}

// Opening with ExistingOnly keeps a read from creating the key. A missing key or value gives
// nullopt, which keeps an unset setting apart from an empty string.
std::optional<QString> readTipSetting(const QString& key, const QString& section,
                                      const QString& name) {
    SettingsStore store;
    if (!store.open(key, SettingsStore::OpenMode::ExistingOnly) || !store.hasValue(section, name))
        return std::nullopt;
    return store.readString(section, name);
}

// Create mode lets the first write make the key. If the store cannot be opened, the value is
// dropped without an error.
void writeTipSetting(const QString& key, const QString& section, const QString& name,
                     const QString& value) {
    SettingsStore store;
    if (store.open(key, SettingsStore::OpenMode::Create))
        store.writeString(section, name, value);
}

} // namespace

void TStammForm::setupUtilityComponents() {
    // The components are created on the first call only. Later calls just refresh the paths below,
    // so a changed ProgramFolder takes effect without a second set of components.
    if (!QVCalculator1) {
        QVCalculator1 = createComponent<TQVCalculator>(*this, "QVCalculator1");
        QVCalculator1->setCurrency(QStringLiteral("Euro"));
        QVTipOfTheDay1 = createComponent<TQVTipOfTheDay>(*this, "QVTipOfTheDay1");
        QVTipOfTheDay1->setSettingsAccess(readTipSetting, writeTipSetting);
        QVInformation1 = createComponent<TQVInformation>(*this, "QVInformation1");
    }
    QVCalculator1->setPath(ProgramFolder);
    QVTipOfTheDay1->setRegistryKey(SettingsStore::ProgramKey);
    QVTipOfTheDay1->setPathToTips(ProgramFolder + QStringLiteral("/language"));
    QVInformation1->setPath(ProgramFolder + QStringLiteral("/Information"));
}

void TStammForm::showTipOfTheDay() {
    if (QVTipOfTheDay1->showTips())
        QVTipOfTheDay1->Execute();
}

void TStammForm::TBEuroClick() {
    QVCalculator1->Execute();
}

void TStammForm::Sonstiges2Click() {
    QVInformation1->Execute();
}

} // namespace qv
