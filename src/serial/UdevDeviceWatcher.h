// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceWatcher.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace torvane {

// Events of the tty subsystem from the udev daemon. They are sent once udev has made the
// device's /dev/serial/by-id link, so a look at the devices after the signal sees it.
class UdevDeviceWatcher : public DeviceWatcher {
    Q_OBJECT
public:
    // Null when no udev daemon runs (its events would never come) or the monitor fails.
    static std::unique_ptr<UdevDeviceWatcher> create();
    ~UdevDeviceWatcher() override;

private:
    UdevDeviceWatcher(udev* context, udev_monitor* monitor);
    void onReadable();

    udev* m_udev;
    udev_monitor* m_monitor;
    QSocketNotifier* m_notifier;
};

} // namespace torvane
