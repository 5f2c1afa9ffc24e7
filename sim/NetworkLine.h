// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialLine.h"
#include "SimOptions.h"
#include "serial/TelnetComPort.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace torvane {

// The simulated drivers behind a serial device server: listens on a TCP address and carries
// the line's bytes for one client at a time. A new client takes the line over from the one
// before, as a half-open connection must not lock a reconnecting workbench out. With the
// COM-PORT-OPTION the client sets the line, and the drivers hear the speed it set.
class NetworkLine : public SerialLine {
    Q_OBJECT
public:
    explicit NetworkLine(QObject* parent = nullptr);

    bool listen(const ListenAddress& address, int baudRate, QString* error);
    // The URL clients reach, with the port listened on.
    QString url() const;

    void write(const QByteArray& bytes) override;
    // The server's line keeps what its client set; a driver's new speed does not move it.
    void setSpeedAfterOutput(int) override {}
    int lineSpeed() const override;
    bool dropConnection() override;

Q_SIGNALS:
    // For the verbose log: a client came or went.
    void note(const QString& text);

private:
    void takeConnection();
    void readClient();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    ListenAddress m_address;
    int m_baud = 0;
    TelnetComPort m_telnet;
};

} // namespace torvane
