// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkPort.h"
#include "serial/NetworkPort.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <functional>

namespace torvane {

// The workbench's one serial port: opened by number 1..9 with a settings text
// "9600,n,8,1", raw 8N1 bytes, no flow control. A device named by a network URL is reached
// through its NetworkPort instead.
class CommPort : public LinkPort {
    Q_OBJECT
public:
    // Maps a port number 1..9 to a device path ("" when there is none).
    using DeviceLookup = std::function<QString(int portNumber)>;

    explicit CommPort(DeviceLookup lookup, QObject* parent = nullptr);

    // Closes the port if open, forces the number into 1..9 and an empty settings text to
    // "9600,n,8,1" (both written back), then configures and opens. Returns an empty text on
    // success, otherwise a message for the user saying why the port is not open.
    QString OpenCommPort(qint16& portNumber, QString& settings);
    // Opens `device` with the port name and settings of the last successful open (the
    // adapter came back, perhaps under another device name). Same result as OpenCommPort.
    QString reopen(const QString& device);
    // The port name and settings text of the last successful open.
    const QString& portName() const { return m_portName; }
    const QString& settings() const { return m_settings; }
    void close();
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    bool writeAtOnce(const QByteArray& bytes) override;
    // The port's own buffer plus the driver's output queue (a pseudo-terminal reports none).
    qint64 unsentBytes() override;
    void discardOutput() override;
    void flushOutput() override;
    QString deviceName() const override { return m_device; }
    qint32 baudRate() const override;
    // Changes the speed of the open line (on the server, for a network line that allows it).
    bool setBaudRate(qint32 baud);
    int silenceGapMs() const override;

    QSerialPort& serialPort() { return m_port; }
    // Open (or being connected) on a network address.
    bool isNetwork() const { return m_network; }
    NetworkPort& networkPort() { return m_net; }

    // In a flood (reads less than 4 ms apart with nothing sent between them) the port lets
    // bytes gather for 3 ms and takes them in one read, while `mayWait` says it is harmless
    // (the receiver holds no half reply, so no silence it measures can move). The read that
    // finds the flood has already handed its bytes on; a reply after a quiet spell is
    // always read at once, and so is one to a request: sending ends the wait.
    void setReadsMayWait(std::function<bool()> mayWait) { m_readsMayWait = std::move(mayWait); }
    // Bytes are waiting to be taken in one read.
    bool readsWaiting() const { return m_readPause.isActive(); }

private:
    QString openDevice(const QString& portName, const QString& device, const QString& settings);
    // Reports as written what the port has handed to its driver and not yet reported.
    void reportWritten();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void pauseReads();
    void onReadPauseOver();
    void resumeReads();
    void noteSent();
    QSocketNotifier* readNotifier();

    DeviceLookup m_lookup;
    QSerialPort m_port;
    NetworkPort m_net;
    bool m_network = false;
    QString m_device;
    QString m_portName;
    QString m_settings;
    std::function<bool()> m_readsMayWait;
    QTimer m_readPause;
    QElapsedTimer m_clock;
    qint64 m_lastReadAt = 0; // m_clock nanoseconds
    bool m_sentSinceRead = false;
    QPointer<QSocketNotifier> m_readNotifier; // the port's own, found on the first pause
    // Bytes written to the port since it opened, and those reported handed to the driver.
    qint64 m_given = 0;
    qint64 m_reported = 0;
};

} // namespace torvane
