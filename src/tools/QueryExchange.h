// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "tools/PollLink.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace torvane {

// What became of a reply offered to an exchange.
enum class ReplyFate {
    Other,  // not an answer to any of its queries
    Answer, // answered the query in flight
    Late,   // answered a query already given up on: taken off the line, nothing else
};

// One query at a time over a PollLink: sends it, waits for the reply from the same address
// to the same command (a register read reply in PLC mode) or for the timeout, never longer.
// A query given up on is remembered for a while, so its reply, should it come after all, is
// known for what it is and not taken for anyone else's.
class QueryExchange : public QObject {
    Q_OBJECT
public:
    explicit QueryExchange(PollLink& link, QObject* parent = nullptr);

    // Monotonic nanoseconds the round trips are measured with (tests give their own).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Silence after the last byte sent that counts as no reply: 3 character times + 20 ms,
    // at least 30 ms, plus the time the longest query reply takes on the line.
    static int replyTimeoutMs(qint32 baudRate, ProtocolMode mode);

    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Replaces the reply timeout (0: the one the line's speed gives).
    void setTimeoutMs(int ms) { m_timeoutOverrideMs = ms; }
    // The reply timeout in force, from the last byte of the query sent.
    int timeoutMs() const;

    bool busy() const { return m_pending.has_value(); }
    // True while the query itself is being handed to the link.
    bool sending() const { return m_sending; }
    // The last answer was the driver's failure reply (its data is then empty, as is an
    // acknowledgement's).
    bool lastAnswerFailed() const { return m_lastFailed; }
    // `data`: the query's own argument (an input number), or none.
    void ask(quint8 address, quint8 code, QByteArrayView data = {});
    // Gives up on the query in flight without a signal.
    void abandon();
    // Answer: the reply (as the link gathered it, with its checksum verdict) answers the query
    // in flight (it is then finished). Late: it answers one given up on.
    ReplyFate offer(const Frame& reply);
    // Another frame asked `address` for `code` (any code in PLC mode, whose replies all look
    // alike): a reply to it is the asker's, not a late one.
    void forgetLate(quint8 address, quint8 code);
    // True when the reply would answer the query in flight; nothing changes.
    bool awaits(const Frame& reply) const;

    // The data bytes of a reply to `code` from `address`, or nothing when the frame is not
    // that reply. A failure reply gives an empty array with `failed` set.
    static std::optional<QByteArray> replyData(const Frame& reply, quint8 address, quint8 code,
                                               ProtocolMode mode, bool plcMode,
                                               bool* failed = nullptr);

Q_SIGNALS:
    // `data` empty when the driver answered with a failure; `replyMs` from the last byte sent.
    void answered(const QByteArray& data, double replyMs);
    void timedOut();
    // A reply to a query given up on, from `address`; `replyMs` from the last byte of that
    // query sent.
    void lateReply(double replyMs, quint8 address);

private:
    struct Pending {
        quint8 address;
        quint8 code;
        QByteArray frame;
        bool written;
        qint64 writtenAtNs;
    };
    void onWritten(const QByteArray& frame);
    void onTimeout();
    // Remembers the query in flight as given up on, when it went out (only then can a reply
    // come).
    void giveUp();
    void forgetOlderThan(qint64 ns);
    bool matches(const Frame& reply, const Pending& query, bool* failed = nullptr) const;

    PollLink& m_link;
    std::optional<Pending> m_pending;
    // Queries given up on, oldest first, with when that happened.
    QList<QPair<Pending, qint64>> m_givenUp;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    bool m_quiet = false;
    bool m_sending = false;
    bool m_lastFailed = false;
    int m_timeoutOverrideMs = 0;
};

} // namespace torvane
