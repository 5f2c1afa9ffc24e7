// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialDeviceLine.h"

#include <cmath>

namespace torvane {

namespace {

// 8N1: ten bit times per byte.
constexpr int kBitsPerByte = 10;
constexpr int kDrainMarginMs = 2;

} // namespace

SerialDeviceLine::SerialDeviceLine(QObject* parent) : SerialLine(parent), m_port(this) {
    m_drainTimer.setSingleShot(true);
    m_drainTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        if (m_pendingSpeed) {
            m_port.setBaudRate(*std::exchange(m_pendingSpeed, std::nullopt));
        }
    });
    connect(&m_port, &QSerialPort::readyRead, this, [this] { Q_EMIT received(m_port.readAll()); });
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialDeviceLine::bytesWritten);
    // Qt repeats these errors endlessly after a hang-up: close at the first one.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError ||
            e == QSerialPort::WriteError) {
            const QString message = m_port.errorString();
            m_port.close();
            Q_EMIT failed(message);
        }
    });
}

bool SerialDeviceLine::open(const QString& path, int baudRate, QString* error) {
    m_port.setPortName(path);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("%1: %2").arg(path, m_port.errorString());
        return false;
    }
    return true;
}

void SerialDeviceLine::write(const QByteArray& bytes) {
    m_lastWriteSize = bytes.size();
    m_port.write(bytes);
}

void SerialDeviceLine::setSpeedAfterOutput(int baudRate) {
    m_pendingSpeed = baudRate;
    // The last write may sit in the kernel's buffer although Qt reports it written.
    m_drainBytes = m_port.bytesToWrite() + m_lastWriteSize;
    if (m_port.bytesToWrite() == 0) {
        startDrainTimer();
    }
}

void SerialDeviceLine::bytesWritten(qint64) {
    if (m_pendingSpeed && m_port.bytesToWrite() == 0) {
        startDrainTimer();
    }
}

// The driver hands its last bytes to the UART, which still has to shift them out at the
// old speed before the new one may be set.
void SerialDeviceLine::startDrainTimer() {
    const double lineMs = 1000.0 * double(m_drainBytes * kBitsPerByte) / double(m_port.baudRate());
    m_drainTimer.start(int(std::ceil(lineMs)) + kDrainMarginMs);
}

} // namespace torvane
