// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkPort.h"

#include <QList>

namespace torvane {

// A port with no line behind it: it keeps every write and reports it written at once, so the
// link session runs without a device, a pseudo-terminal or a window.
class FakeLinkPort : public LinkPort {
public:
    using LinkPort::LinkPort;

    bool isOpen() const override { return open; }
    qint32 baudRate() const override { return baud; }
    QString deviceName() const override { return QStringLiteral("/dev/fake"); }
    bool write(const QByteArray& bytes) override {
        if (!open) {
            return false;
        }
        writes << bytes;
        Q_EMIT bytesWritten(bytes.size());
        return true;
    }
    qint64 unsentBytes() override { return 0; }
    void discardOutput() override {}
    void flushOutput() override {}

    // The device went away, as the serial port reports it.
    void lose() {
        open = false;
        Q_EMIT portLost(QStringLiteral("lost"));
    }

    bool open = true;
    qint32 baud = 9600;
    QList<QByteArray> writes;
};

} // namespace torvane
