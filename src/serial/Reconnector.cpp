// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/Reconnector.h"

#include <QFileInfo>

namespace torvane {

namespace {

// The device a lasting name points at now; empty while there is none.
QString presentDevice(const QString& lastingName) {
    return QFileInfo(lastingName).canonicalFilePath();
}

} // namespace

Reconnector::Reconnector(DeviceWatcher& watcher, Reopen reopen, QObject* parent)
    : QObject(parent), m_watcher(watcher), m_reopen(std::move(reopen)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &Reconnector::attempt);
    connect(&m_watcher, &DeviceWatcher::devicesChanged, this, &Reconnector::onDevicesChanged);
}

void Reconnector::setEnabled(bool on) {
    m_enabled = on;
    if (!on) {
        stopWaiting();
    }
}

void Reconnector::portOpened(const QString& lastingName) {
    stopWaiting();
    m_name = lastingName;
    if (!m_name.isEmpty()) {
        // A link outside /dev comes back where neither udev nor the /dev watch looks.
        m_watcher.watchDirectory(QFileInfo(m_name).absolutePath());
    }
}

void Reconnector::portClosed() {
    stopWaiting();
    m_name.clear();
}

bool Reconnector::portLost(const QString& lostDevice) {
    if (!m_enabled || m_name.isEmpty()) {
        return false;
    }
    m_waiting = true;
    // The name may already stand for a new device, announced before the loss was noticed.
    // The lost device itself is not tried: a node left after a hang-up would fail again.
    const QString device = presentDevice(m_name);
    if (!device.isEmpty() && device != QFileInfo(lostDevice).canonicalFilePath()) {
        onDevicesChanged();
    }
    return true;
}

void Reconnector::onDevicesChanged() {
    if (!m_waiting) {
        return;
    }
    m_attemptsLeft = kAttempts;
    attempt();
}

void Reconnector::attempt() {
    m_retry.stop();
    const QString device = presentDevice(m_name);
    if (!m_waiting || device.isEmpty()) {
        return;
    }
    const QString problem = m_reopen(device);
    if (problem.isEmpty()) {
        stopWaiting();
        Q_EMIT reconnected();
        return;
    }
    if (--m_attemptsLeft > 0) {
        m_retry.start();
    } else {
        Q_EMIT reopenFailed(problem);
    }
}

void Reconnector::stopWaiting() {
    m_waiting = false;
    m_retry.stop();
}

} // namespace torvane
