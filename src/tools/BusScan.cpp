// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BusScan.h"

#include "link/TransmitQueue.h"

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

constexpr quint8 kHandshake = 0x20;
// The handshake request and its reply (or a failure reply) are [address][code][byte] and
// the CRC; in ASC the four bytes with the LRC as hex text between ":" and CR LF. In PLC mode
// the request is a register read of 8 bytes and its reply is as short as the handshake's.
constexpr int kFrameCharsRtu = 5;
constexpr int kFrameCharsAsc = 1 + 2 * 4 + 2;
constexpr int kPlcRequestChars = 8;

} // namespace

BusScan::BusScan(PollLink& link, SpeedSetter setSpeed, QObject* parent)
    : QObject(parent), m_link(link), m_exchange(link), m_setSpeed(std::move(setSpeed)) {
    connect(&m_exchange, &QueryExchange::answered, this, &BusScan::onAnswered);
    connect(&m_exchange, &QueryExchange::timedOut, this, &BusScan::onTimedOut);
    connect(&m_exchange, &QueryExchange::lateReply, this, &BusScan::onLateReply);
    m_speedEnd.setSingleShot(true);
    connect(&m_speedEnd, &QTimer::timeout, this, &BusScan::nextSpeed);
}

int BusScan::replyWaitMs(qint32 baudRate, ProtocolMode mode, bool plc) {
    const double charMs = 1000.0 * TransmitQueue::kBitsPerByte / std::max<qint32>(1, baudRate);
    const int lineChars = plc                         ? kPlcRequestChars + kFrameCharsRtu
                          : mode == ProtocolMode::Asc ? 2 * kFrameCharsAsc
                                                      : 2 * kFrameCharsRtu;
    return int(std::ceil((lineChars + kReplyDelayChars) * charMs));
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
    m_slowestReplyMs = 0;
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
    m_exchange.setTimeoutMs(m_fixedTimeoutMs > 0
                                ? m_fixedTimeoutMs
                                : replyWaitMs(m_link.baudRate(), m_link.mode(), m_link.plcMode()));
    m_exchange.ask(quint8(m_address), kHandshake);
}

void BusScan::onAnswered(const QByteArray&, double replyMs) {
    m_slowestReplyMs = std::max(m_slowestReplyMs, replyMs);
    Q_EMIT found(quint8(m_address), m_speeds[m_speedIndex], replyMs);
    advance();
}

void BusScan::onTimedOut() {
    advance();
}

void BusScan::onLateReply(double replyMs, quint8 address) {
    // Slower than the wait (a busy computer, a USB adapter holding the bytes back), but there.
    m_slowestReplyMs = std::max(m_slowestReplyMs, replyMs);
    if (m_running) {
        Q_EMIT found(address, m_speeds[m_speedIndex], replyMs);
    }
}

void BusScan::advance() {
    ++m_done;
    Q_EMIT progressed(m_done, total());
    if (!m_running) {
        return;
    }
    if (++m_address > m_last) {
        // The last addresses' late replies come at this speed or not at all: wait once for
        // them as long as any other query would, or twice the slowest reply of this scan (a
        // busy computer answers late at the end too).
        m_speedEnd.start(std::max(QueryExchange::replyTimeoutMs(m_link.baudRate(), m_link.mode()),
                                  int(std::ceil(2 * m_slowestReplyMs))));
        return;
    }
    askNext();
}

void BusScan::nextSpeed() {
    m_address = m_first;
    if (++m_speedIndex >= m_speeds.size()) {
        finish(false, QString());
        return;
    }
    if (!m_setSpeed(m_speeds[m_speedIndex])) {
        finish(false, tr("波特率 %1 无法设置").arg(m_speeds[m_speedIndex]));
        return;
    }
    askNext();
}

void BusScan::finish(bool cancelled, const QString& problem) {
    m_running = false;
    m_speedEnd.stop();
    if (m_link.baudRate() != m_ownSpeed) {
        m_setSpeed(m_ownSpeed);
    }
    Q_EMIT finished(cancelled, problem);
}

} // namespace torvane
