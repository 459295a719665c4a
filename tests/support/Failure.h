#pragma once

#include <QString>
#include <QStringList>

#include <source_location>

namespace qv::test {

// Fails the running test with `message` and goes on (the caller decides what
// to do next). Support code reports through here so that its own tests can
// capture the failures it raises.
void reportFailure(const QString& message,
                   std::source_location where = std::source_location::current());

// How many failures reportFailure() has seen (captured ones included).
int reportedFailureCount();

// While one exists, reportFailure() records the messages here instead of
// failing the test.
class CapturedFailures {
public:
    CapturedFailures();
    ~CapturedFailures();
    CapturedFailures(const CapturedFailures&) = delete;
    CapturedFailures& operator=(const CapturedFailures&) = delete;

    const QStringList& messages() const { return m_messages; }

private:
    friend void reportFailure(const QString&, std::source_location);
    QStringList m_messages;
    CapturedFailures* m_previous = nullptr;
};

} // namespace qv::test
