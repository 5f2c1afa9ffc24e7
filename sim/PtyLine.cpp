// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyLine.h"

#include "PtySpeed.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace torvane {

namespace {

// Cap on queued output to the master side: once the queue holds more than 64 KiB, write() drops
// new bytes until writePending() has drained some.
constexpr qsizetype kMaxPending = 64 * 1024;

// Joins the failed call's name with errno's text, so it must run right after that call, before
// anything else can change errno.
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyLine::PtyLine(QObject* parent) : SerialLine(parent) {}

// The slave side carries the termios speed the client set, read through terminalSpeed(); 0 before
// open() has succeeded.
int PtyLine::lineSpeed() const {
    return m_slave >= 0 ? terminalSpeed(m_slave) : 0;
}

// Removes the symlink made by createLink() and closes both sides, also when open() failed partway
// after openpty() had already filled the descriptors.
PtyLine::~PtyLine() {
    if (!m_linkPath.isEmpty()) {
        QFile::remove(m_linkPath);
    }
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_master >= 0) {
        ::close(m_master);
    }
}

bool PtyLine::open(QString* error) {
    char name[256] = {};
    // openpty() fills name with the slave's path, kept in m_slavePath for createLink() and
    // slavePath().
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        *error = systemError("openpty");
        return false;
    }
    // Raw mode on the slave, so the line discipline neither echoes, translates line ends nor holds
    // bytes back until a whole line has come.
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    // A non-blocking master lets the read and write loops stop at EAGAIN instead of stalling the
    // event loop.
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = systemError("fcntl");
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    // The read notifier drains the master whenever it has bytes; the write notifier starts
    // disabled and writePending() enables it only while bytes wait.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLine::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLine::writePending);
    return true;
}

bool PtyLine::createLink(const QString& linkPath, QString* error) {
    const QFileInfo existing(linkPath);
    if (existing.isSymLink()) {
        QFile::remove(linkPath);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath);
        return false;
    }
    if (::symlink(m_slavePath.toLocal8Bit().constData(), linkPath.toLocal8Bit().constData()) != 0) {
        *error = systemError("symlink");
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

void PtyLine::readAvailable() {
    char buffer[4096];
    // Reads until EAGAIN so one activation hands over everything available, in chunks of at most
    // 4096 bytes.
    for (;;) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            Q_EMIT received(QByteArray(buffer, count));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN: drained. EIO cannot happen while the slave side is held open here.
        if (count < 0 && errno != EAGAIN) {
            // Disabled so a failing descriptor does not keep waking the notifier.
            m_readNotifier->setEnabled(false);
            Q_EMIT failed(systemError("read from pseudo-terminal"));
        }
        return;
    }
}

void PtyLine::write(const QByteArray& bytes) {
    // Nobody reads the far side: stop queueing rather than grow without end.
    if (m_pending.size() > kMaxPending) {
        return;
    }
    m_pending.append(bytes);
    // Tries at once; whatever the pseudo-terminal does not take stays queued for the write
    // notifier.
    writePending();
}

void PtyLine::writePending() {
    while (!m_pending.isEmpty()) {
        const ssize_t count = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (count > 0) {
            // A partial write removes only the bytes the kernel took.
            m_pending.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN) {
            // After a hard error the queue is discarded, so the write notifier is switched off
            // below.
            m_pending.clear();
            Q_EMIT failed(systemError("write to pseudo-terminal"));
        }
        break;
    }
    // A full pseudo-terminal buffer: wait until the master side can take more.
    m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

} // namespace torvane
