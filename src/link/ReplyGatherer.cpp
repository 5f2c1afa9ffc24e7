// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ReplyGatherer.h"

#include "link/SessionClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torvane {

namespace {

// USB serial adapters hold received bytes for up to 16 ms (the FTDI latency timer's default)
// before passing them on, so a silence of that length can fall inside one reply. 20 ms
// covers it with room for scheduling; slow lines need 3.5 character times (10 bits each).
constexpr int kMinGapMs = 20;

} // namespace

ReplyGatherer::ReplyGatherer(QObject* parent) : QObject(parent) {
    m_gap.setSingleShot(true);
    m_gap.setTimerType(Qt::PreciseTimer);
    m_gap.setInterval(kMinGapMs);
    connect(&m_gap, &QTimer::timeout, this, &ReplyGatherer::flush);
}

void ReplyGatherer::setBaudRate(qint32 baud) {
    const int charTimes = baud > 0 ? int(std::ceil(3.5 * 10 * 1000.0 / baud)) : kMinGapMs;
    m_gap.setInterval(std::max(kMinGapMs, charTimes));
}

void ReplyGatherer::reset() {
    m_buffer.clear();
    m_gap.stop();
}

void ReplyGatherer::feed(const QByteArray& bytes) {
    m_lastReadAt = SessionClock::now();
    if (m_buffer.isEmpty()) {
        m_bufferStartedAt = m_lastReadAt;
    }
    m_buffer.append(bytes);
    cutReplies(false);
    if (m_buffer.isEmpty()) {
        m_gap.stop();
    } else {
        m_gap.start();
    }
}

// While the front may still become a whole reply, a match further along is only a chance
// pattern inside it.
bool ReplyGatherer::frontCanComplete() const {
    return m_splitter.canComplete(m_buffer);
}

void ReplyGatherer::emitFront(Frame reply) {
    m_buffer.remove(0, reply.bytes.size());
    m_replyStartedAt = m_bufferStartedAt;
    // The bytes that stay arrived by the latest read at the latest.
    m_bufferStartedAt = m_lastReadAt;
    Q_EMIT replyReady(reply);
}

void ReplyGatherer::emitFront(qsizetype length) {
    emitFront(readReply(m_buffer.left(length)));
}

void ReplyGatherer::cutReplies(bool silent) {
    while (!m_buffer.isEmpty()) {
        // At the front a broken ASC line goes on at once, for the decoder to report; further
        // along only a checked frame ends what stands before it.
        if (std::optional<Frame> whole = m_splitter.checkedFrame(m_buffer, true)) {
            emitFront(std::move(*whole));
            continue;
        }
        if (!silent && frontCanComplete()) {
            return;
        }
        // Bytes in front of a whole reply (noise, a broken reply) go on as a chunk of their own.
        bool found = false;
        for (qsizetype at = 1; at < m_buffer.size() && at < kMaxReply; ++at) {
            if (m_splitter.checkedFrame(QByteArrayView(m_buffer).sliced(at), false)) {
                emitFront(at);
                found = true;
                break;
            }
        }
        if (found) {
            continue;
        }
        if (silent || m_buffer.size() >= kMaxReply) {
            emitFront(std::min(m_buffer.size(), kMaxReply));
            continue;
        }
        return;
    }
}

void ReplyGatherer::flush() {
    cutReplies(true);
}

} // namespace torvane
