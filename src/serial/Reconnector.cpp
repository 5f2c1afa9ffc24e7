// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/Reconnector.h"

#include "serial/NetworkPort.h"

namespace torvane {

Reconnector::Reconnector(DeviceWatcher& watcher, Reopen reopen, DeviceIdentity::UsbProbe usbProbe,
                         QObject* parent)
    : QObject(parent), m_watcher(watcher), m_reopen(std::move(reopen)),
      m_usbProbe(std::move(usbProbe)) {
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

void Reconnector::portOpened(const QString& lastingName, const QString& device) {
    stopWaiting();
    m_network = NetworkPort::isNetworkName(device);
    // A server's address has no device node to stamp; only its name is kept.
    m_identity = m_network ? DeviceIdentity::capture(lastingName, {}, {})
                           : DeviceIdentity::capture(lastingName, device, m_usbProbe);
    if (!lastingName.isEmpty() && !m_network) {
        // A link outside /dev, or a pseudo-terminal, comes back where neither udev nor the
        // /dev watch looks.
        m_watcher.watchName(lastingName);
    }
}

void Reconnector::portClosed() {
    stopWaiting();
    m_identity = {};
}

bool Reconnector::portLost() {
    if (!m_enabled || m_identity.name().isEmpty()) {
        return false;
    }
    m_waiting = true;
    m_changedDevice.clear();
    if (m_network) {
        return true;
    }
    // The name may already stand for a new device, announced before the loss was noticed.
    // The lost node itself, still in place after a hang-up, would fail again: it waits for
    // the next change. The look comes after whoever reports the loss has done so.
    const DeviceIdentity::Finding found = m_identity.find(m_usbProbe);
    if (found.verdict != DeviceIdentity::Verdict::Absent && !found.sameNode) {
        QMetaObject::invokeMethod(this, &Reconnector::onDevicesChanged, Qt::QueuedConnection);
    }
    return true;
}

void Reconnector::networkReturned() {
    if (m_waiting && m_network) {
        stopWaiting();
        Q_EMIT reconnected();
    }
}

void Reconnector::onDevicesChanged() {
    if (!m_waiting || m_network) {
        return;
    }
    m_attemptsLeft = kAttempts;
    attempt();
}

void Reconnector::attempt() {
    m_retry.stop();
    if (!m_waiting) {
        return;
    }
    const DeviceIdentity::Finding found = m_identity.find(m_usbProbe);
    switch (found.verdict) {
    case DeviceIdentity::Verdict::Absent:
        m_changedDevice.clear();
        return;
    case DeviceIdentity::Verdict::Changed:
        if (found.device != m_changedDevice) {
            m_changedDevice = found.device;
            Q_EMIT deviceChanged(found.device);
        }
        return;
    case DeviceIdentity::Verdict::Same:
        break;
    }
    const QString problem = m_reopen(found.device);
    if (problem.isEmpty()) {
        // The next loss is judged against what is open now (a link made anew counts once).
        m_identity = DeviceIdentity::capture(m_identity.name(), found.device, m_usbProbe);
        m_watcher.watchName(m_identity.name());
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
