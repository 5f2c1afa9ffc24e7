// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace torvane {

// What the link session needs of a port: the serial port implements it, tests fake it.
// Opening belongs to the concrete port; the session is told when it opened or closed.
class LinkPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    virtual qint32 baudRate() const = 0;
    virtual QString deviceName() const = 0;
    // One write of all bytes; false when the port is closed or refuses them.
    virtual bool write(const QByteArray& bytes) = 0;
    // Like write(), but when the port holds nothing else the bytes reach the driver inside
    // this call instead of on the event loop's next pass.
    virtual bool writeAtOnce(const QByteArray& bytes) { return write(bytes); }
    // Bytes written and not yet on the line, as far as the port can tell.
    virtual qint64 unsentBytes() = 0;
    // Drops what the port and its driver still hold. Bytes the driver had taken and the port
    // had not yet reported are reported written (bytesWritten) first, inside the call.
    virtual void discardOutput() = 0;
    // Hands what the port buffers to its driver now, without waiting for the event loop.
    virtual void flushOutput() = 0;
    // The silence that ends a reply, when the port knows better than the line speed (a
    // network in between); 0 leaves it to the speed.
    virtual int silenceGapMs() const { return 0; }

Q_SIGNALS:
    void bytesArrived(const QByteArray& bytes);
    // The port handed `count` bytes to its driver.
    void bytesWritten(qint64 count);
    // The port was closed because the device failed (adapter pulled, line hung up).
    void portLost(const QString& message);
    // What baudRate() or silenceGapMs() say has changed.
    void timingChanged();
};

} // namespace torvane
