// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/ReplyDecoder.h"
#include "link/ReplyGatherer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace torvane {

class CommPort;

// The link settings of the window's bus setup: framing, PLC mode and its register base.
struct CliLinkSettings {
    ProtocolMode mode = ProtocolMode::Rtu;
    bool plcMode = false;
    QString registerBase = QStringLiteral("0");
    bool plcRead = true;
};

// The command line's road to the line and back: frames out (mapped to register requests in
// PLC mode), bytes in gathered into replies and decoded. It offers the calls of the window's
// link session, so that one can take its place.
class CliLink : public QObject {
    Q_OBJECT
public:
    explicit CliLink(CommPort& port, QObject* parent = nullptr);

    void setSettings(const CliLinkSettings& settings);
    const CliLinkSettings& settings() const { return m_settings; }

    // The port was opened (the gatherer follows its speed) or closed.
    void portOpened();
    void portClosed();
    // Maps in PLC mode and writes. Nothing is sent while the port is closed or when the
    // frame cannot be mapped.
    void send(const QByteArray& frame);
    // What send() writes for `frame`: the frame, or its register request in PLC mode (empty
    // when it cannot be mapped).
    static QByteArray wireBytes(const QByteArray& frame, const CliLinkSettings& settings);
    void receive(const QByteArray& bytes);

Q_SIGNALS:
    void replyDecoded(const QByteArray& chunk, const ReplyDecoding& decoding);
    // The bytes as they went to the port (after the mapping).
    void frameWritten(const QByteArray& bytes);

private:
    void followPortTiming();

    CommPort& m_port;
    ReplyGatherer m_gatherer;
    CliLinkSettings m_settings;
};

} // namespace torvane
