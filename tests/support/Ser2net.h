// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace torvane {

// Debian's ser2net serving one serial line on a loopback port: protocol "telnet(rfc2217)" for
// the COM-PORT-OPTION, empty for raw bytes. It can be stopped and started again on the same port,
// as a device server that is switched off and on.
class Ser2net {
public:
    // Empty when ser2net is not on the PATH, which lets a test skip.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("ser2net")); }

    Ser2net(const QString& protocol, const QString& device, const QString& lineSettings)
        : m_protocol(protocol), m_device(device), m_line(lineSettings) {
        // Listening on port 0 borrows a free loopback port. The probe closes at the end of the
        // constructor, leaving that port for ser2net, and the same port is used on every later
        // start.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0)) {
            m_port = probe.serverPort();
        }
    }
    ~Ser2net() { stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    quint16 port() const { return m_port; }
    QString url(const QString& scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
    }

    // Starts it and waits until it takes connections.
    bool start() {
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write(QStringLiteral("connection: &line\n"
                                  "  accepter: %1tcp,127.0.0.1,%2\n"
                                  "  connector: serialdev,%3,%4,local\n"
                                  "  options:\n"
                                  "    kickolduser: true\n"
                                  "    mdns: false\n")
                       .arg(m_protocol.isEmpty() ? QString() : m_protocol + u',')
                       .arg(m_port)
                       .arg(m_device, m_line)
                       .toUtf8());
        file.close();
        // ser2net's error output shows among the test's own output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -n keeps ser2net in the foreground as the child that QProcess watches and kills. The pid
        // file goes in the temporary folder.
        m_process.start(program(),
                        {QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                         m_dir.filePath(QStringLiteral("ser2net.pid"))});
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        // A connection is tried until ser2net accepts one, for up to 10 s. Between tries, a 50 ms
        // wait for the process to end spaces them out and notices at once when ser2net has exited,
        // for example over a bad configuration.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200)) {
                // The probe connection is dropped at once so that it does not hold the line.
                socket.abort();
                return true;
            }
            m_process.waitForFinished(50);
            if (m_process.state() == QProcess::NotRunning) {
                return false;
            }
        }
        return false;
    }

    // Killed rather than asked to quit, like a device server switched off. Waiting for it to end
    // lets start() listen on the same port again.
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    // Holds the configuration and the pid file; the folder is removed with the object.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_protocol;
    QString m_device;
    QString m_line;
    quint16 m_port = 0;
};

} // namespace torvane
