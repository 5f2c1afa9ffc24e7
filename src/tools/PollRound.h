// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/QueryExchange.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace torvane {

// The quantities a poll round can ask for, in the order a round asks them.
enum class PollQuantity {
    Speed,              // 0x36, pulses/s
    Absolute,           // 0x37, pulses
    Relative,           // 0x39, pulses
    ClosedLoopAbsolute, // 0x58
    ClosedLoopRelative, // 0x5A
    MotionStatus,       // 0x3B, 1 while moving
    Inputs,             // 0x42, IN1..IN5, 1 = active
    FollowingError,     // absolute - closed-loop absolute, both from the same round
};
inline constexpr int kPollQuantityCount = 8;

// Command code a quantity is asked with; 0 for the derived following error.
quint8 pollCode(PollQuantity quantity);
// The values a reply's data bytes give: one number, or five inputs. Empty when too short.
QList<qint64> pollValues(PollQuantity quantity, const QByteArray& data);

// Polls one or more drivers: every period a round asks each chosen quantity of each address
// once, one query after the previous one's reply or timeout. A round that outlasts the
// period is followed at once by the next; with a period of 0 the next query goes out as
// soon as the previous reply is complete, as fast as the line allows. Frames that others want sent
// while a query is in flight are held and sent between two queries, and their replies are waited
// for (or their timeout) before polling goes on; a stop is never held. A reply that comes after its
// query timed out is taken off the line and counted as late, never sampled. The timeout follows the
// measured round trip. While the port is closed nothing is asked; polling goes on when it opens.
class PollRound : public QObject {
    Q_OBJECT
public:
    // 0: as fast as the line allows.
    static constexpr int kMinPeriodMs = 0;
    static constexpr int kMaxPeriodMs = 10000;
    // The timeout is this many times the median of the last kRecentReplies round trips,
    // at least kMinTimeoutMs.
    static constexpr int kTimeoutPerRoundTrip = 3;
    static constexpr int kMinTimeoutMs = 30;
    static constexpr int kRecentReplies = 15;

    explicit PollRound(PollLink& link, QObject* parent = nullptr);

    // Milliseconds on the samples' time axis, for the round trips and the rounds' pacing
    // (tests give their own).
    void setClock(std::function<qint64()> clock);

    void setAddress(quint8 address) { setAddresses({address}); }
    // Asked in this order, every chosen quantity of one address before the next address.
    void setAddresses(const QList<quint8>& addresses);
    const QList<quint8>& addresses() const { return m_addresses; }
    // Clamped to kMinPeriodMs..kMaxPeriodMs.
    void setPeriodMs(int ms);
    int periodMs() const { return m_periodMs; }
    // The following error needs both positions: they are asked for when it is chosen. While
    // polling, a change applies from the next round on.
    void setQuantities(const QList<PollQuantity>& quantities);
    void setQuiet(bool quiet) { m_exchange.setQuiet(quiet); }
    // A fixed timeout in place of the measured one (0: measured again).
    void setTimeoutMs(int ms);
    // The timeout now: before any reply was measured the one the line's speed gives.
    int timeoutMs() const;

    // Runs until stop(); while the port is closed it waits for it to open.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Running, and asking (the port is open).
    bool isAsking() const { return m_running && m_link.isOpen(); }
    qint64 timeouts() const { return m_timeouts; }
    qint64 lateReplies() const { return m_late; }

    // A frame someone else wants on the line, as the link read it: true when it has been
    // taken to be sent between two queries by `send`, false when it may go now.
    bool holdForLater(const Frame& frame, std::function<void()> send);
    // A reply from the line: whether it answered the query in flight, one given up on, or
    // neither.
    ReplyFate offerReply(const Frame& reply);
    // True when the reply would answer the query in flight.
    bool awaitsReply(const Frame& reply) const { return m_exchange.awaits(reply); }

Q_SIGNALS:
    void sampled(PollQuantity quantity, qint64 atMs, const QList<qint64>& values, quint8 address);
    // No reply in time: a gap in the line of that quantity.
    void timedOut(PollQuantity quantity, qint64 atMs, quint8 address);
    void roundFinished();
    // The count of late replies or the timeout changed.
    void replyTimingChanged();

private:
    void startRound();
    void askNext();
    void onAnswered(const QByteArray& data, double replyMs);
    void onTimedOut();
    void onLateReply(double replyMs);
    void measured(double replyMs);
    void applyTimeout();
    void onOpened();
    void onClosed();
    // Ends the query in flight and the waits between queries.
    void pause();
    void afterQuery();
    void releaseHeld();
    void finishRound();
    // The (address, quantity) pairs a round asks, from the chosen addresses and quantities.
    void planRound();

    PollLink& m_link;
    QueryExchange m_exchange;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_nextRound;
    QTimer m_foreignWait;
    struct Query {
        quint8 address;
        PollQuantity quantity;
    };
    QList<quint8> m_addresses{1};
    int m_periodMs = 100;
    QList<PollQuantity> m_chosen;
    QList<Query> m_asked;
    bool m_followingError = false;
    bool m_running = false;
    bool m_releasing = false;
    qsizetype m_next = 0;
    qint64 m_roundStartedAt = 0;
    // The positions of this round, per address, for the following error.
    QHash<quint8, qint64> m_absolute;
    QHash<quint8, qint64> m_closedLoopAbsolute;
    QList<std::function<void()>> m_held;
    qint64 m_timeouts = 0;
    qint64 m_late = 0;
    QList<double> m_roundTrips; // the most recent last
    int m_fixedTimeoutMs = 0;
};

} // namespace torvane
