// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialLine.h"

#include <QSerialPort>
#include <QTimer>

#include <optional>

namespace torvane {

// A real serial device, 8N1 without flow control.
class SerialDeviceLine : public SerialLine {
    Q_OBJECT
public:
    explicit SerialDeviceLine(QObject* parent = nullptr);

    bool open(const QString& path, int baudRate, QString* error);

    void write(const QByteArray& bytes) override;
    void setSpeedAfterOutput(int baudRate) override;
    int lineSpeed() const override { return int(m_port.baudRate()); }

private:
    void bytesWritten(qint64 count);
    void startDrainTimer();

    QSerialPort m_port;
    QTimer m_drainTimer;
    // The speed setSpeedAfterOutput() asked for, applied and cleared when the drain timer fires;
    // empty when no change waits.
    std::optional<int> m_pendingSpeed;
    qint64 m_lastWriteSize = 0;
    // Bytes still to shift out at the old speed: Qt's queue plus the last write, which may still
    // sit in the kernel buffer.
    qint64 m_drainBytes = 0;
};

} // namespace torvane
