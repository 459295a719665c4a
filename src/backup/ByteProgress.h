#pragma once

#include <QtGlobal>

#include <functional>

namespace qv {

// Forwards progress in bytes to an owner's handler, at most once per
// thousandth of the total, so a progress bar is not flooded.
class ByteProgress {
public:
    using Handler = std::function<void(qint64 done, qint64 total)>;

    ByteProgress(Handler handler, qint64 total)
        : m_handler(std::move(handler)), m_total(std::max<qint64>(total, 1)) {}

    void start() { report(0); }
    void advance(qint64 bytes) { moveTo(m_done + bytes); }
    void moveTo(qint64 done) {
        done = std::clamp<qint64>(done, m_done, m_total);
        const qint64 step = done * 1000 / m_total;
        m_done = done;
        if (step != m_lastStep || done == m_total)
            report(done);
    }
    void finish() { moveTo(m_total); }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    void report(qint64 done) {
        m_lastStep = done * 1000 / m_total;
        if (m_handler)
            m_handler(done, m_total);
    }

    Handler m_handler;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_lastStep = -1;
};

} // namespace qv
