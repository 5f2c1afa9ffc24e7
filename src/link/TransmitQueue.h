// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace torvane {

// One frame on its way to the line: the frame as asked, read (it names the command in the
// log) and the bytes that go out (the mapped request in PLC mode).
struct Transmission {
    Frame frame;
    QByteArray outgoing;
    bool plcMode = false;
    bool logged = true;  // false: counted but not written in the log
    bool atOnce = false; // a click's request: written inside the click's handler
    // SessionClock microseconds taken just before the bytes went to the port: a reply can be
    // read before the port reports its request written, never before it was handed over.
    qint64 handedAt = 0;
};

// The queue towards the line. The port and its driver are given at most about 100 ms of
// line time at once (at least one frame); the rest waits here, in order, so a stop never
// sits behind seconds of earlier traffic. Stop frames jump the queue: what is queued and
// not yet written is dropped and the stop goes out at once.
//
// What the port still holds is the larger of what it reports (its own buffer plus the
// driver's output queue) and what a line at the set rate cannot have carried yet: a
// pseudo-terminal, or a driver that does not report its queue, reports nothing.
class TransmitQueue : public QObject {
    Q_OBJECT
public:
    struct Port {
        // Hands bytes to the port; false when it refuses them.
        std::function<bool(const QByteArray& bytes)> write;
        // Bytes the port and its driver report as not yet on the line.
        std::function<qint64()> held;
        // Drops whatever the port and its driver hold; may first report bytes written that
        // the driver had already taken.
        std::function<void()> discard;
        // Hands what the port buffers to the driver now, without waiting.
        std::function<void()> flush;
        // Same, but the bytes reach the driver inside the call when the port holds nothing
        // else (a click's request, which should not wait for the event loop).
        std::function<bool(const QByteArray& bytes)> writeAtOnce;
    };
    using Clock = std::function<qint64()>; // monotonic nanoseconds

    explicit TransmitQueue(Port port, QObject* parent = nullptr);
    // Replaces the monotonic clock (tests step time by hand).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Bits per byte on the line: start, eight data bits, stop.
    static constexpr int kBitsPerByte = 10;
    static constexpr int kWindowMs = 100;

    // Sets the rate the line carries and forgets everything queued (the port was opened,
    // closed or lost).
    void reset(qint32 baudRate);
    qint64 capacity() const { return m_capacity; }

    // Queues a frame behind the others; it goes out when there is room.
    void enqueue(const Transmission& transmission);
    // What a drop took. The driver's output is dropped with the queue, so frames it had taken
    // whole (and reported written) are counted too while their bytes may not all have left:
    // what the driver still reported holding, or what a line at the set rate cannot have
    // carried yet.
    struct Dropped {
        int frames = 0;         // all frames dropped, or perhaps dropped
        int handedToDriver = 0; // of them: reported written, perhaps still in the driver
    };

    // Drops everything queued and not yet written, then writes `stop`: at once on a quiet
    // line, or once a frame cut short by the drop has left the UART and the line has been
    // silent for an inter-frame gap. A stop on its way is never dropped: until the line has
    // carried it, later drops take only the frames that wait here.
    Dropped jump(const Transmission& stop);
    // Drops everything queued and not yet written.
    Dropped discard();

    // True when nothing waits here: a producer may hand over its next frame. A producer
    // told no waits for roomAvailable().
    bool hasRoom() const { return m_waiting.isEmpty(); }
    // Bytes queued here and not yet written by the port: what a stop would drop.
    qint64 queuedBytes() const;
    // The larger of what the port reports and what the line cannot have carried yet.
    qint64 portBacklog() const;

    // The port wrote `count` bytes to its driver.
    void bytesWritten(qint64 count);
    // Hands over what fits now; called again by the queue's own timer when the line drains.
    void pump();

Q_SIGNALS:
    // All bytes of a frame reached the port's driver.
    void written(const Transmission& transmission);
    // The last waiting frame went to the port, or waiting frames were dropped.
    void roomAvailable();

private:
    struct InPort {
        Transmission transmission;
        qint64 unwritten;
        qint64 end; // where its last byte lies in the stream handed to the port
    };
    bool handOver(const Transmission& transmission);
    qint64 lineBacklog() const;
    qint64 lineTimeNs(qint64 bytes) const;
    void sendStop(const Transmission& stop);
    Dropped dropAll(qint64 backlog, bool* portDiscarded = nullptr);
    // Forgets the written frames whose last byte is older than the `backlog` newest bytes.
    void forgetLeft(qint64 backlog);

    Port m_port;
    Clock m_clock;
    qint64 m_bytesPerSecond = 960;
    qint64 m_capacity = 96;
    qint64 m_lineFreeAtNs = 0;
    qint64 m_stopOnLineAtNs = 0;
    QList<Transmission> m_waiting;
    QList<InPort> m_inPort;
    qint64 m_handedBytes = 0; // bytes handed to the port since the last reset
    // Ends (as InPort::end) of frames written whole whose bytes may still be in the driver.
    QList<qint64> m_inDriver;
    std::optional<Transmission> m_pendingStop;
    qint64 m_stopDueNs = 0;
    QTimer m_drain;
    bool m_handingOver = false;
};

// The decelerating and the immediate stop: they jump the queue.
bool isStopCommand(const Frame& frame);

} // namespace torvane
