#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>

// The workbench's one serial port (MSComm1): opened by number 1..9 with a settings text
// "9600,n,8,1", raw 8N1 bytes, no flow control.
class CommPort : public QObject {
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
    bool isOpen() const;
    // One write of all bytes; false when the port is closed or refuses them.
    bool write(const QByteArray& bytes);
    // Bytes written and not yet on the line: the port's own buffer plus the driver's output
    // queue (a pseudo-terminal reports none).
    qint64 unsentBytes();
    // Drops what the port's buffer and the driver's output queue hold.
    void discardOutput();
    // Hands the port's buffer to the driver now, without waiting for the event loop.
    void flushOutput();
    QString deviceName() const { return m_device; }
    qint32 baudRate() const;

    QSerialPort& serialPort() { return m_port; }

Q_SIGNALS:
    void bytesArrived(const QByteArray& bytes);
    // The port handed `count` bytes to the driver.
    void bytesWritten(qint64 count);
    // The port was closed because the device failed (adapter pulled, line hung up).
    void portLost(const QString& message);

private:
    QString openDevice(const QString& portName, const QString& device, const QString& settings);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    DeviceLookup m_lookup;
    QSerialPort m_port;
    QString m_device;
    QString m_portName;
    QString m_settings;
};
