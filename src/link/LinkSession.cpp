// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkSession.h"

#include "link/TransmitLog.h"

#include <utility>

namespace torvane {

// Outside PLC mode the frame's own bytes go out with no problem text. In PLC mode MapToPlcRequest
// decides, from the register base and the read-or-write choice.
PlcMapping outgoingBytes(const Frame& frame, const LinkSettings& settings) {
    if (!settings.plcMode) {
        return {frame.bytes, {}};
    }
    return MapToPlcRequest(frame, settings.registerBase, settings.plcRead);
}

// The queue reaches the port only through these five callbacks, each forwarding to m_port: write,
// unsent count, discard, flush and immediate write.
LinkSession::LinkSession(LinkPort& port, QObject* parent)
    : QObject(parent), m_port(port),
      m_queue({[this](const QByteArray& bytes) { return m_port.write(bytes); },
               [this] { return m_port.unsentBytes(); }, [this] { m_port.discardOutput(); },
               [this] { m_port.flushOutput(); },
               [this](const QByteArray& bytes) { return m_port.writeAtOnce(bytes); }}) {
    connect(&m_port, &LinkPort::bytesWritten, &m_queue, &TransmitQueue::bytesWritten);
    connect(&m_port, &LinkPort::portLost, this, &LinkSession::onPortLost);
    // While the port is away, room in the queue is not passed on, so held producers stay held
    // until portOpened or setHoldWhileAway(false) wakes them.
    connect(&m_queue, &TransmitQueue::roomAvailable, this, [this] {
        if (!m_away) {
            Q_EMIT roomAvailable();
        }
    });
    connect(&m_queue, &TransmitQueue::written, this, &LinkSession::onWritten);
    connect(&m_gatherer, &ReplyGatherer::replyReady, this, &LinkSession::onReply);
    connect(&m_port, &LinkPort::timingChanged, this, &LinkSession::followPortTiming);
}

void LinkSession::followPortTiming() {
    m_gatherer.setBaudRate(m_port.baudRate());
    // A port without its own gap (0) leaves the gatherer with only the baud rate.
    if (const int gap = m_port.silenceGapMs(); gap > 0) {
        m_gatherer.setGapMs(gap);
    }
}

void LinkSession::setSettings(const LinkSettings& settings) {
    m_settings = settings;
    m_gatherer.setPlcMode(settings.plcMode);
}

// Producers are woken only if a lost port had held them.
void LinkSession::portOpened() {
    m_gatherer.reset();
    followPortTiming();
    m_queue.reset(m_port.baudRate());
    if (std::exchange(m_away, false)) {
        Q_EMIT roomAvailable();
    }
}

// A deliberate close ends any wait for the port: away is cleared without roomAvailable, and both
// directions restart.
void LinkSession::portClosed() {
    m_away = false;
    restart();
}

void LinkSession::setHoldWhileAway(bool hold) {
    m_holdWhileAway = hold;
    if (!hold && std::exchange(m_away, false)) {
        Q_EMIT roomAvailable();
    }
}

void LinkSession::onPortLost() {
    // Decided before the reset, which would otherwise let a held run go on.
    m_away = m_holdWhileAway;
    restart();
}

// Queued frames and a partly gathered reply are dropped without a drop note.
void LinkSession::restart() {
    m_queue.reset(m_port.baudRate());
    m_gatherer.reset();
}

// Read once here: the gate, the mapping, the log, the queue and the capture take what it reads.
void LinkSession::send(const QByteArray& frame, bool logged) {
    transmitWhenClear(readOutgoing(frame), logged, false);
}

void LinkSession::sendNow(const QByteArray& frame) {
    transmitWhenClear(readOutgoing(frame), true, true);
}

void LinkSession::sendNow(const Frame& frame) {
    transmitWhenClear(frame, true, true);
}

Frame LinkSession::readOutgoing(const QByteArray& bytes) const {
    return readFrame(bytes, m_settings.mode);
}

Frame LinkSession::framed(const Request& request) const {
    return frameRequest(request, m_settings.mode);
}

// A closed port drops the frame, and the signal tells a lost port from a closed one. The gate gets
// a copy of the frame; sendLater reruns this whole check, so a port closed meanwhile or a second
// hold is honoured.
void LinkSession::transmitWhenClear(const Frame& frame, bool logged, bool atOnce) {
    if (!m_port.isOpen()) {
        if (m_away) {
            Q_EMIT sentWhileAway();
        } else {
            Q_EMIT sentWhileClosed();
        }
        return;
    }
    if (m_gate && m_gate(frame, [this, frame, logged, atOnce] {
            transmitWhenClear(frame, logged, atOnce);
        })) {
        return;
    }
    transmit(frame, logged, atOnce);
}

void LinkSession::transmit(const Frame& frame, bool logged, bool atOnce) {
    // Mapping comes after the gate, so a held frame is mapped with the settings in force when it
    // actually goes.
    PlcMapping mapped = outgoingBytes(frame, m_settings);
    // In PLC mode an empty mapping is logged with its reason and never reaches the queue, so no
    // frameWritten follows.
    if (mapped.request.isEmpty() && m_settings.plcMode) {
        m_sendLog.beginEntry();
        logUnmappable(m_sendLog, frame, mapped.problem);
        return;
    }
    const Transmission transmission{frame, std::move(mapped.request), m_settings.plcMode, logged,
                                    atOnce};
    // A stop goes ahead of the queue, and the frames jump reports as dropped are noted in the send
    // log.
    if (isStopCommand(transmission.frame)) {
        noteDropped(m_queue.jump(transmission));
    } else {
        m_queue.enqueue(transmission);
    }
}

void LinkSession::dropQueued() {
    noteDropped(m_queue.discard());
}

void LinkSession::receive(const QByteArray& bytes) {
    m_gatherer.feed(bytes);
}

void LinkSession::onWritten(const Transmission& transmission) {
    // Unlogged frames still add their bytes to the count and still emit frameWritten for the
    // capture.
    if (!transmission.logged) {
        m_sendLog.addBytes(transmission.outgoing.size());
        Q_EMIT frameWritten(transmission);
        return;
    }
    // The log and the counter say what reached the driver, not what was asked.
    m_sendLog.beginEntry();
    logTransmission(m_sendLog, transmission.frame, transmission.outgoing, transmission.plcMode);
    Q_EMIT frameWritten(transmission);
}

void LinkSession::onReply(const Frame& reply) {
    const QByteArray& chunk = reply.bytes;
    // A quiet reply is only counted: no log entry, no decoding, no replyDecoded.
    if (m_quietReplies && m_quietReplies(reply)) {
        m_receiveLog.addBytes(chunk.size());
        return;
    }
    m_receiveLog.beginEntry();
    const ReplyDecoding decoding = decodeReply(reply);
    // One entry: the hex dump of the chunk followed by the decoder's line.
    QString entry = receiveDumpLines(chunk);
    entry += decoding.logLine;
    m_receiveLog.prepend(entry);
    m_receiveLog.addBytes(chunk.size());
    Q_EMIT replyDecoded(chunk, decoding, reply);
}

void LinkSession::noteDropped(const TransmitQueue::Dropped& dropped) {
    // A drop of no frames writes no note and emits nothing.
    if (dropped.frames == 0) {
        return;
    }
    // Frames the log already shows as sent are named: the drop may have taken them from the
    // driver before they went out.
    const QString note = dropped.handedToDriver == 0
                             ? tr("已丢弃 %1 帧未发送").arg(dropped.frames)
                             : tr("已丢弃 %1 帧未发送（其中 %2 帧已交给串口驱动，可能未发出）")
                                   .arg(dropped.frames)
                                   .arg(dropped.handedToDriver);
    m_sendLog.beginEntry();
    m_sendLog.prepend(note + QStringLiteral("\n\r"));
    Q_EMIT framesDropped(dropped.frames, dropped.handedToDriver);
}

} // namespace torvane
