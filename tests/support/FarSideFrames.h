// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSocketNotifier>

#include <functional>

#include <unistd.h>

namespace torvane {

// The far side of a line as the event loop reads it: bytes cut into frames of a fixed size,
// each handed on as soon as it is complete (so its arrival time can be taken there).
class FarSideFrames {
public:
    FarSideFrames(int fd, qsizetype frameSize, std::function<void(const QByteArray&)> onFrame)
        : m_fd(fd), m_frameSize(frameSize), m_onFrame(std::move(onFrame)),
          m_notifier(fd, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readAvailable(); });
    }

private:
    void readAvailable() {
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        m_pending.append(buffer, n);
        while (m_pending.size() >= m_frameSize) {
            m_onFrame(m_pending.left(m_frameSize));
            m_pending.remove(0, m_frameSize);
        }
    }

    int m_fd;
    qsizetype m_frameSize;
    std::function<void(const QByteArray&)> m_onFrame;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace torvane
