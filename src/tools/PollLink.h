// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"

#include <QByteArray>
#include <QObject>

namespace torvane {

// What polling and scanning need of the line: send a request down the one road (framed in
// the chosen mode, mapped in PLC mode, counted) and be told when a frame has reached the
// driver. A quiet request is counted but kept out of the two logs. Whole replies are handed
// to the poller's or scanner's offerReply by whoever gathers them.
class PollLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Request bytes [address][code][length][data]; the link frames them.
    virtual void sendRequest(const QByteArray& request, bool quiet) = 0;
    virtual ProtocolMode mode() const = 0;
    virtual bool plcMode() const = 0;
    virtual qint32 baudRate() const = 0;
    // False while the port is closed (or lost): nothing asked then could reach the driver.
    virtual bool isOpen() const { return true; }

Q_SIGNALS:
    // All bytes of `frame` (as framed, before any PLC mapping) reached the driver.
    void frameWritten(const QByteArray& frame);
    // The port was opened (again) / closed or lost.
    void opened();
    void closed();
};

} // namespace torvane
