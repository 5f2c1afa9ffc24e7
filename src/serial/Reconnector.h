// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceIdentity.h"
#include "serial/DeviceWatcher.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace torvane {

// Brings a lost port back when its own device returns. The device is looked for by a
// lasting name (its /dev/serial/by-id link, or the path the user named), never by its COM
// number: plugging adapters in can shift the numbering. Whatever the name stands for then is
// reopened only when it is proven to be the same device (DeviceIdentity); anything else is
// reported and left alone. A port on a serial device server (a URL) is retried by the port
// itself, to that address only; here it is only waited for.
class Reconnector : public QObject {
    Q_OBJECT
public:
    // Opens the port again on `device` with the settings it had; an empty text on success,
    // otherwise why it did not open.
    using Reopen = std::function<QString(const QString& device)>;

    // A device that is back but will not open yet (still being set up, briefly busy) is
    // tried again this often, this many times, before the wait goes back to device changes.
    static constexpr int kRetryMs = 200;
    static constexpr int kAttempts = 5;

    Reconnector(DeviceWatcher& watcher, Reopen reopen,
                DeviceIdentity::UsbProbe usbProbe = DeviceIdentity::usbIdentityOf,
                QObject* parent = nullptr);

    // Off: a lost port stays closed, and a wait in progress ends.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // The port was opened on `device`, found again by `lastingName`; a wait in progress ends.
    void portOpened(const QString& lastingName, const QString& device);
    // The user closed the port: there is nothing to bring back.
    void portClosed();
    // The port's device went away. True when the port will be reopened once the same device
    // is back.
    bool portLost();

    // A network port tries its own address again by itself; this is how it says it is back.
    void networkReturned();

    bool isWaiting() const { return m_waiting; }
    const QString& lastingName() const { return m_identity.name(); }

Q_SIGNALS:
    void reconnected();
    // The device came back but did not open; the next device change tries again.
    void reopenFailed(const QString& message);
    // The lasting name stands for `device`, which is not the lost one: it stays closed, and
    // the wait for the lost device goes on. Said once for each device seen.
    void deviceChanged(const QString& device);

private:
    void onDevicesChanged();
    void attempt();
    void stopWaiting();

    DeviceWatcher& m_watcher;
    Reopen m_reopen;
    DeviceIdentity::UsbProbe m_usbProbe;
    DeviceIdentity m_identity;
    QTimer m_retry;
    QString m_changedDevice; // the stranger last reported
    bool m_enabled = true;
    bool m_network = false; // the lasting name is a server's address, not a device
    bool m_waiting = false;
    int m_attemptsLeft = 0;
};

} // namespace torvane
