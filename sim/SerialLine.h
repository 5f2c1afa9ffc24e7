// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace torvane {

// The simulator's end of the serial line: a pseudo-terminal, a real serial device, or a
// network client's connection.
class SerialLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void write(const QByteArray& bytes) = 0;
    // Changes the line speed once the bytes written so far have left.
    virtual void setSpeedAfterOutput(int baudRate) = 0;
    // The speed the line runs at now: what the far end set on a pseudo-terminal. 0 when
    // it cannot be told.
    virtual int lineSpeed() const = 0;
    // Closes a network client's connection (the line stays for the next one); false when
    // there is none.
    virtual bool dropConnection() { return false; }

Q_SIGNALS:
    void received(const QByteArray& bytes);
    void failed(const QString& message);
};

} // namespace torvane
