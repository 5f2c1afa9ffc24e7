// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/CommPort.h"

#include <QFileInfo>

#include <algorithm>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace torvane {

namespace {

constexpr qint64 kReadLength = 512;
// Reads closer together than this, with nothing sent between them, are a flood: replies
// back to back (an ASC reply at 115200 takes 1.65 ms). The next bytes may gather for
// kPauseMs, far below the shortest silence that ends a reply (20 ms); each wake-up then takes
// two or three replies instead of one.
constexpr qint64 kFloodNs = 4'000'000;
constexpr int kPauseMs = 3;
// The terminal's whole input buffer: a read that fills it leaves more behind.
constexpr qsizetype kPauseReadLength = 4096;

QString openFailureReason(QSerialPort::SerialPortError error, const QString& detail) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return CommPort::tr("设备不存在。");
    case QSerialPort::PermissionError:
        return CommPort::tr("没有访问权限，或串口已被其他程序占用。"
                            "如果是权限问题，请把当前用户加入 dialout 组"
                            "（sudo usermod -aG dialout $USER），重新登录后再试。");
    case QSerialPort::OpenError:
        return CommPort::tr("串口已被打开。");
    case QSerialPort::UnsupportedOperationError:
        return CommPort::tr("该设备不是串口，或不支持这些串口设置。请选择串口设备。");
    case QSerialPort::ResourceError:
        return CommPort::tr("设备没有响应，可能已被拔出。请检查连接后再试。");
    default:
        // No known cause: the system's words are all there is.
        return CommPort::tr("设备无法使用（%1）。请检查连接后再试。").arg(detail);
    }
}

} // namespace

CommPort::CommPort(DeviceLookup lookup, QObject* parent)
    : LinkPort(parent), m_lookup(std::move(lookup)) {
    m_port.setReadBufferSize(kReadLength);
    connect(&m_port, &QSerialPort::readyRead, this, &CommPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CommPort::onError);
    connect(&m_port, &QSerialPort::bytesWritten, this, &CommPort::reportWritten);
    m_readPause.setSingleShot(true);
    m_readPause.setTimerType(Qt::PreciseTimer);
    connect(&m_readPause, &QTimer::timeout, this, &CommPort::onReadPauseOver);
    m_clock.start();
    connect(&m_net, &LinkPort::bytesArrived, this, &LinkPort::bytesArrived);
    connect(&m_net, &LinkPort::bytesWritten, this, &LinkPort::bytesWritten);
    connect(&m_net, &LinkPort::portLost, this, &LinkPort::portLost);
    connect(&m_net, &LinkPort::timingChanged, this, &LinkPort::timingChanged);
}

QString CommPort::OpenCommPort(qint16& portNumber, QString& settings) {
    close();
    if (portNumber > 9 || portNumber < 1) {
        portNumber = 1;
    }
    if (settings.isEmpty()) {
        settings = QStringLiteral("9600,n,8,1");
    }

    const QString portName = QStringLiteral("COM%1").arg(portNumber);
    m_device = m_lookup ? m_lookup(portNumber) : QString();
    if (m_device.isEmpty()) {
        return tr("无法打开串口 %1：没有对应的串口设备。"
                  "请连接串口设备，或用环境变量 TORVANE_%1 指定设备路径。")
            .arg(portName);
    }
    return openDevice(portName, m_device, settings);
}

QString CommPort::reopen(const QString& device) {
    if (m_portName.isEmpty()) {
        return tr("串口从未打开过，无法重新连接。");
    }
    close();
    m_device = device;
    return openDevice(m_portName, device, m_settings);
}

QString CommPort::openDevice(const QString& portName, const QString& device,
                             const QString& settings) {
    const auto refused = [&](const QString& why) {
        return tr("无法打开串口 %1（%2）：%3").arg(portName, device, why);
    };

    const QStringList parts = settings.split(u',');
    bool speedOk = false;
    const qint32 speed = parts.value(0).trimmed().toInt(&speedOk);
    if (!speedOk || speed <= 0 || parts.size() != 4) {
        return refused(tr("波特率“%1”无效。").arg(parts.value(0)));
    }

    if (NetworkPort::isNetworkName(device)) {
        // The environment may fix the reply gap of a slow or distant network.
        m_net.setGapMs(std::max(0, qEnvironmentVariableIntValue("TORVANE_NET_GAP_MS")));
        if (const QString problem = m_net.open(device, speed); !problem.isEmpty()) {
            return refused(problem);
        }
        m_network = true;
        m_portName = portName;
        m_settings = settings;
        return {};
    }

    m_port.setPortName(device);
    m_port.setReadBufferSize(kReadLength);
    if (!m_port.open(QIODevice::ReadWrite)) {
        return refused(openFailureReason(m_port.error(), m_port.errorString()));
    }
    if (!m_port.setBaudRate(speed) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl)) {
        const QString reason = m_port.errorString();
        m_port.close();
        return refused(tr("不支持波特率 %1（%2）。").arg(QString::number(speed), reason));
    }
    // Bytes that arrived before the open are not the replies of this session.
    m_port.clear(QSerialPort::AllDirections);
    m_port.readAll();
    m_given = 0;
    m_reported = 0;
    m_portName = portName;
    m_settings = settings;
    return {};
}

void CommPort::close() {
    // The port's notifier goes with it; a new one comes with the next open.
    m_readPause.stop();
    m_readNotifier = nullptr;
    if (m_port.isOpen()) {
        m_port.close();
    }
    m_net.close();
    m_network = false;
    m_given = 0;
    m_reported = 0;
}

bool CommPort::isOpen() const {
    return m_network ? m_net.isOpen() : m_port.isOpen();
}

bool CommPort::write(const QByteArray& bytes) {
    if (m_network) {
        return m_net.write(bytes);
    }
    if (!m_port.isOpen() || m_port.write(bytes) != bytes.size()) {
        return false;
    }
    m_given += bytes.size();
    noteSent();
    return true;
}

void CommPort::noteSent() {
    // A reply to what was sent must not wait: what gathered is read on the next pass, and
    // reads go on at once.
    m_sentSinceRead = true;
    if (m_readPause.isActive()) {
        m_readPause.start(0);
    }
}

bool CommPort::writeAtOnce(const QByteArray& bytes) {
    if (m_network) {
        return m_net.writeAtOnce(bytes);
    }
    if (!m_port.isOpen()) {
        return false;
    }
    qint64 taken = 0;
    // Behind bytes the port still buffers, these must wait their turn.
    if (m_port.bytesToWrite() == 0) {
        const ssize_t written = ::write(m_port.handle(), bytes.constData(), size_t(bytes.size()));
        taken = std::max<qint64>(written, 0);
    }
    m_given += taken;
    if (taken > 0) {
        noteSent();
    }
    // What the driver did not take (full, or failing: the port then reports the error).
    const QByteArray rest = bytes.mid(taken);
    if (!rest.isEmpty() && !write(rest)) {
        return false;
    }
    reportWritten();
    return true;
}

void CommPort::reportWritten() {
    // The port says so a pass of the event loop after it handed bytes to the driver; what it
    // no longer buffers, the driver has.
    const qint64 taken = m_given - m_port.bytesToWrite() - m_reported;
    if (taken > 0) {
        m_reported += taken;
        Q_EMIT bytesWritten(taken);
    }
}

qint64 CommPort::unsentBytes() {
    if (m_network) {
        return m_net.unsentBytes();
    }
    if (!m_port.isOpen()) {
        return 0;
    }
    int driverQueue = 0;
    if (::ioctl(m_port.handle(), TIOCOUTQ, &driverQueue) != 0) {
        driverQueue = 0;
    }
    return m_port.bytesToWrite() + driverQueue;
}

void CommPort::discardOutput() {
    if (m_network) {
        m_net.discardOutput();
    } else if (m_port.isOpen()) {
        // Bytes the driver took before the drop are reported as written: they may be on the
        // line already, and a later report of them from the port finds nothing left to say.
        reportWritten();
        m_port.clear(QSerialPort::Output);
        m_given = m_reported;
    }
}

void CommPort::flushOutput() {
    if (m_network) {
        m_net.flushOutput();
    } else if (m_port.isOpen()) {
        m_port.flush();
    }
}

qint32 CommPort::baudRate() const {
    return m_network ? m_net.baudRate() : m_port.baudRate();
}

bool CommPort::setBaudRate(qint32 baud) {
    if (m_network) {
        return m_net.setBaudRate(baud);
    }
    return m_port.isOpen() && m_port.setBaudRate(baud);
}

int CommPort::silenceGapMs() const {
    return m_network ? m_net.silenceGapMs() : 0;
}

void CommPort::onReadyRead() {
    while (m_port.bytesAvailable() > 0) {
        const QByteArray bytes = m_port.read(kReadLength);
        if (bytes.isEmpty()) {
            break;
        }
        Q_EMIT bytesArrived(bytes);
    }
    const qint64 now = m_clock.nsecsElapsed();
    const bool flood = now - m_lastReadAt < kFloodNs && !m_sentSinceRead;
    m_lastReadAt = now;
    m_sentSinceRead = false;
    if (flood) {
        pauseReads();
    }
}

// QSerialPort reads from a read notifier of its own, its child on the port's handle; keeping
// that notifier off is the only way to let bytes gather. Where it cannot be found, reads
// never wait.
QSocketNotifier* CommPort::readNotifier() {
    const auto isPortReader = [this](const QSocketNotifier* notifier) {
        return notifier->type() == QSocketNotifier::Read && notifier->isEnabled() &&
               notifier->socket() == m_port.handle();
    };
    if (!m_readNotifier || !isPortReader(m_readNotifier)) {
        m_readNotifier = nullptr;
        for (QSocketNotifier* notifier :
             m_port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
            if (isPortReader(notifier)) {
                m_readNotifier = notifier;
                break;
            }
        }
    }
    return m_readNotifier;
}

void CommPort::pauseReads() {
    if (!m_port.isOpen() || m_readPause.isActive() || !m_readsMayWait || !m_readsMayWait()) {
        return;
    }
    // Bytes the port still buffers would come after the ones read past it.
    if (m_port.bytesAvailable() > 0) {
        return;
    }
    QSocketNotifier* notifier = readNotifier();
    if (notifier == nullptr) {
        return;
    }
    notifier->setEnabled(false);
    m_readPause.start(kPauseMs);
}

void CommPort::onReadPauseOver() {
    if (!m_port.isOpen() || !m_readNotifier || m_readNotifier->isEnabled() ||
        m_port.bytesAvailable() > 0) {
        // The port took reading back itself: its own path goes on.
        resumeReads();
        return;
    }
    QByteArray bytes(kPauseReadLength, Qt::Uninitialized);
    const ssize_t taken = ::read(m_port.handle(), bytes.data(), size_t(bytes.size()));
    if (taken <= 0) {
        // A quiet line ends the flood; an error the port finds and reports on its own read.
        resumeReads();
        return;
    }
    bytes.truncate(taken);
    m_lastReadAt = m_clock.nsecsElapsed();
    Q_EMIT bytesArrived(bytes);
    if (!m_port.isOpen()) {
        return;
    }
    if (taken < kPauseReadLength && !m_sentSinceRead && m_readsMayWait && m_readsMayWait()) {
        m_readPause.start(kPauseMs);
        return;
    }
    resumeReads();
}

void CommPort::resumeReads() {
    m_readPause.stop();
    if (!m_port.isOpen() || !m_readNotifier || m_readNotifier->socket() != m_port.handle()) {
        return;
    }
    m_readNotifier->setEnabled(true);
    if (m_port.bytesAvailable() > 0) {
        onReadyRead();
    }
}

void CommPort::onError(QSerialPort::SerialPortError error) {
    // Qt keeps raising these at full speed after a hang-up, so the first one closes the port.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) {
        return;
    }
    if (!m_port.isOpen()) {
        return;
    }
    // The port tells of bytes its driver took only on its next pass, which the close ends:
    // they went, and say so before the loss (a run must not send them again).
    reportWritten();
    // Both errors come from a device that went away; the system's texts for them
    // ("Inappropriate ioctl for device", "Resource temporarily unavailable") do not say so.
    close();
    Q_EMIT portLost(tr("串口设备 %1 已断开或无法读取（USB 转串口适配器被拔出，或线路挂断），"
                       "串口已关闭。请检查连接，然后重新打开串口。")
                        .arg(m_device));
}

} // namespace torvane
