// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/QueryExchange.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace torvane {

// Asks every address of a range at every chosen speed with the handshake, one at a time,
// each answered or timed out before the next; the line's own speed is set back at the end.
// Most addresses are silent, so the wait for a reply sets the pace: it is the line time of
// the request and of its reply plus the drives' reply delay, all in character times at the
// speed being scanned. A reply that comes after its wait is still taken as a drive found,
// up to a wait as long as any query's after the last address of each speed.
class BusScan : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstAddress = 1;
    static constexpr int kLastAddress = 247;

    // Sets the line to a speed; false when the port refused it.
    using SpeedSetter = std::function<bool(qint32 baudRate)>;

    BusScan(PollLink& link, SpeedSetter setSpeed, QObject* parent = nullptr);

    void setQuiet(bool quiet) { m_exchange.setQuiet(quiet); }
    // Replaces the wait for a reply (0: the one the speed gives, replyWaitMs).
    void setTimeoutMs(int ms) { m_fixedTimeoutMs = ms; }

    // A drive answers within this many character times after the request's last byte: the
    // 3.5 characters of silence a Modbus-style drive keeps before answering, and 1.5 for its
    // work. Longer would cost every silent address the same again.
    static constexpr int kReplyDelayChars = 5;
    // The wait from the request's hand-over to the driver (its bytes then still have to
    // cross the line) that counts as no drive at that address: the line time of the request
    // and of the handshake reply plus the reply delay, in whole milliseconds up. `plc`: the
    // request goes as a register read.
    static int replyWaitMs(qint32 baudRate, ProtocolMode mode, bool plc = false);
    // The wait for the reply to the query in flight.
    int waitMs() const { return m_exchange.timeoutMs(); }

    // False (nothing starts) for an empty list or a range outside 1..247.
    bool start(const QList<qint32>& speeds, int firstAddress, int lastAddress);
    void cancel();
    bool isRunning() const { return m_running; }
    int total() const { return int(m_speeds.size()) * (m_last - m_first + 1); }
    int done() const { return m_done; }

    // A reply from the line: true when it answered a handshake (in flight, or given up on).
    bool offerReply(const Frame& reply) { return m_exchange.offer(reply) != ReplyFate::Other; }

Q_SIGNALS:
    void found(quint8 address, qint32 baudRate, double replyMs);
    void progressed(int done, int total);
    // `problem` is empty unless the scan could not go on (a speed refused).
    void finished(bool cancelled, const QString& problem);

private:
    void askNext();
    void onAnswered(const QByteArray& data, double replyMs);
    void onTimedOut();
    void onLateReply(double replyMs, quint8 address);
    void advance();
    void nextSpeed();
    void finish(bool cancelled, const QString& problem);

    PollLink& m_link;
    QueryExchange m_exchange;
    QTimer m_speedEnd; // after the last address of a speed
    SpeedSetter m_setSpeed;
    QList<qint32> m_speeds;
    int m_first = 1;
    int m_last = 0;
    qsizetype m_speedIndex = 0;
    int m_address = 0;
    int m_done = 0;
    // The slowest reply of this scan so far, in ms: a busy computer's pace.
    double m_slowestReplyMs = 0;
    int m_fixedTimeoutMs = 0;
    qint32 m_ownSpeed = 0;
    bool m_running = false;
};

} // namespace torvane
