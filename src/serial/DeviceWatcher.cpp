#include "serial/DeviceWatcher.h"

#include "serial/DirectoryDeviceWatcher.h"
#include "serial/UdevDeviceWatcher.h"

std::unique_ptr<DeviceWatcher> watchSerialDevices() {
    if (auto udev = UdevDeviceWatcher::create()) {
        return udev;
    }
    return std::make_unique<DirectoryDeviceWatcher>(QStringLiteral("/dev"));
}
