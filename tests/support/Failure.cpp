/*
 * Sends each support-code failure to the innermost live CapturedFailures, or else to QTest::qFail;
 * capturers stack through m_previous and must be destroyed in reverse order of creation.
 */
#include "Failure.h"

#include <QTest>

namespace qv::test {

namespace {
CapturedFailures* capture = nullptr;
int failureCount = 0;
} // namespace

void reportFailure(const QString& message, std::source_location where) {
    // Counted before the capture check, so captured failures count too.
    ++failureCount;
    if (capture) {
        capture->m_messages.append(message);
        return;
    }
    QTest::qFail(message.toUtf8().constData(), where.file_name(), int(where.line()));
}

int reportedFailureCount() {
    return failureCount;
}

CapturedFailures::CapturedFailures() : m_previous(capture) {
    capture = this;
}

CapturedFailures::~CapturedFailures() {
    capture = m_previous;
}

} // namespace qv::test
