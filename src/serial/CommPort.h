#pragma once

#include "link/LinkPort.h"

#include <QSerialPort>
#include <QString>

#include <functional>

// The workbench's one serial port (MSComm1): opened by number 1..9 with a settings text
// "9600,n,8,1", raw 8N1 bytes, no flow control.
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

    QSerialPort& serialPort() { return m_port; }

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
