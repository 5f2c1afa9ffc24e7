// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkLine.h"

#include <QHostAddress>

namespace torvane {

namespace {

// Past this much unsent to a client that does not read, replies are dropped, as a full
// serial line would lose them.
constexpr qint64 kMaxUnsent = 64 * 1024;

} // namespace

// The server is a child of this line; each new connection goes through takeConnection.
NetworkLine::NetworkLine(QObject* parent) : SerialLine(parent), m_server(this) {
    connect(&m_server, &QTcpServer::newConnection, this, &NetworkLine::takeConnection);
}

bool NetworkLine::listen(const ListenAddress& address, int baudRate, QString* error) {
    m_address = address;
    m_baud = baudRate;
    QHostAddress host;
    // Only "localhost" or a literal IP address is accepted; host names are not resolved.
    if (address.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        host = QHostAddress::LocalHost;
    } else if (!host.setAddress(address.host)) {
        *error = QStringLiteral("%1 is not an address to listen on (an IP address or localhost)")
                     .arg(address.host);
        return false;
    }
    if (!m_server.listen(host, address.port)) {
        *error = QStringLiteral("%1: %2").arg(url(), m_server.errorString());
        return false;
    }
    // Records the port actually bound, which differs from the request when the system chose it.
    m_address.port = m_server.serverPort();
    m_telnet = TelnetComPort(TelnetComPort::Role::Server, quint32(baudRate));
    return true;
}

// IPv6 hosts are bracketed so the port can be told apart; the scheme shows whether RFC 2217 is in
// use.
QString NetworkLine::url() const {
    const QString host = m_address.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(m_address.host)
                             : m_address.host;
    return QStringLiteral("%1://%2:%3")
        .arg(m_address.comPortOption ? QStringLiteral("rfc2217") : QStringLiteral("tcp"), host)
        .arg(m_address.port);
}

// With RFC 2217 the speed is the one the client set, and 0 until it sets one, which lets every
// driver hear.
int NetworkLine::lineSpeed() const {
    return m_address.comPortOption ? int(m_telnet.answers().baudRate.value_or(0)) : m_baud;
}

// The line serves one client; a newer connection aborts and replaces the older one.
void NetworkLine::takeConnection() {
    while (QTcpSocket* next = m_server.nextPendingConnection()) {
        if (m_client) {
            Q_EMIT note(QStringLiteral("a new client takes the line over"));
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = next;
        next->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A new connection starts its Telnet afresh; the line keeps the speed it was set to.
        m_telnet = TelnetComPort(TelnetComPort::Role::Server,
                                 m_telnet.answers().baudRate.value_or(quint32(m_baud)));
        connect(next, &QTcpSocket::readyRead, this, &NetworkLine::readClient);
        const QString peer =
            QStringLiteral("%1:%2").arg(next->peerAddress().toString()).arg(next->peerPort());
        // The socket is deleted once it disconnects, whether it left by itself or was aborted.
        connect(next, &QTcpSocket::disconnected, this, [this, next, peer] {
            Q_EMIT note(QStringLiteral("client %1 left").arg(peer));
            next->deleteLater();
        });
        Q_EMIT note(QStringLiteral("client %1 connected").arg(peer));
    }
}

void NetworkLine::readClient() {
    if (!m_client) {
        return;
    }
    const QByteArray bytes = m_client->readAll();
    // Plain TCP passes the bytes through untouched.
    if (!m_address.comPortOption) {
        Q_EMIT received(bytes);
        return;
    }
    // Telnet commands are taken out of the stream; negotiation answers go back to the client and
    // only the remaining data is passed on.
    const TelnetComPort::Parsed parsed = m_telnet.feed(bytes);
    if (!parsed.reply.isEmpty()) {
        m_client->write(parsed.reply);
    }
    if (parsed.answered) {
        const TelnetComPort::Answers& line = m_telnet.answers();
        Q_EMIT note(
            QStringLiteral("client set the line: %1 baud, %2 data bits, parity %3, stop "
                           "%4%5")
                .arg(line.baudRate.value_or(0))
                .arg(line.dataSize.value_or(0))
                .arg(line.parity.value_or(0))
                .arg(line.stopSize.value_or(0))
                .arg(line.purged ? QStringLiteral(", purge %1").arg(*line.purged) : QString()));
    }
    if (!parsed.data.isEmpty()) {
        Q_EMIT received(parsed.data);
    }
}

// Bytes are dropped when no client is connected or more than the unsent limit is still queued.
void NetworkLine::write(const QByteArray& bytes) {
    // Nobody on the line: the bytes go nowhere, as on a serial line without a listener.
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState ||
        m_client->bytesToWrite() > kMaxUnsent) {
        return;
    }
    // For RFC 2217 the data is escaped so its bytes cannot be read as Telnet commands.
    m_client->write(m_address.comPortOption ? TelnetComPort::escape(bytes) : bytes);
}

// Returns whether a connected client was cut off.
bool NetworkLine::dropConnection() {
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    m_client->abort();
    return true;
}

} // namespace torvane
