// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkPort.h"
#include "serial/TelnetComPort.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace torvane {

// A serial line reached through a serial device server on the network, named by URL:
// "tcp://HOST:PORT" carries the line's bytes as they are (the server's own line settings
// apply), "rfc2217://HOST:PORT" speaks Telnet with the COM-PORT-OPTION and sets speed, 8 data
// bits, no parity and one stop bit on the server's port. Connecting never blocks: the port
// is open once the connection stands. Only the address given is ever contacted.
class NetworkPort : public LinkPort {
    Q_OBJECT
public:
    enum class Kind { Raw, ComPortOption };
    struct Address {
        Kind kind = Kind::Raw;
        QString host;
        quint16 port = 0;
    };
    // A connection that does not stand after this long has failed.
    static constexpr int kConnectTimeoutMs = 5000;
    // Retries after a loss start this far apart and double up to the most.
    static constexpr int kFirstRetryMs = 250;
    static constexpr int kMostRetryMs = 8000;
    // ser2net and its kind hold received bytes back for up to this long to send them in fewer
    // packets; a reply's pieces may come this far apart on a steady line.
    static constexpr int kServerHoldMs = 20;

    // The name is meant as a network address (it has one of the two schemes).
    static bool isNetworkName(const QString& name);
    // The parts of a URL, or nothing with the reason in `problem`.
    static std::optional<Address> parse(const QString& url, QString* problem);

    explicit NetworkPort(QObject* parent = nullptr);
    ~NetworkPort() override;

    // Starts connecting to `url` for a line at `baud`. An empty text when under way,
    // otherwise why not. Whatever was open is closed first.
    QString open(const QString& url, qint32 baud);
    void close();
    // Connected (and the port settings sent, for the COM-PORT-OPTION).
    bool isOpen() const override { return m_state == State::Open; }
    // Connecting, connected, or waiting to try again: the user's open stands.
    bool isActive() const { return m_state != State::Closed; }
    // The speed the server confirmed, otherwise the one asked for.
    qint32 baudRate() const override;
    // Asks the server for another speed; false for a raw connection, whose speed is the
    // server's own.
    bool setBaudRate(qint32 baud);
    QString deviceName() const override { return m_url; }
    bool write(const QByteArray& bytes) override;
    bool writeAtOnce(const QByteArray& bytes) override;
    qint64 unsentBytes() override;
    // Drops what has not gone to the connection; with the COM-PORT-OPTION the server is also
    // told to drop what it still holds for its line.
    void discardOutput() override;
    void flushOutput() override;
    int silenceGapMs() const override;

    // 0: the gap follows the round trip measured (the default); otherwise these milliseconds.
    void setGapMs(int ms) { m_fixedGapMs = ms; }
    // Round trip in microseconds, measured by the connection's own setup. -1 before there is
    // one.
    qint64 roundTripUs() const { return m_roundTripUs; }
    // What the server confirmed of the line settings and purges.
    const TelnetComPort::Answers& answers() const { return m_telnet.answers(); }
    // What the server answered, for the port selector.
    QString answer() const;
    // While on, a lost connection is tried again, to the same address only.
    void setRetry(bool on);

Q_SIGNALS:
    // The connection stands (after an open, or again after a loss).
    void connected();
    // The connection stands again after a loss that was reported (portLost).
    void reconnected();
    void answerChanged();

private:
    enum class State { Closed, Connecting, Open, Waiting };

    void connectNow();
    void onConnected();
    void onReadyRead();
    void onSocketLost();
    void push(bool now);
    void reportWritten();

    QTcpSocket m_socket;
    TelnetComPort m_telnet;
    Address m_address;
    QString m_url;
    State m_state = State::Closed;
    qint32 m_baud = 0;
    bool m_retry = false;
    bool m_lossTold = false; // a loss was reported and the connection has not stood since
    int m_retryMs = kFirstRetryMs;
    int m_fixedGapMs = 0;
    qint64 m_roundTripUs = -1;
    QTimer m_connectTimer;
    QTimer m_retryTimer;
    QElapsedTimer m_clock;
    qint64 m_connectingAt = -1; // the connection's first packet, m_clock nanoseconds
    QByteArray m_outgoing;      // the line's bytes not yet handed to the socket
    qint64 m_inSocket = 0;      // the line's bytes handed to the socket, not yet reported
};

} // namespace torvane
