// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliLink.h"

#include "link/PlcMapping.h"
#include "serial/CommPort.h"

namespace torvane {

// Wiring runs one way: arriving port bytes go through receive() into the gatherer, each gathered
// reply is decoded and re-emitted with its raw chunk, and any timing change of the port is
// re-applied to the gatherer.
CliLink::CliLink(CommPort& port, QObject* parent) : QObject(parent), m_port(port) {
    connect(&m_port, &CommPort::bytesArrived, this, &CliLink::receive);
    connect(&m_gatherer, &ReplyGatherer::replyReady, this,
            [this](const QByteArray& chunk) { Q_EMIT replyDecoded(chunk, decodeReply(chunk)); });
    connect(&m_port, &CommPort::timingChanged, this, &CliLink::followPortTiming);
}

// The baud rate is always copied, but the gap only when the port reports a positive one; otherwise
// the gatherer keeps the gap it already had.
void CliLink::followPortTiming() {
    m_gatherer.setBaudRate(m_port.baudRate());
    if (const int gap = m_port.silenceGapMs(); gap > 0) {
        m_gatherer.setGapMs(gap);
    }
}

void CliLink::setSettings(const CliLinkSettings& settings) {
    m_settings = settings;
    // The gatherer also learns the PLC mode, because it is not reached through m_settings.
    m_gatherer.setPlcMode(settings.plcMode);
}

void CliLink::portOpened() {
    m_gatherer.reset();
    followPortTiming();
}

void CliLink::portClosed() {
    m_gatherer.reset();
}

void CliLink::send(const QByteArray& frame) {
    if (!m_port.isOpen()) {
        return;
    }
    // An empty result means the PLC mapping refused the frame.
    const QByteArray bytes = wireBytes(frame, m_settings);
    if (bytes.isEmpty()) {
        return;
    }
    // frameWritten carries the mapped bytes and is emitted only when write() reports success.
    if (m_port.write(bytes)) {
        Q_EMIT frameWritten(bytes);
    }
}

QByteArray CliLink::wireBytes(const QByteArray& frame, const CliLinkSettings& settings) {
    if (!settings.plcMode) {
        return frame;
    }
    // Only the mapped request is kept; the mapping's problem text is dropped here, so callers see
    // just an empty result.
    return MapToPlcRequest(frame, settings.registerBase, settings.plcRead).request;
}

void CliLink::receive(const QByteArray& bytes) {
    m_gatherer.feed(bytes);
}

} // namespace torvane
