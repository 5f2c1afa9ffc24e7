// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/QueryExchange.h"

#include "link/FrameCodec.h"
#include "link/TransmitQueue.h"
#include "protocol/DriverCommands.h"
#include "protocol/ModbusCodes.h"

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

// The longest query reply: five data bytes (the inputs).
constexpr int kLongestReplyData = 5;
// Before its last byte is sent a frame may wait behind the queue's window of line time.
constexpr int kQueueAllowanceMs = TransmitQueue::kWindowMs + 50;
// How long a reply to a query given up on is still recognised as late.
constexpr qint64 kLateWindowNs = 5'000'000'000;

} // namespace

QueryExchange::QueryExchange(PollLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QueryExchange::onTimeout);
    connect(&m_link, &PollLink::frameWritten, this, &QueryExchange::onWritten);
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.nsecsElapsed(); };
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

void QueryExchange::ask(quint8 address, quint8 code, QByteArrayView data) {
    const QByteArray request = requestBytes(address, code, data);
    m_pending = Pending{address, code, BuildFrame(request, m_link.mode()), false, 0};
    // Until the frame is written the clock has not started; a frame that never goes out
    // (port closed, PLC mapping refused) must still end in a timeout.
    m_timer.start(timeoutMs() + kQueueAllowanceMs);
    m_sending = true;
    m_link.sendRequest(request, m_quiet);
    m_sending = false;
}

void QueryExchange::abandon() {
    giveUp();
    m_timer.stop();
}

void QueryExchange::giveUp() {
    const qint64 now = m_clock();
    forgetOlderThan(now - kLateWindowNs);
    // Also a query whose written notice is still to come: on a loaded computer the notice can
    // trail the frame, and the drive's answer with it, past the wait.
    if (m_pending) {
        Pending query = *m_pending;
        if (!query.written) {
            query.writtenAtNs = now;
        }
        m_givenUp.append({query, now});
    }
    m_pending.reset();
}

void QueryExchange::forgetOlderThan(qint64 ns) {
    m_givenUp.removeIf([ns](const QPair<Pending, qint64>& query) { return query.second < ns; });
}

void QueryExchange::forgetLate(quint8 address, quint8 code) {
    const bool plc = m_link.plcMode();
    m_givenUp.removeIf([&](const QPair<Pending, qint64>& query) {
        return query.first.address == address && (plc || query.first.code == code);
    });
}

void QueryExchange::onWritten(const QByteArray& frame) {
    if (m_pending && !m_pending->written && frame == m_pending->frame) {
        m_pending->written = true;
        m_pending->writtenAtNs = m_clock();
        m_timer.start(timeoutMs());
    }
}

void QueryExchange::onTimeout() {
    if (m_pending) {
        giveUp();
        Q_EMIT timedOut();
    }
}

bool QueryExchange::matches(const Frame& reply, const Pending& query, bool* failed) const {
    return replyData(reply, query.address, query.code, m_link.mode(), m_link.plcMode(), failed)
        .has_value();
}

bool QueryExchange::awaits(const Frame& reply) const {
    return m_pending && matches(reply, *m_pending);
}

ReplyFate QueryExchange::offer(const Frame& reply) {
    const qint64 now = m_clock();
    if (m_pending) {
        bool failed = false;
        const auto data = replyData(reply, m_pending->address, m_pending->code, m_link.mode(),
                                    m_link.plcMode(), &failed);
        if (data) {
            // A reply faster than the written notice still counts from the send.
            const double replyMs =
                m_pending->written ? double(now - m_pending->writtenAtNs) / 1e6 : 0.0;
            m_pending.reset();
            m_timer.stop();
            m_lastFailed = failed;
            Q_EMIT answered(failed ? QByteArray() : *data, replyMs);
            return ReplyFate::Answer;
        }
    }
    forgetOlderThan(now - kLateWindowNs);
    // The line keeps replies in order: the oldest query given up on is answered first.
    for (qsizetype i = 0; i < m_givenUp.size(); ++i) {
        if (matches(reply, m_givenUp[i].first)) {
            const double replyMs = double(now - m_givenUp[i].first.writtenAtNs) / 1e6;
            const quint8 address = m_givenUp[i].first.address;
            m_givenUp.remove(i);
            Q_EMIT lateReply(replyMs, address);
            return ReplyFate::Late;
        }
    }
    return ReplyFate::Other;
}

std::optional<QByteArray> QueryExchange::replyData(const Frame& reply, quint8 address, quint8 code,
                                                   ProtocolMode mode, bool plcMode, bool* failed) {
    // Checked once, by whoever gathered it; a register reply is RTU whatever the framing.
    const ProtocolMode framing =
        !plcMode && mode == ProtocolMode::Asc ? ProtocolMode::Asc : ProtocolMode::Rtu;
    if (reply.check != FrameCheck::Right || !reply.request || reply.framing != framing) {
        return std::nullopt;
    }
    const QByteArray& bytes = *reply.request;
    if (bytes.size() < 3 || quint8(bytes[0]) != address) {
        return std::nullopt;
    }
    const quint8 function = plcMode ? Modbus::ReadRegisters : code;
    const quint8 answer = quint8(bytes[1]);
    if (answer == (function | Modbus::FailureBit)) {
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
