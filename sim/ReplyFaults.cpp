// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyFaults.h"

#include <utility>

namespace torvane {

namespace {

bool isEvery(qint64 count, int every) {
    return every > 0 && count % every == 0;
}

// Inverts the checksum: the two CRC bytes of an RTU frame, the LRC digits of an ASC frame.
void corruptChecksum(QByteArray& frame) {
    if (frame.startsWith(':') && frame.size() >= 5) {
        const qsizetype at = frame.size() - 4;
        const QByteArray lrc = QByteArray::fromHex(frame.mid(at, 2));
        const auto inverted = static_cast<char>(~static_cast<quint8>(lrc.isEmpty() ? 0 : lrc[0]));
        frame.replace(at, 2, QByteArray(1, inverted).toHex().toUpper());
    } else if (frame.size() >= 2) {
        frame[frame.size() - 1] = static_cast<char>(~static_cast<quint8>(frame.back()));
        frame[frame.size() - 2] = static_cast<char>(~static_cast<quint8>(frame[frame.size() - 2]));
    }
}

} // namespace

ReplyFaults::ReplyFaults(FaultOptions options) : m_options(std::move(options)) {}

QList<ScheduledPiece> ReplyFaults::schedule(QByteArray frame, QByteArrayView trailer) {
    if (frame.isEmpty()) {
        return {};
    }
    ++m_replies;
    if (isEvery(m_replies, m_options.dropEvery)) {
        return {};
    }
    if (isEvery(m_replies, m_options.corruptEvery)) {
        corruptChecksum(frame);
    }
    frame.append(trailer.data(), trailer.size());
    frame.append(m_options.extraBytes);
    if (m_options.splitBytes <= 0) {
        return {{m_options.replyDelayMs, frame}};
    }
    QList<ScheduledPiece> pieces;
    for (qsizetype at = 0; at < frame.size(); at += m_options.splitBytes) {
        pieces.append({pieces.isEmpty() ? m_options.replyDelayMs : m_options.splitPauseMs,
                       frame.mid(at, m_options.splitBytes)});
    }
    return pieces;
}

} // namespace torvane
