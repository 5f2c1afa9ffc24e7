// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/PollLink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

namespace torvane {

// One query at a time over a PollLink: sends it, waits for the reply from the same address
// to the same command (a register read reply in PLC mode) or for the timeout, never longer.
class QueryExchange : public QObject {
    Q_OBJECT
public:
    explicit QueryExchange(PollLink& link, QObject* parent = nullptr);

    // Silence after the last byte sent that counts as no reply: 3 character times + 20 ms,
    // at least 30 ms, plus the time the longest query reply takes on the line.
    static int replyTimeoutMs(qint32 baudRate, ProtocolMode mode);

    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Replaces the reply timeout (0: the one the line's speed gives).
    void setTimeoutMs(int ms) { m_timeoutOverrideMs = ms; }

    bool busy() const { return m_pending.has_value(); }
    // True while the query itself is being handed to the link.
    bool sending() const { return m_sending; }
    void ask(quint8 address, quint8 code);
    // Forgets the query in flight without a signal.
    void abandon();
    // True when the chunk answers the query in flight (it is then finished).
    bool offer(const QByteArray& chunk);
    // True when the chunk would answer the query in flight; nothing changes.
    bool awaits(const QByteArray& chunk) const;

    // The data bytes of a reply to `code` from `address`, or nothing when the chunk is not
    // that reply. A failure reply gives an empty array with `failed` set.
    static std::optional<QByteArray> replyData(const QByteArray& chunk, quint8 address, quint8 code,
                                               ProtocolMode mode, bool plcMode,
                                               bool* failed = nullptr);

Q_SIGNALS:
    // `data` empty when the driver answered with a failure; `replyMs` from the last byte sent.
    void answered(const QByteArray& data, double replyMs);
    void timedOut();

private:
    struct Pending {
        quint8 address;
        quint8 code;
        QByteArray frame;
        bool written;
    };
    void onWritten(const QByteArray& frame);
    void onTimeout();
    int timeoutMs() const;

    PollLink& m_link;
    std::optional<Pending> m_pending;
    QTimer m_timer;
    QElapsedTimer m_sinceWritten;
    bool m_quiet = false;
    bool m_sending = false;
    int m_timeoutOverrideMs = 0;
};

} // namespace torvane
