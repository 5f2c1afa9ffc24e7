// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/NetworkPort.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace torvane {

namespace {

const QString kRawScheme = QStringLiteral("tcp");
const QString kComPortScheme = QStringLiteral("rfc2217");
// The shortest silence that ends a reply on a local line, as the gatherer has it.
constexpr int kLocalGapFloorMs = 20;

} // namespace

bool NetworkPort::isNetworkName(const QString& name) {
    return name.startsWith(kRawScheme + QStringLiteral("://"), Qt::CaseInsensitive) ||
           name.startsWith(kComPortScheme + QStringLiteral("://"), Qt::CaseInsensitive);
}

std::optional<NetworkPort::Address> NetworkPort::parse(const QString& url, QString* problem) {
    // StrictMode makes QUrl reject malformed text instead of correcting it, which isValid() below
    // then catches. The text is trimmed so that pasted whitespace does not fail the parse.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // Records the reason and yields std::nullopt, which becomes the empty optional of the return
    // type.
    const auto refuse = [&](const QString& why) {
        *problem = why;
        return std::nullopt;
    };
    if (!parsed.isValid() || (scheme != kRawScheme && scheme != kComPortScheme)) {
        return refuse(
            tr("网络地址“%1”无效，应为 tcp://主机:端口 或 rfc2217://主机:端口。").arg(url));
    }
    if (parsed.host().isEmpty()) {
        return refuse(tr("网络地址“%1”缺少主机名。").arg(url));
    }
    // QUrl::port() is -1 when no port is written; an explicit 0 is refused as well.
    if (parsed.port() <= 0) {
        return refuse(tr("网络地址“%1”缺少端口号（1～65535）。").arg(url));
    }
    if ((!parsed.path().isEmpty() && parsed.path() != QStringLiteral("/")) || parsed.hasQuery() ||
        parsed.hasFragment() || !parsed.userInfo().isEmpty()) {
        return refuse(tr("网络地址“%1”只能包含主机和端口。").arg(url));
    }
    Address address;
    address.kind = scheme == kRawScheme ? Kind::Raw : Kind::ComPortOption;
    address.host = parsed.host();
    address.port = quint16(parsed.port());
    return address;
}

// Both disconnected and errorOccurred lead to onSocketLost. It acts once per loss, because it
// leaves the state at Waiting or Closed, which it ignores.
NetworkPort::NetworkPort(QObject* parent) : LinkPort(parent) {
    m_socket.setObjectName(QStringLiteral("NetworkSocket"));
    connect(&m_socket, &QTcpSocket::connected, this, &NetworkPort::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &NetworkPort::onReadyRead);
    // Qt enters ConnectingState after any host lookup, so the stamp leaves name resolution out of
    // the round trip.
    connect(&m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState) {
            m_connectingAt = m_clock.nsecsElapsed();
        }
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, &NetworkPort::onSocketLost);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &NetworkPort::onSocketLost);
    // Each chunk the socket hands on may empty it: what it held is reported first, then queued
    // line bytes move in.
    connect(&m_socket, &QTcpSocket::bytesWritten, this, [this] {
        reportWritten();
        push(false);
    });
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &NetworkPort::onSocketLost);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &NetworkPort::connectNow);
    // One clock for the object's lifetime, so the stamps from any connection can be compared with
    // onConnected's reading.
    m_clock.start();
}

NetworkPort::~NetworkPort() {
    // The socket says it disconnected as it goes, after the timers its handler uses.
    m_socket.disconnect(this);
    m_socket.abort();
}

// Returns an empty text as soon as connecting has started. isOpen() stays false until onConnected
// runs, and a failure then comes through portLost.
QString NetworkPort::open(const QString& url, qint32 baud) {
    close();
    QString problem;
    const std::optional<Address> address = parse(url, &problem);
    if (!address) {
        return problem;
    }
    m_address = *address;
    m_url = url.trimmed();
    m_baud = baud;
    // Cleared so that the first failure of this open is reported, even if a previous open had
    // already reported one.
    m_lossTold = false;
    m_retryMs = kFirstRetryMs;
    // Until the new connection measures its round trip, silenceGapMs adds no network share.
    m_roundTripUs = -1;
    connectNow();
    return {};
}

// Serves the first try and every retry. A fresh TelnetComPort keeps an earlier connection's
// negotiation and confirmed settings from carrying over. Queued bytes belonged to the lost
// connection and are dropped.
void NetworkPort::connectNow() {
    m_state = State::Connecting;
    m_telnet = TelnetComPort();
    m_connectingAt = -1;
    m_outgoing.clear();
    m_inSocket = 0;
    // connectToHost needs an unconnected socket.
    m_socket.abort();
    // Started before connectToHost, so a host lookup that hangs also counts against the time
    // limit.
    m_connectTimer.start();
    m_socket.connectToHost(m_address.host, m_address.port);
    Q_EMIT answerChanged();
}

// The state is set to Closed before the abort, so a disconnect signal it raises finds onSocketLost
// returning at once: no loss is reported and no retry is scheduled.
void NetworkPort::close() {
    m_state = State::Closed;
    m_connectTimer.stop();
    m_retryTimer.stop();
    m_outgoing.clear();
    m_inSocket = 0;
    m_socket.abort();
}

void NetworkPort::onConnected() {
    m_connectTimer.stop();
    // The connection's own setup (after any name lookup) is one round trip on the network,
    // with nothing of the server's work in it.
    if (m_connectingAt >= 0) {
        // Nanoseconds to microseconds. For example, a stamp of 1,000,000 ns and a reading of
        // 3,500,000 ns give 2500 µs.
        m_roundTripUs = (m_clock.nsecsElapsed() - m_connectingAt) / 1000;
    }
    // Turns off Nagle's delay, so short requests leave at once.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_address.kind == Kind::ComPortOption) {
        // The greeting and the line settings go out before the state becomes Open. Since write()
        // refuses bytes until then, user data can only follow them.
        QByteArray setup = m_telnet.greeting();
        setup += TelnetComPort::setBaudRate(quint32(m_baud));
        setup += TelnetComPort::setDataSize(8);
        setup += TelnetComPort::setParity(TelnetComPort::Parity::None);
        setup += TelnetComPort::setStopSize(TelnetComPort::StopBits::One);
        m_socket.write(setup);
        m_socket.flush();
    }
    m_state = State::Open;
    m_retryMs = kFirstRetryMs;
    // Reads and clears the flag in one step, so reconnected fires only for a return after a
    // reported loss.
    const bool again = std::exchange(m_lossTold, false);
    Q_EMIT answerChanged();
    Q_EMIT timingChanged();
    Q_EMIT connected();
    if (again) {
        Q_EMIT reconnected();
    }
}

void NetworkPort::onReadyRead() {
    // Read even when not Open, so bytes do not pile up in the socket. In Raw mode they pass on
    // unchanged.
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty() || m_state != State::Open) {
        return;
    }
    if (m_address.kind == Kind::Raw) {
        Q_EMIT bytesArrived(bytes);
        return;
    }
    const TelnetComPort::Parsed parsed = m_telnet.feed(bytes);
    if (!parsed.reply.isEmpty()) {
        // Negotiation replies bypass m_outgoing, so they are never counted in bytesWritten.
        m_socket.write(parsed.reply);
    }
    if (parsed.answered) {
        // The confirmed speed is the line's now.
        Q_EMIT timingChanged();
        Q_EMIT answerChanged();
    }
    if (!parsed.data.isEmpty()) {
        Q_EMIT bytesArrived(parsed.data);
    }
}

void NetworkPort::onSocketLost() {
    // Closed and Waiting are ignored: duplicate signals for one loss, or the abort below, act only
    // once.
    if (m_state != State::Connecting && m_state != State::Open) {
        return;
    }
    const bool wasConnected = m_state == State::Open;
    // When the connect timer has fired, it is inactive while the state is still Connecting, which
    // selects the timeout text ("5" from 5000/1000). An error while the timer is still running
    // uses the socket's own text.
    const QString reason = m_connectTimer.isActive() || wasConnected
                               ? m_socket.errorString()
                               : tr("%1 秒内没有建立连接").arg(kConnectTimeoutMs / 1000);
    m_connectTimer.stop();
    // What the socket had taken may have gone; what it had not will not.
    reportWritten();
    m_inSocket = 0;
    m_outgoing.clear();
    m_socket.abort();
    m_state = m_retry ? State::Waiting : State::Closed;
    if (m_retry) {
        // The delays grow 250, 500, 1000, 2000, 4000, 8000 ms and then stay at 8000. onConnected
        // resets them to 250.
        m_retryTimer.start(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, kMostRetryMs);
    }
    Q_EMIT answerChanged();
    // A retry that fails again is not news: the loss was told once.
    if (!std::exchange(m_lossTold, true)) {
        Q_EMIT portLost(
            wasConnected
                ? tr("与 %1 的网络连接已断开（%2），端口已关闭。").arg(m_url, reason)
                : tr("无法连接 %1（%2）。请检查地址、端口和串口服务器。").arg(m_url, reason));
    }
}

// Turning retry off ends a wait in progress. Turning it on does not restart a port that is already
// Closed.
void NetworkPort::setRetry(bool on) {
    m_retry = on;
    if (!on && m_state == State::Waiting) {
        m_retryTimer.stop();
        m_state = State::Closed;
        Q_EMIT answerChanged();
    }
}

qint32 NetworkPort::baudRate() const {
    if (const auto& confirmed = m_telnet.answers().baudRate; confirmed && *confirmed > 0) {
        // A confirmed 0 falls back to the requested speed. Values above the qint32 range are
        // clamped to 2147483647.
        return qint32(std::min<quint32>(*confirmed, 0x7FFFFFFF));
    }
    return m_baud;
}

bool NetworkPort::setBaudRate(qint32 baud) {
    if (m_address.kind != Kind::ComPortOption || !isOpen() || baud <= 0) {
        return false;
    }
    // Kept so that a reconnect sends the new speed. baudRate() still reports the previous
    // confirmed speed until the server answers.
    m_baud = baud;
    m_socket.write(TelnetComPort::setBaudRate(quint32(baud)));
    m_socket.flush();
    Q_EMIT answerChanged();
    return true;
}

bool NetworkPort::write(const QByteArray& bytes) {
    if (!isOpen()) {
        return false;
    }
    // Only queued here; push moves it to the socket once the socket is empty. A port that is not
    // yet connected refuses the bytes.
    m_outgoing += bytes;
    push(false);
    return true;
}

bool NetworkPort::writeAtOnce(const QByteArray& bytes) {
    if (!isOpen()) {
        return false;
    }
    m_outgoing += bytes;
    push(true);
    return true;
}

// The socket's buffer cannot be taken back, so the line's bytes go to it only once it has
// handed on what it held; until then they wait here, where a stop can still drop them.
void NetworkPort::push(bool now) {
    // The socket receives escaped bytes, but m_inSocket counts the unescaped size, so bytesWritten
    // reports line bytes. For example, three bytes holding one 0xFF go out as four and are counted
    // as three.
    if (m_state == State::Open && !m_outgoing.isEmpty() && m_socket.bytesToWrite() == 0) {
        m_socket.write(m_address.kind == Kind::Raw ? m_outgoing
                                                   : TelnetComPort::escape(m_outgoing));
        m_inSocket += m_outgoing.size();
        m_outgoing.clear();
    }
    if (now && m_state == State::Open) {
        // flush hands the OS what it will take now. If that empties the socket, reportWritten
        // reports the batch at once.
        m_socket.flush();
        reportWritten();
    }
}

void NetworkPort::reportWritten() {
    // A batch is reported whole, only once the socket holds nothing more, so a partial write is
    // never reported.
    if (m_inSocket > 0 && m_socket.bytesToWrite() == 0) {
        Q_EMIT bytesWritten(std::exchange(m_inSocket, 0));
    }
}

// Adds up three stages: the queue here, Qt's socket buffer and the kernel's send queue (SIOCOUTQ).
// For example, 10 + 0 + 40 gives 50. If the ioctl fails, the kernel share counts as 0.
qint64 NetworkPort::unsentBytes() {
    if (!isOpen()) {
        return 0;
    }
    int queued = 0;
    if (::ioctl(int(m_socket.socketDescriptor()), SIOCOUTQ, &queued) != 0) {
        queued = 0;
    }
    return m_outgoing.size() + m_socket.bytesToWrite() + queued;
}

void NetworkPort::discardOutput() {
    if (!isOpen()) {
        return;
    }
    // What the socket holds goes out whatever is done now: it counts as written.
    if (m_inSocket > 0) {
        Q_EMIT bytesWritten(std::exchange(m_inSocket, 0));
    }
    m_outgoing.clear();
    // Only the COM-PORT-OPTION can ask the server to purge. A raw server keeps whatever it already
    // holds.
    if (m_address.kind == Kind::ComPortOption) {
        m_socket.write(TelnetComPort::purgeData(TelnetComPort::Purge::Transmit));
        m_socket.flush();
    }
}

void NetworkPort::flushOutput() {
    push(true);
}

int NetworkPort::silenceGapMs() const {
    if (m_fixedGapMs > 0) {
        return m_fixedGapMs;
    }
    // The floor of 1 keeps the division defined when the speed is 0.
    const qint32 baud = std::max(baudRate(), 1);
    // The time of 3.5 ten-bit characters, at least 20 ms. For 9600 baud, 35000/9600 = 3.65 rounds
    // up to 4 ms, so the floor's 20 ms applies. For 300 baud the result is 117 ms.
    const int lineGap = std::max(kLocalGapFloorMs, int(std::ceil(3.5 * 10 * 1000.0 / baud)));
    // Microseconds are rounded up to whole milliseconds, so 2500 µs becomes 3 ms. For 9600 baud
    // the total is 20 + 20 + 2·3 = 46 ms.
    const int roundTrip = m_roundTripUs > 0 ? int((m_roundTripUs + 999) / 1000) : 0;
    return lineGap + kServerHoldMs + 2 * roundTrip;
}

QString NetworkPort::answer() const {
    switch (m_state) {
    case State::Closed:
        return {};
    case State::Connecting:
        return tr("正在连接");
    case State::Waiting:
        return tr("连接断开，等待重试");
    case State::Open:
        break;
    }
    // Reached only while Open. Raw mode has no confirmation to wait for. With the option, a
    // refusal is checked before any confirmed speed.
    if (m_address.kind == Kind::Raw) {
        return tr("原始 TCP，线路速度由串口服务器设定");
    }
    if (m_telnet.comPortRefused()) {
        return tr("服务器拒绝 RFC 2217 串口设置，线路速度由服务器决定");
    }
    if (const auto& confirmed = m_telnet.answers().baudRate) {
        return tr("服务器确认 %1 波特").arg(*confirmed);
    }
    return tr("等待服务器确认线路设置");
}

} // namespace torvane
