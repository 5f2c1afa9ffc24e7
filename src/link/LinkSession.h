// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/LinkPort.h"
#include "link/LogModel.h"
#include "link/PlcMapping.h"
#include "link/ReplyDecoder.h"
#include "link/ReplyGatherer.h"
#include "link/TransmitQueue.h"

#include <QByteArray>
#include <QObject>

#include <QString>
#include <functional>

namespace torvane {

// How requests are framed and mapped on their way out.
struct LinkSettings {
    ProtocolMode mode = ProtocolMode::Rtu;      // the framing chosen
    bool plcMode = false;                       // requests go out as Modbus register requests
    QString registerBase = QStringLiteral("0"); // as typed: register = base + command code
    bool plcRead = true;                        // a register read, else a register write
};

// What `frame` goes out as under `settings`: its bytes, or in PLC mode its register request
// (empty, with the reason, when the mapping cannot carry it).
PlcMapping outgoingBytes(const Frame& frame, const LinkSettings& settings);

// The serial link without a window: the transmit path (PLC mapping, the queue towards the
// line, the send log) and the receive path (gathering replies, decoding, the receive log).
// The session does not read the port by itself: whoever owns the port hands its bytes to
// receive() (the window's serial panel connects its port). Written bytes and port loss it follows
// on its own.
class LinkSession : public QObject {
    Q_OBJECT
public:
    explicit LinkSession(LinkPort& port, QObject* parent = nullptr);

    LinkPort& port() { return m_port; }

    // Also sets the gatherer's PLC mode (PLC replies have standard Modbus lengths).
    void setSettings(const LinkSettings& settings);
    const LinkSettings& settings() const { return m_settings; }

    // The port was opened (gatherer and queue start afresh at the port's speed) / closed.
    void portOpened();
    void portClosed();
    // While on, a lost port holds producers (a running list) until the port is opened
    // again, rather than letting them send into nothing.
    void setHoldWhileAway(bool hold);
    // The port was lost and producers are held until it is back.
    bool isAway() const { return m_away; }
    // A producer may hand over its next frame: the queue has room and the line is not away.
    bool hasRoom() const { return !m_away && m_queue.hasRoom(); }

    // The one road to the line: maps in PLC mode, queues (stops jump the queue), logs and
    // counts when the bytes reached the driver. Nothing is sent while the port is closed.
    // A frame PLC mode cannot map is logged with the reason and not sent.
    // An unlogged frame (a poll query) is counted, and captured, but kept out of the log.
    void send(const QByteArray& frame, bool logged = true);
    // A click's request or a list entry at its deadline: as send(), but on a quiet line it
    // reaches the driver inside this call, before the window repaints anything.
    void sendNow(const QByteArray& frame);
    // The same for a frame framed by framed() or read by readOutgoing(): its fields are taken
    // as they are.
    void sendNow(const Frame& frame);
    // `bytes` read as the link reads what it sends, for a sender that needs its fields too.
    Frame readOutgoing(const QByteArray& bytes) const;
    // `request` in the framing chosen, or in RTU where its command is always RTU: what
    // sendNow() sends, and what a recording or a capture shows of it.
    Frame framed(const Request& request) const;
    // Asked before a frame goes to the queue, with the frame as read for it: true when it must
    // wait (between two poll queries); `sendLater` then sends it when its turn comes.
    using Gate = std::function<bool(const Frame& frame, std::function<void()> sendLater)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }
    // Shown every reply first: true when it is only to be counted, not logged or decoded
    // for the window (a poll reply while poll frames stay out of the logs).
    using QuietReplies = std::function<bool(const Frame& reply)>;
    void setQuietReplies(QuietReplies quiet) { m_quietReplies = std::move(quiet); }
    // Drops what is queued and not yet written (a command list was stopped).
    void dropQueued();

    // Bytes from the port: gathered into replies.
    void receive(const QByteArray& bytes);

    LogModel& sendLog() { return m_sendLog; }
    LogModel& receiveLog() { return m_receiveLog; }
    TransmitQueue& transmitQueue() { return m_queue; }
    ReplyGatherer& gatherer() { return m_gatherer; }

Q_SIGNALS:
    // One whole reply, logged in the receive log, with what it means for the window. `reply`
    // is `chunk` as the gatherer read it (framing, checksum verdict, request).
    void replyDecoded(const QByteArray& chunk, const ReplyDecoding& decoding, const Frame& reply);
    // All bytes of a frame reached the driver (it has been logged and counted).
    void frameWritten(const Transmission& transmission);
    // Frames dropped by a stop or by a list being stopped (logged as "已丢弃 N 帧未发送");
    // `handedToDriver` of them were logged as sent but may not all have left the driver.
    void framesDropped(int frames, int handedToDriver);
    // A producer held by hasRoom() may go on.
    void roomAvailable();
    // A frame was not sent because the lost port is waiting to come back.
    void sentWhileAway();
    // A frame was not sent because the port is closed (and not waiting to come back).
    void sentWhileClosed();

private:
    // Sends `frame` unless the port is closed, or the gate holds it: then again when its turn
    // comes.
    void transmitWhenClear(const Frame& frame, bool logged, bool atOnce);
    // A frame cleared to go: mapped, logged when unmappable, queued.
    void transmit(const Frame& frame, bool logged, bool atOnce);
    void restart();
    void onPortLost();
    // The gatherer's gap follows the port's speed, or the port's own gap where it has one.
    void followPortTiming();
    void onWritten(const Transmission& transmission);
    void onReply(const Frame& reply);
    void noteDropped(const TransmitQueue::Dropped& dropped);

    LinkPort& m_port;
    LinkSettings m_settings;
    LogModel m_sendLog;
    LogModel m_receiveLog;
    TransmitQueue m_queue;
    ReplyGatherer m_gatherer;
    Gate m_gate;
    QuietReplies m_quietReplies;
    bool m_holdWhileAway = false;
    bool m_away = false;
};

} // namespace torvane
