/*
 * Keeps the one installed dialog service, creating the widget service on first use, and builds the
 * message helpers on the abstract showMessage. Every helper goes through message(), so a service
 * sees each box as a single Message whose caption captionFor has already filled in. buttonsOf
 * fixes the order of a box's buttons, and cancelButtonOf relies on that order.
 */
#include "components/widgets/DialogService.h"

#include "components/widgets/WidgetDialogService.h"

#include <QGuiApplication>

namespace qv {

namespace {
// A function-local static, so the holder is built on the first call and not during static
// initialisation.
std::unique_ptr<DialogService>& installedService() {
    static std::unique_ptr<DialogService> service;
    return service;
}
} // namespace

DialogService::~DialogService() = default;

DialogService& DialogService::instance() {
    auto& service = installedService();
    // Also covers install(nullptr): the next call creates a fresh widget service.
    if (!service)
        service = std::make_unique<WidgetDialogService>();
    return *service;
}

void DialogService::install(std::unique_ptr<DialogService> service) {
    installedService() = std::move(service);
}

QString DialogService::captionFor(Icon icon) {
    switch (icon) {
    case Icon::Warning:
        return QStringLiteral("Warnung");
    case Icon::Error:
        return QStringLiteral("Fehler");
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::Confirmation:
        return QStringLiteral("Bestätigen");
    case Icon::Plain:
        break;
    }
    // Plain boxes fall through to the application's display name.
    return QGuiApplication::applicationDisplayName();
}

QList<DialogService::Button> DialogService::buttonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return {Button::Ok};
    case Buttons::OkCancel:
        return {Button::Ok, Button::Cancel};
    case Buttons::YesNo:
        return {Button::Yes, Button::No};
    case Buttons::YesNoCancel:
        return {Button::Yes, Button::No, Button::Cancel};
    }
    // Reached only for a value outside the enum.
    return {Button::Ok};
}

DialogService::Button DialogService::cancelButtonOf(Buttons buttons) {
    // The last entry is the cancelling one: Ok for Ok, Cancel for OkCancel and YesNoCancel, and No
    // for YesNo.
    return buttonsOf(buttons).last();
}

DialogService::Button DialogService::message(Icon icon, const QString& text, Buttons buttons,
                                             QWidget* parent) {
    return showMessage(Message{icon, captionFor(icon), text, buttons, parent});
}

void DialogService::warning(const QString& text, QWidget* parent) {
    message(Icon::Warning, text, Buttons::Ok, parent);
}

void DialogService::error(const QString& text, QWidget* parent) {
    message(Icon::Error, text, Buttons::Ok, parent);
}

void DialogService::information(const QString& text, QWidget* parent) {
    message(Icon::Information, text, Buttons::Ok, parent);
}

bool DialogService::confirm(const QString& text, QWidget* parent) {
    // Closing the box gives Cancel, so it reads as false.
    return message(Icon::Confirmation, text, Buttons::OkCancel, parent) == Button::Ok;
}

} // namespace qv
