#include "link/ReplyGatherer.h"

#include "link/FrameCodec.h"
#include "link/SessionClock.h"

#include <algorithm>
#include <cmath>

namespace {

// USB serial adapters hold received bytes for up to 16 ms (the FTDI latency timer's default)
// before passing them on, so a silence of that length can fall inside one reply. 20 ms
// covers it with room for scheduling; slow lines need 3.5 character times (10 bits each).
constexpr int kMinGapMs = 20;

// A line that starts as ASC text and is long enough for address, code, length and LRC. An RTU
// reply from address 0x3A never starts so (its byte 2 would have to be a hex digit).
bool isAscLine(QByteArrayView line) {
    return line.size() >= 11 && line.endsWith("\r\n") && StartsLikeAsc(line);
}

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

qsizetype ReplyGatherer::expectedLength(qsizetype at) const {
    const auto function = quint8(m_buffer[at + 1]);
    if (m_plcMode) {
        if (function == 0x03) {
            return 5 + quint8(m_buffer[at + 2]);
        }
        if (function == 0x10) {
            return 8;
        }
        if (function & 0x80) {
            return 5;
        }
    }
    return 3 + quint8(m_buffer[at + 2]) + 2;
}

// True when a whole reply starts at `at`: an ASC frame with a right LRC up to its LF, or an
// RTU reply of its announced length with a right CRC. A ":" starts both an ASC frame and an
// RTU reply from address 0x3A, so only the checks tell them apart.
bool ReplyGatherer::completeFrameAt(qsizetype at, qsizetype& length) const {
    const qsizetype available = m_buffer.size() - at;
    if (m_buffer[at] == ':') {
        const qsizetype lf = m_buffer.indexOf('\n', at);
        if (lf >= 0 && lf - at + 1 <= kMaxReply) {
            const QByteArrayView line = QByteArrayView(m_buffer).sliced(at, lf - at + 1);
            // At the front a broken ASC line goes on at once, for the decoder to report.
            if (ReadAscFrame(line) || (at == 0 && isAscLine(line))) {
                length = line.size();
                return true;
            }
        }
    }
    if (available < 5) {
        return false;
    }
    const qsizetype expected = expectedLength(at);
    if (expected > available || expected > kMaxReply) {
        return false;
    }
    if (!HasValidCrc(QByteArrayView(m_buffer).sliced(at, expected))) {
        return false;
    }
    length = expected;
    return true;
}

// True while the bytes at the front may still become a whole reply: an RTU reply short of its
// announced length, or ASC text short of its LF. Then a match further along is only a chance
// pattern inside it.
bool ReplyGatherer::frontCanComplete() const {
    const qsizetype available = m_buffer.size();
    if (available >= kMaxReply) {
        return false;
    }
    if (StartsLikeAsc(m_buffer) && !m_buffer.contains('\n')) {
        return true;
    }
    if (available < 3) {
        return true;
    }
    const qsizetype expected = expectedLength(0);
    return expected > available && expected <= kMaxReply;
}
void ReplyGatherer::emitFront(qsizetype length) {
    const QByteArray reply = m_buffer.left(length);
    m_buffer.remove(0, length);
    m_replyStartedAt = m_bufferStartedAt;
    // The bytes that stay arrived by the latest read at the latest.
    m_bufferStartedAt = m_lastReadAt;
    Q_EMIT replyReady(reply);
}

void ReplyGatherer::cutReplies(bool silent) {
    while (!m_buffer.isEmpty()) {
        qsizetype length = 0;
        if (completeFrameAt(0, length)) {
            emitFront(length);
            continue;
        }
        if (!silent && frontCanComplete()) {
            return;
        }
        // Bytes in front of a whole reply (noise, a broken reply) go on as a chunk of their own.
        bool found = false;
        for (qsizetype at = 1; at < m_buffer.size() && at < kMaxReply; ++at) {
            if (completeFrameAt(at, length)) {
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
