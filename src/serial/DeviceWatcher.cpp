// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DeviceWatcher.h"

#include "serial/DirectoryDeviceWatcher.h"
#include "serial/UdevDeviceWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace torvane {

void DeviceWatcher::watchDirectory(const QString& dir) {
    if (m_directories == nullptr) {
        m_directories = new QFileSystemWatcher(this);
        connect(m_directories, &QFileSystemWatcher::directoryChanged, this,
                &DeviceWatcher::devicesChanged);
    }
    if (!m_directories->directories().contains(dir) && QFileInfo(dir).isDir()) {
        m_directories->addPath(dir);
    }
}

std::unique_ptr<DeviceWatcher> watchSerialDevices() {
    if (auto udev = UdevDeviceWatcher::create()) {
        return udev;
    }
    return std::make_unique<DirectoryDeviceWatcher>(QStringLiteral("/dev"));
}

} // namespace torvane
