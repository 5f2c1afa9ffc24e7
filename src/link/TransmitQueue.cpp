// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TransmitQueue.h"

#include "link/SessionClock.h"
#include "protocol/DriverCommands.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <chrono>
#include <utility>

namespace torvane {

namespace {

constexpr qint64 kNsPerSecond = 1'000'000'000;
constexpr qint64 kNsPerMs = 1'000'000;
// After a discard the UART still sends what its own buffer holds (16 bytes on the common
// 16550), cutting a frame short. A stop written right behind it would reach the drive as
// one run of bytes with the cut frame and fail its check: it waits for that buffer to empty
// and for an inter-frame gap (3.5 character times, rounded up).
constexpr qint64 kUartBufferBytes = 16;
constexpr qint64 kGapBytes = 4;

qint64 steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool isStopCommand(const Frame& frame) {
    return frame.code &&
           (*frame.code == DriverCode::StopNow || *frame.code == DriverCode::StopDecelerating);
}

TransmitQueue::TransmitQueue(Port port, QObject* parent)
    : QObject(parent), m_port(std::move(port)), m_clock(steadyNow) {
    m_drain.setSingleShot(true);
    m_drain.setTimerType(Qt::PreciseTimer);
    connect(&m_drain, &QTimer::timeout, this, &TransmitQueue::pump);
}

void TransmitQueue::reset(qint32 baudRate) {
    const bool producerWaited = !m_waiting.isEmpty();
    m_waiting.clear();
    m_inPort.clear();
    m_inDriver.clear();
    m_handedBytes = 0;
    m_pendingStop.reset();
    m_drain.stop();
    m_lineFreeAtNs = 0;
    m_stopOnLineAtNs = 0;
    m_bytesPerSecond = std::max<qint64>(1, baudRate / kBitsPerByte);
    m_capacity = std::max<qint64>(1, m_bytesPerSecond * kWindowMs / 1000);
    // A run that waited for room must not stay held by frames that are gone.
    if (producerWaited) {
        Q_EMIT roomAvailable();
    }
}

void TransmitQueue::enqueue(const Transmission& transmission) {
    m_waiting.append(transmission);
    pump();
}

TransmitQueue::Dropped TransmitQueue::jump(const Transmission& stop) {
    const qint64 busy = portBacklog();
    bool cut = false;
    const Dropped dropped = dropAll(busy, &cut);
    if (m_pendingStop) {
        // A stop already waits for the line to fall silent; it goes first anyway.
        return dropped;
    }
    if (cut && busy > 0) {
        m_pendingStop = stop;
        m_stopDueNs = m_clock() + lineTimeNs(std::min(busy, kUartBufferBytes) + kGapBytes);
        pump();
        return dropped;
    }
    sendStop(stop);
    return dropped;
}

void TransmitQueue::sendStop(const Transmission& stop) {
    if (handOver(stop)) {
        m_stopOnLineAtNs = m_lineFreeAtNs;
        if (m_port.flush) {
            m_port.flush();
        }
    }
}

TransmitQueue::Dropped TransmitQueue::discard() {
    const Dropped dropped = dropAll(portBacklog());
    if (m_pendingStop) {
        pump();
    }
    return dropped;
}

qint64 TransmitQueue::queuedBytes() const {
    qint64 bytes = 0;
    for (const Transmission& waiting : m_waiting) {
        bytes += waiting.outgoing.size();
    }
    for (const InPort& handed : m_inPort) {
        bytes += handed.unwritten;
    }
    return bytes;
}

qint64 TransmitQueue::portBacklog() const {
    return std::max(m_port.held ? m_port.held() : 0, lineBacklog());
}

void TransmitQueue::bytesWritten(qint64 count) {
    while (count > 0 && !m_inPort.isEmpty()) {
        InPort& head = m_inPort.first();
        const qint64 taken = std::min(count, head.unwritten);
        head.unwritten -= taken;
        count -= taken;
        if (head.unwritten == 0) {
            const InPort done = m_inPort.takeFirst();
            m_inDriver.append(done.end);
            Q_EMIT written(done.transmission);
        }
    }
    // Reported from inside a hand-over: the caller goes on handing over.
    if (!m_handingOver) {
        pump();
    }
}

void TransmitQueue::pump() {
    m_drain.stop();
    if (m_pendingStop) {
        const qint64 remainingNs = m_stopDueNs - m_clock();
        if (remainingNs > 0) {
            m_drain.start(int((remainingNs + kNsPerMs - 1) / kNsPerMs));
            return;
        }
        sendStop(*std::exchange(m_pendingStop, std::nullopt));
    }
    bool handed = false;
    while (!m_waiting.isEmpty()) {
        const qint64 backlog = portBacklog();
        forgetLeft(backlog);
        const qint64 excess = backlog + m_waiting.first().outgoing.size() - m_capacity;
        // A frame larger than the window still goes out alone on an idle line.
        if (backlog > 0 && excess > 0) {
            m_drain.start(int(std::max<qint64>(1, (lineTimeNs(excess) + kNsPerMs - 1) / kNsPerMs)));
            break;
        }
        handOver(m_waiting.takeFirst());
        handed = true;
    }
    if (handed && m_waiting.isEmpty()) {
        Q_EMIT roomAvailable();
    }
}

bool TransmitQueue::handOver(const Transmission& transmission) {
    const qint64 size = transmission.outgoing.size();
    if (size == 0) {
        return false;
    }
    // Listed before the write: the port may report the bytes written from inside it.
    m_inPort.append({transmission, size, m_handedBytes + size});
    m_inPort.last().transmission.handedAt = SessionClock::now();
    const auto& write =
        transmission.atOnce && m_port.writeAtOnce ? m_port.writeAtOnce : m_port.write;
    const QScopedValueRollback handing(m_handingOver, true);
    if (!write(transmission.outgoing)) {
        m_inPort.removeLast();
        return false;
    }
    m_handedBytes += size;
    m_lineFreeAtNs = std::max(m_clock(), m_lineFreeAtNs) + lineTimeNs(size);
    return true;
}

qint64 TransmitQueue::lineBacklog() const {
    const qint64 remainingNs = m_lineFreeAtNs - m_clock();
    if (remainingNs <= 0) {
        return 0;
    }
    return (remainingNs * m_bytesPerSecond + kNsPerSecond - 1) / kNsPerSecond;
}

qint64 TransmitQueue::lineTimeNs(qint64 bytes) const {
    return bytes * kNsPerSecond / m_bytesPerSecond;
}

void TransmitQueue::forgetLeft(qint64 backlog) {
    const qint64 left = m_handedBytes - backlog;
    while (!m_inDriver.isEmpty() && m_inDriver.first() <= left) {
        m_inDriver.removeFirst();
    }
}

TransmitQueue::Dropped TransmitQueue::dropAll(qint64 backlog, bool* portDiscarded) {
    const bool producerWaited = !m_waiting.isEmpty();
    Dropped dropped{int(m_waiting.size()), 0};
    m_waiting.clear();
    m_drain.stop();
    if (m_clock() >= m_stopOnLineAtNs) {
        // Frames the driver took whole before the drop are written (and logged) first.
        if (m_port.discard) {
            const QScopedValueRollback handing(m_handingOver, true);
            m_port.discard();
        }
        forgetLeft(backlog);
        dropped.handedToDriver = int(m_inDriver.size());
        dropped.frames += int(m_inPort.size()) + dropped.handedToDriver;
        m_inPort.clear();
        m_inDriver.clear();
        if (portDiscarded != nullptr) {
            *portDiscarded = true;
        }
        // What the driver held is gone with it: the line is free for the next frame.
        m_lineFreeAtNs = 0;
    }
    if (producerWaited) {
        Q_EMIT roomAvailable();
    }
    return dropped;
}

} // namespace torvane
