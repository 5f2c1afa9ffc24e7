// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace torvane {

// The simulator executable started on a pseudo-terminal; the test holds the far end of the
// line, opened raw, and sees exactly the bytes a workbench would see.
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    ~SimulatorProcess() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    // Starts the simulator and reads the line path it prints first.
    bool start(const QStringList& arguments, bool openLine = true) {
        process.start(QStringLiteral(DRIVE_SIM_PATH), arguments);
        if (!process.waitForStarted(5000)) {
            return false;
        }
        const QDeadlineTimer deadline(10000);
        while (!process.canReadLine()) {
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
        }
        path = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !openLine || openRaw();
    }

    bool openRaw() {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) {
            return false;
        }
        termios settings{};
        ::tcgetattr(m_fd, &settings);
        ::cfmakeraw(&settings);
        return ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
    }

    // The speed the test's end of the line is set to, as a serial port would set it.
    bool setSpeed(speed_t speed) const {
        termios settings{};
        return ::tcgetattr(m_fd, &settings) == 0 && ::cfsetspeed(&settings, speed) == 0 &&
               ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
    }

    // Talk over a line the test created itself (the simulator then runs with --device).
    void useLine(int fd) { m_fd = fd; }

    void send(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count =
                ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (count > 0) {
                done += count;
            } else if (!waitFor(POLLOUT, 1000)) {
                return;
            }
        }
    }

    // Everything that arrives until count bytes are there or the time is up.
    QByteArray receive(qsizetype count, int timeoutMs = 3000) const {
        QByteArray bytes;
        const QDeadlineTimer deadline(timeoutMs);
        while (bytes.size() < count) {
            if (!waitFor(POLLIN, int(deadline.remainingTime()))) {
                break;
            }
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
            }
        }
        return bytes;
    }

    // Whatever arrives within the time: for checking that nothing (more) comes.
    QByteArray receiveWithin(int timeoutMs) const { return receive(1 << 20, timeoutMs); }

    QByteArray exchange(const QByteArray& request, qsizetype replySize) const {
        send(request);
        return receive(replySize);
    }

    QProcess process;
    QString path;

private:
    bool waitFor(short events, int timeoutMs) const {
        pollfd entry{m_fd, events, 0};
        return ::poll(&entry, 1, qMax(0, timeoutMs)) > 0;
    }

    int m_fd = -1;
};

} // namespace torvane
