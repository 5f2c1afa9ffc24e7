// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace torvane {

// Fires at absolute deadlines on the monotonic clock, to the nanosecond the kernel allows.
// Each deadline is the previous one plus the next interval, so the time spent handling a
// tick does not add up over a run. A timerfd on the event loop wakes exactly at the deadline,
// where a QTimer rounds what is left of its wait up to whole milliseconds whenever something
// else wakes the loop first.
class DeadlinePacer : public QObject {
    Q_OBJECT
public:
    explicit DeadlinePacer(QObject* parent = nullptr);
    ~DeadlinePacer() override;
    DeadlinePacer(const DeadlinePacer&) = delete;
    DeadlinePacer& operator=(const DeadlinePacer&) = delete;

    // The first deadline is `intervalNs` from now.
    void start(qint64 intervalNs);
    // The next deadline is `intervalNs` after the last one; a deadline already past (the
    // run was held up longer than the interval) is taken from now instead, so a late run
    // never bursts to catch up.
    void next(qint64 intervalNs);
    void stop();
    bool isActive() const { return m_active; }
    // The interval of the pending deadline, in nanoseconds.
    qint64 intervalNs() const { return m_intervalNs; }
    qint64 deadlineNs() const { return m_deadlineNs; }

    static qint64 nowNs();

Q_SIGNALS:
    void due();

private:
    void arm(qint64 deadlineNs, qint64 intervalNs);
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    qint64 m_deadlineNs = 0;
    qint64 m_intervalNs = 0;
    bool m_active = false;
};

} // namespace torvane
