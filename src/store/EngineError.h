#pragma once

#include <QString>
#include <exception>

namespace qv {

// An error of the table engine or its SQL dialect. The message is German and
// meant for the user as it stands.
class EngineError : public std::exception {
public:
    explicit EngineError(QString message) : m_message(std::move(message)) {
        m_utf8 = m_message.toUtf8();
    }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent cancel: an event handler throws it to stop an operation without
// any message (a deletion refused in its confirmation, for example).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Abbruch"; }
};

} // namespace qv
