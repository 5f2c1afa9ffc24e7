// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/QueryExchange.h"

#include "link/TransmitQueue.h"

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

constexpr quint8 kFailureBit = 0x80;
constexpr quint8 kReadRegisters = 0x03;
// The longest query reply: five data bytes (the inputs).
constexpr int kLongestReplyData = 5;
// Before its last byte is sent a frame may wait behind the queue's window of line time.
constexpr int kQueueAllowanceMs = TransmitQueue::kWindowMs + 50;

} // namespace

QueryExchange::QueryExchange(PollLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QueryExchange::onTimeout);
    connect(&m_link, &PollLink::frameWritten, this, &QueryExchange::onWritten);
}

int QueryExchange::replyTimeoutMs(qint32 baudRate, ProtocolMode mode) {
    const double charMs = 1000.0 * TransmitQueue::kBitsPerByte / std::max<qint32>(1, baudRate);
    const int replyChars = mode == ProtocolMode::Rtu ? 3 + kLongestReplyData + 2
                                                     : 1 + 2 * (3 + kLongestReplyData + 1) + 2;
    const int silence = std::max(30, int(std::ceil(3 * charMs + 20)));
    return silence + int(std::ceil(replyChars * charMs));
}

int QueryExchange::timeoutMs() const {
    return m_timeoutOverrideMs > 0 ? m_timeoutOverrideMs
                                   : replyTimeoutMs(m_link.baudRate(), m_link.mode());
}

void QueryExchange::ask(quint8 address, quint8 code) {
    QByteArray request;
    request.append(char(address)).append(char(code)).append(char(0));
    m_pending = Pending{address, code, BuildFrame(request, m_link.mode()), false};
    // Until the frame is written the clock has not started; a frame that never goes out
    // (port closed, PLC mapping refused) must still end in a timeout.
    m_timer.start(timeoutMs() + kQueueAllowanceMs);
    m_sending = true;
    m_link.sendRequest(request, m_quiet);
    m_sending = false;
}

void QueryExchange::abandon() {
    m_pending.reset();
    m_timer.stop();
}

void QueryExchange::onWritten(const QByteArray& frame) {
    if (m_pending && !m_pending->written && frame == m_pending->frame) {
        m_pending->written = true;
        m_sinceWritten.start();
        m_timer.start(timeoutMs());
    }
}

void QueryExchange::onTimeout() {
    if (m_pending) {
        m_pending.reset();
        Q_EMIT timedOut();
    }
}

bool QueryExchange::awaits(const QByteArray& chunk) const {
    return m_pending &&
           replyData(chunk, m_pending->address, m_pending->code, m_link.mode(), m_link.plcMode())
               .has_value();
}

bool QueryExchange::offer(const QByteArray& chunk) {
    if (!m_pending) {
        return false;
    }
    bool failed = false;
    const auto data = replyData(chunk, m_pending->address, m_pending->code, m_link.mode(),
                                m_link.plcMode(), &failed);
    if (!data) {
        return false;
    }
    // A reply faster than the written notice still counts from the send.
    const double replyMs = m_pending->written ? m_sinceWritten.nsecsElapsed() / 1e6 : 0.0;
    m_pending.reset();
    m_timer.stop();
    Q_EMIT answered(failed ? QByteArray() : *data, replyMs);
    return true;
}

std::optional<QByteArray> QueryExchange::replyData(const QByteArray& chunk, quint8 address,
                                                   quint8 code, ProtocolMode mode, bool plcMode,
                                                   bool* failed) {
    QByteArray bytes;
    if (!plcMode && mode == ProtocolMode::Asc) {
        const auto read = ReadAscFrame(chunk);
        if (!read) {
            return std::nullopt;
        }
        bytes = *read;
    } else {
        if (chunk.size() < 5 || !HasValidCrc(chunk)) {
            return std::nullopt;
        }
        bytes = chunk.chopped(2);
    }
    if (bytes.size() < 3 || quint8(bytes[0]) != address) {
        return std::nullopt;
    }
    const quint8 function = plcMode ? kReadRegisters : code;
    const quint8 answer = quint8(bytes[1]);
    if (answer == (function | kFailureBit)) {
        if (failed != nullptr) {
            *failed = true;
        }
        return QByteArray();
    }
    const qsizetype length = quint8(bytes[2]);
    if (answer != function || bytes.size() != 3 + length) {
        return std::nullopt;
    }
    return bytes.sliced(3);
}

} // namespace torvane
