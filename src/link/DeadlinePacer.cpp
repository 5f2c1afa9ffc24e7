// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/DeadlinePacer.h"

#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace torvane {

namespace {

constexpr qint64 kNsPerSecond = 1'000'000'000;

timespec toTimespec(qint64 ns) {
    return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

} // namespace

DeadlinePacer::DeadlinePacer(QObject* parent)
    : QObject(parent), m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // Without a timerfd (never on Linux) the pacer stays inactive and never fires.
    if (m_fd < 0) {
        qWarning("DeadlinePacer: timerfd_create failed");
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeadlinePacer::onReadable);
}

DeadlinePacer::~DeadlinePacer() {
    if (m_fd >= 0) {
        delete m_notifier;
        ::close(m_fd);
    }
}

qint64 DeadlinePacer::nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void DeadlinePacer::start(qint64 intervalNs) {
    arm(nowNs() + intervalNs, intervalNs);
}

void DeadlinePacer::next(qint64 intervalNs) {
    const qint64 now = nowNs();
    const qint64 deadline = m_deadlineNs + intervalNs;
    arm(deadline > now ? deadline : now + intervalNs, intervalNs);
}

void DeadlinePacer::stop() {
    m_active = false;
    if (m_fd < 0) {
        return;
    }
    // Setting the timer also forgets an expiry not yet read, so it cannot fire later.
    const itimerspec disarmed{};
    ::timerfd_settime(m_fd, 0, &disarmed, nullptr);
}

void DeadlinePacer::arm(qint64 deadlineNs, qint64 intervalNs) {
    stop();
    if (m_fd < 0) {
        return;
    }
    m_deadlineNs = deadlineNs;
    m_intervalNs = intervalNs;
    itimerspec when{};
    when.it_value = toTimespec(deadlineNs);
    // A zero it_value disarms; a deadline at the epoch's start is in the past anyway.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) {
        when.it_value.tv_nsec = 1;
    }
    m_active = ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

void DeadlinePacer::onReadable() {
    std::uint64_t expiries = 0;
    if (::read(m_fd, &expiries, sizeof expiries) != ssize_t(sizeof expiries) || !m_active) {
        return;
    }
    m_active = false;
    Q_EMIT due();
}

} // namespace torvane
