// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BusScan.h"

namespace torvane {

namespace {

constexpr quint8 kHandshake = 0x20;

} // namespace

BusScan::BusScan(PollLink& link, SpeedSetter setSpeed, QObject* parent)
    : QObject(parent), m_link(link), m_exchange(link), m_setSpeed(std::move(setSpeed)) {
    connect(&m_exchange, &QueryExchange::answered, this, &BusScan::onAnswered);
    connect(&m_exchange, &QueryExchange::timedOut, this, &BusScan::onTimedOut);
}

bool BusScan::start(const QList<qint32>& speeds, int firstAddress, int lastAddress) {
    if (m_running || speeds.isEmpty() || firstAddress < kFirstAddress ||
        lastAddress > kLastAddress || firstAddress > lastAddress) {
        return false;
    }
    m_speeds = speeds;
    m_first = firstAddress;
    m_last = lastAddress;
    m_speedIndex = 0;
    m_address = firstAddress;
    m_done = 0;
    m_ownSpeed = m_link.baudRate();
    m_running = true;
    if (m_speeds.first() != m_ownSpeed && !m_setSpeed(m_speeds.first())) {
        finish(false, tr("波特率 %1 无法设置").arg(m_speeds.first()));
        return true;
    }
    Q_EMIT progressed(0, total());
    askNext();
    return true;
}

void BusScan::cancel() {
    if (m_running) {
        m_exchange.abandon();
        finish(true, QString());
    }
}

void BusScan::askNext() {
    m_exchange.ask(quint8(m_address), kHandshake);
}

void BusScan::onAnswered(const QByteArray&, double replyMs) {
    Q_EMIT found(quint8(m_address), m_speeds[m_speedIndex], replyMs);
    advance();
}

void BusScan::onTimedOut() {
    advance();
}

void BusScan::advance() {
    ++m_done;
    Q_EMIT progressed(m_done, total());
    if (!m_running) {
        return;
    }
    if (++m_address > m_last) {
        m_address = m_first;
        if (++m_speedIndex >= m_speeds.size()) {
            finish(false, QString());
            return;
        }
        if (!m_setSpeed(m_speeds[m_speedIndex])) {
            finish(false, tr("波特率 %1 无法设置").arg(m_speeds[m_speedIndex]));
            return;
        }
    }
    askNext();
}

void BusScan::finish(bool cancelled, const QString& problem) {
    m_running = false;
    if (m_link.baudRate() != m_ownSpeed) {
        m_setSpeed(m_ownSpeed);
    }
    Q_EMIT finished(cancelled, problem);
}

} // namespace torvane
