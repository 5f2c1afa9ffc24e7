/*
 * Picks a serial device watcher: udev's when it can be created, else one scanning /dev.
 */
#include "link/DeviceWatcher.h"

#include "link/DirectoryDeviceWatcher.h"
#include "link/UdevDeviceWatcher.h"

std::unique_ptr<DeviceWatcher> watchSerialDevices() {
    if (auto udev = UdevDeviceWatcher::create()) {
        return udev;
    }
    return std::make_unique<DirectoryDeviceWatcher>(QStringLiteral("/dev"));
}
