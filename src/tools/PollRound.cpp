// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PollRound.h"

#include "link/TransmitQueue.h"
#include "protocol/BigEndian.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace torvane {

namespace {

// The inputs reply carries one data byte per input; a reply with fewer than five bytes yields no
// values at all.
constexpr int kInputs = 5;

} // namespace

// FollowingError falls through to 0 because it is computed from the two absolute positions and
// never asked of the drive; planRound skips every quantity whose code is 0.
quint8 pollCode(PollQuantity quantity) {
    switch (quantity) {
    case PollQuantity::Speed:
        return 0x36;
    case PollQuantity::Absolute:
        return 0x37;
    case PollQuantity::Relative:
        return 0x39;
    case PollQuantity::ClosedLoopAbsolute:
        return 0x58;
    case PollQuantity::ClosedLoopRelative:
        return 0x5A;
    case PollQuantity::MotionStatus:
        return 0x3B;
    case PollQuantity::Inputs:
        return 0x42;
    case PollQuantity::FollowingError:
        break;
    }
    return 0;
}

// Speed keeps the 32-bit value as read, while every other single-number quantity goes through
// qint32, so a value with the top bit set comes out negative (0xFFFFFFFE gives -2). The default
// branch covers both positions and both closed-loop quantities.
QList<qint64> pollValues(PollQuantity quantity, const QByteArray& data) {
    switch (quantity) {
    case PollQuantity::MotionStatus:
        if (data.isEmpty()) {
            return {};
        }
        // Only the first byte counts: any nonzero value gives 1, and further bytes are ignored.
        return {data[0] != 0 ? 1 : 0};
    case PollQuantity::Inputs: {
        if (data.size() < kInputs) {
            return {};
        }
        // As the lamps read them: 1 is an input at rest, anything else an active one.
        QList<qint64> inputs;
        for (int i = 0; i < kInputs; ++i) {
            // A byte of 1 gives 0; a byte of 0, 2 or anything else gives 1.
            inputs << (quint8(data[i]) != 1 ? 1 : 0);
        }
        return inputs;
    }
    case PollQuantity::Speed:
        if (data.size() < 4) {
            return {};
        }
        return {qint64(bigEndian32At(data, 0))};
    default:
        if (data.size() < 4) {
            return {};
        }
        return {qint64(qint32(bigEndian32At(data, 0)))};
    }
}

PollRound::PollRound(PollLink& link, QObject* parent)
    : QObject(parent), m_link(link), m_exchange(link) {
    m_elapsed.start();
    // Until setClock replaces it, the time axis is milliseconds since this round was constructed.
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_nextRound.setSingleShot(true);
    // A precise timer keeps a short period close to what was set.
    m_nextRound.setTimerType(Qt::PreciseTimer);
    connect(&m_nextRound, &QTimer::timeout, this, &PollRound::startRound);
    m_foreignWait.setSingleShot(true);
    connect(&m_foreignWait, &QTimer::timeout, this, &PollRound::askNext);
    connect(&m_exchange, &QueryExchange::answered, this, &PollRound::onAnswered);
    connect(&m_exchange, &QueryExchange::timedOut, this, &PollRound::onTimedOut);
    connect(&m_exchange, &QueryExchange::lateReply, this, &PollRound::onLateReply);
    connect(&m_link, &PollLink::opened, this, &PollRound::onOpened);
    connect(&m_link, &PollLink::closed, this, &PollRound::onClosed);
}

void PollRound::setClock(std::function<qint64()> clock) {
    m_clock = std::move(clock);
    // The exchange measures in nanoseconds, so milliseconds are scaled by 1e6. The lambda reads
    // m_clock through this, so the exchange always follows the clock most recently set.
    m_exchange.setClock([this] { return m_clock() * 1'000'000; });
}

void PollRound::setTimeoutMs(int ms) {
    m_fixedTimeoutMs = ms;
    applyTimeout();
}

void PollRound::applyTimeout() {
    // Nothing measured yet: the exchange follows the line's speed as it is at each query.
    m_exchange.setTimeoutMs(m_fixedTimeoutMs > 0 || !m_roundTrips.isEmpty() ? timeoutMs() : 0);
}

int PollRound::timeoutMs() const {
    if (m_fixedTimeoutMs > 0) {
        return m_fixedTimeoutMs;
    }
    if (m_roundTrips.isEmpty()) {
        return QueryExchange::replyTimeoutMs(m_link.baudRate(), m_link.mode());
    }
    // The median is taken from a copy, so m_roundTrips keeps its arrival order for removeFirst.
    // With round trips 10, 12 and 40 ms, nth_element puts 12 at the middle, and 3 × 12 = 36 ≥ 30
    // gives 36 ms. With an even count the upper of the two middle values is used.
    QList<double> sorted = m_roundTrips;
    const auto middle = sorted.begin() + sorted.size() / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    return std::max(kMinTimeoutMs, int(std::ceil(kTimeoutPerRoundTrip * *middle)));
}

void PollRound::measured(double replyMs) {
    // The timeout is read before the new value goes in, so replyTimingChanged fires only when the
    // timeout actually moves.
    const int before = timeoutMs();
    m_roundTrips << replyMs;
    if (m_roundTrips.size() > kRecentReplies) {
        m_roundTrips.removeFirst();
    }
    applyTimeout();
    if (timeoutMs() != before) {
        Q_EMIT replyTimingChanged();
    }
}

void PollRound::setPeriodMs(int ms) {
    // For example, 20000 becomes 10000 and -5 becomes 0.
    m_periodMs = std::clamp(ms, kMinPeriodMs, kMaxPeriodMs);
}

void PollRound::setQuantities(const QList<PollQuantity>& quantities) {
    m_chosen = quantities;
    m_followingError = quantities.contains(PollQuantity::FollowingError);
    // When polling is stopped, the plan is rebuilt right away. When polling is running with
    // nothing asked, the round restarts. Otherwise the next startRound picks up the change, so
    // m_asked stays fixed while m_next indexes it.
    if (!m_running) {
        planRound();
    } else if (m_asked.isEmpty()) {
        // Nothing was asked: the round starts again with what is chosen now.
        startRound();
    }
}

void PollRound::setAddresses(const QList<quint8>& addresses) {
    m_addresses = addresses;
    if (!m_running) {
        planRound();
    }
}

// The plan is ordered by address first. Addresses {1,2} with {Speed, FollowingError} give six
// queries: Speed, Absolute and ClosedLoopAbsolute for address 1, then the same three for address
// 2. Each quantity is tested once, so nothing is added twice.
void PollRound::planRound() {
    m_asked.clear();
    for (const quint8 address : std::as_const(m_addresses)) {
        for (int i = 0; i < kPollQuantityCount; ++i) {
            const auto quantity = PollQuantity(i);
            const bool needed =
                m_chosen.contains(quantity) ||
                (m_followingError && (quantity == PollQuantity::Absolute ||
                                      quantity == PollQuantity::ClosedLoopAbsolute));
            if (needed && pollCode(quantity) != 0) {
                m_asked << Query{address, quantity};
            }
        }
    }
}

void PollRound::start() {
    if (m_running) {
        return;
    }
    planRound();
    // With nothing to ask, polling never counts as running.
    if (m_asked.isEmpty()) {
        return;
    }
    m_running = true;
    m_timeouts = 0;
    m_late = 0;
    m_roundTrips.clear();
    applyTimeout();
    Q_EMIT replyTimingChanged();
    startRound();
}

void PollRound::stop() {
    m_running = false;
    pause();
}

// m_running is left as it was, so onOpened can resume a round that closing the port interrupted.
void PollRound::pause() {
    m_nextRound.stop();
    m_foreignWait.stop();
    m_exchange.abandon();
    // Whatever waited goes out now: nothing holds it any more.
    releaseHeld();
}

void PollRound::onClosed() {
    if (m_running) {
        pause();
    }
}

void PollRound::onOpened() {
    if (!m_running) {
        return;
    }
    // Maybe another line, or another speed: the round trips are measured afresh.
    m_roundTrips.clear();
    applyTimeout();
    Q_EMIT replyTimingChanged();
    // Pausing first abandons any query left in flight and sends the held frames before the fresh
    // round begins.
    pause();
    startRound();
}

// A frame aimed at an address makes the exchange forget any given-up query to that address, so the
// reply to this frame is not swallowed as late. The poll's own query is skipped, because sending()
// is then true.
bool PollRound::holdForLater(const Frame& frame, std::function<void()> send) {
    // Its reply must reach the window, not pass for the late answer to a query given up on.
    if (const Addressee asked = addresseeOf(frame); !m_exchange.sending() && asked.address) {
        m_exchange.forgetLate(*asked.address, *asked.code);
    }
    // Returns false, meaning the frame may go now, in these cases: polling is not running,
    // releaseHeld is sending (this stops held frames from being held again), no query is in
    // flight, the query itself is being sent, or the frame is a stop command.
    if (!m_running || m_releasing || !m_exchange.busy() || m_exchange.sending() ||
        isStopCommand(frame)) {
        return false;
    }
    m_held << std::move(send);
    return true;
}

ReplyFate PollRound::offerReply(const Frame& reply) {
    const ReplyFate fate = m_exchange.offer(reply);
    if (fate != ReplyFate::Other) {
        return fate;
    }
    // The reply to a frame sent between two queries: polling goes on.
    if (m_foreignWait.isActive()) {
        m_foreignWait.stop();
        askNext();
    }
    return fate;
}

void PollRound::startRound() {
    if (!isAsking()) {
        return;
    }
    // Quantities chosen while polling join here, between two rounds.
    planRound();
    m_roundStartedAt = m_clock();
    m_next = 0;
    // Positions are cleared at the start of each round, so a following error only pairs values
    // from the same round.
    m_absolute.clear();
    m_closedLoopAbsolute.clear();
    if (m_asked.isEmpty()) {
        // Nothing to ask: the round waits for a quantity to be chosen.
        return;
    }
    askNext();
}

void PollRound::askNext() {
    if (!isAsking()) {
        return;
    }
    if (m_next >= m_asked.size()) {
        finishRound();
        return;
    }
    m_exchange.ask(m_asked[m_next].address, pollCode(m_asked[m_next].quantity));
}

// A failure reply brings empty data. Its round trip still counts toward the timeout, but nothing
// is sampled or stored. Positions are kept for the following error even when they were not chosen
// themselves.
void PollRound::onAnswered(const QByteArray& data, double replyMs) {
    measured(replyMs);
    const auto [address, quantity] = m_asked[m_next];
    const QList<qint64> values = pollValues(quantity, data);
    const qint64 at = m_clock();
    if (!values.isEmpty()) {
        if (quantity == PollQuantity::Absolute) {
            m_absolute.insert(address, values.first());
        } else if (quantity == PollQuantity::ClosedLoopAbsolute) {
            m_closedLoopAbsolute.insert(address, values.first());
        }
        if (m_chosen.contains(quantity)) {
            Q_EMIT sampled(quantity, at, values, address);
        }
    }
    afterQuery();
}

void PollRound::onTimedOut() {
    ++m_timeouts;
    Q_EMIT timedOut(m_asked[m_next].quantity, m_clock(), m_asked[m_next].address);
    afterQuery();
}

void PollRound::onLateReply(double replyMs) {
    ++m_late;
    // A reply slower than the timeout is what the timeout must learn from.
    measured(replyMs);
    // This is emitted even when measured left the timeout unchanged, because the late count itself
    // moved.
    Q_EMIT replyTimingChanged();
}

// The index moves past the query just finished before anything else happens, so askNext or the
// wait for held frames continues with the next one.
void PollRound::afterQuery() {
    ++m_next;
    if (m_held.isEmpty()) {
        askNext();
        return;
    }
    releaseHeld();
    // Their replies come before the next query (or their silence does).
    m_foreignWait.start(QueryExchange::replyTimeoutMs(m_link.baudRate(), m_link.mode()) +
                        TransmitQueue::kWindowMs);
}

void PollRound::releaseHeld() {
    // While this flag is set, holdForLater lets frames through, so a send that goes through
    // holdForLater again goes out at once instead of landing back in m_held.
    m_releasing = true;
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto& send : held) {
        send();
    }
    m_releasing = false;
}

void PollRound::finishRound() {
    if (m_followingError) {
        for (const quint8 address : std::as_const(m_addresses)) {
            const auto absolute = m_absolute.constFind(address);
            const auto closedLoop = m_closedLoopAbsolute.constFind(address);
            if (absolute != m_absolute.cend() && closedLoop != m_closedLoopAbsolute.cend()) {
                // This is absolute minus closed-loop absolute for each address that returned both
                // this round; 1000 and 990 give 10.
                Q_EMIT sampled(PollQuantity::FollowingError, m_clock(), {*absolute - *closedLoop},
                               address);
            }
        }
    }
    // roundFinished is emitted even when the port has just closed. Only the pacing of the next
    // round is skipped.
    Q_EMIT roundFinished();
    if (!isAsking()) {
        return;
    }
    const qint64 spent = m_clock() - m_roundStartedAt;
    // With a 100 ms period, a round that took 40 ms waits 60 ms. One that took 130 ms is followed
    // at once.
    m_nextRound.start(int(std::max<qint64>(0, m_periodMs - spent)));
}

} // namespace torvane
