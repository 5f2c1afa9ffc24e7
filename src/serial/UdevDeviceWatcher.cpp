// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/UdevDeviceWatcher.h"

#include <QSocketNotifier>

#include <libudev.h>
#include <unistd.h>

namespace torvane {

// Each step that can fail hands back null; a failure after udev_new releases the monitor and the
// context it made before returning, so the caller never gets a watcher without working events.
std::unique_ptr<UdevDeviceWatcher> UdevDeviceWatcher::create() {
    // The daemon's control socket; without the daemon nobody sends the events.
    if (access("/run/udev/control", F_OK) != 0) {
        return nullptr;
    }
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    // The "udev" source delivers events after the daemon has processed them, not the raw kernel
    // ones; only the tty subsystem passes the filter.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevDeviceWatcher>(new UdevDeviceWatcher(context, monitor));
}

UdevDeviceWatcher::UdevDeviceWatcher(udev* context, udev_monitor* monitor)
    : m_udev(context), m_monitor(monitor),
      m_notifier(new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevDeviceWatcher::onReadable);
}

UdevDeviceWatcher::~UdevDeviceWatcher() {
    // The notifier goes first so it no longer watches the monitor's descriptor when the monitor is
    // released.
    delete m_notifier;
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

void UdevDeviceWatcher::onReadable() {
    // The socket does not block: drain every queued event; the burst is said once.
    bool changed = false;
    // Returns null once the queue is empty.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        changed = true;
        udev_device_unref(device);
    }
    if (changed) {
        noteChange();
    }
}

} // namespace torvane
