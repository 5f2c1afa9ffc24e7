// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameSplitter.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace torvane {

// Gathers the bytes of the line into whole replies before they are decoded. The operating
// system hands bytes over in whatever pieces it likes (a 9-byte reply at 9600 baud comes in
// several reads, two replies can come in one), so the pieces are cut into replies where the
// FrameSplitter finds a whole one with a right checksum. Each goes on as a Frame with its
// checksum verdict, read once here: nothing after the gatherer checks a checksum again.
//  - a reply at the front that can still complete is waited for; bytes before a complete
//    reply that cannot become one are handed on alone;
//  - whatever has gathered is handed on when the line stays silent past the gap;
//  - no reply exceeds 512 bytes.
class ReplyGatherer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxReply = FrameSplitter::kMaxChunk;

    explicit ReplyGatherer(QObject* parent = nullptr);

    void setPlcMode(bool on) {
        m_splitter.setTraffic(on ? FrameSplitter::Traffic::PlcReplies
                                 : FrameSplitter::Traffic::Replies);
    }
    bool plcMode() const { return m_splitter.traffic() == FrameSplitter::Traffic::PlcReplies; }
    // The silence that ends a reply depends on the line speed.
    void setBaudRate(qint32 baud);
    // A gap set outright (a network port's, which pieces of a reply may take longer to cross).
    void setGapMs(int ms) { m_gap.setInterval(ms); }
    int gapMs() const { return m_gap.interval(); }

    void feed(const QByteArray& bytes);
    // Bytes wait for the rest of their reply or for the gap: until they are handed on, when
    // the next bytes come matters.
    bool holdsBytes() const { return !m_buffer.isEmpty(); }
    // Drops anything gathered (the port was closed).
    void reset();
    // While replyReady is being handled: when the reply's first byte was read from the port
    // (SessionClock microseconds).
    qint64 replyStartedAt() const { return m_replyStartedAt; }

Q_SIGNALS:
    void replyReady(const Frame& reply);

private:
    bool frontCanComplete() const;
    // `silent`: the line has been quiet past the gap, so nothing at the front can grow.
    void cutReplies(bool silent);
    void flush();
    // A reply the splitter found whole, or bytes no check has cut (read here).
    void emitFront(Frame reply);
    void emitFront(qsizetype length);

    QByteArray m_buffer;
    QTimer m_gap;
    FrameSplitter m_splitter{FrameSplitter::Traffic::Replies};
    qint64 m_bufferStartedAt = 0; // the read that made the buffer non-empty
    qint64 m_lastReadAt = 0;
    qint64 m_replyStartedAt = 0;
};

} // namespace torvane
