// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DirectoryDeviceWatcher.h"

namespace torvane {

DirectoryDeviceWatcher::DirectoryDeviceWatcher(const QString& root) : m_root(root) {
    watchPresentFolders();
}

bool DirectoryDeviceWatcher::isSerialDeviceName(const QString& name) {
    if (name.startsWith(QLatin1String("rfcomm")) || name.startsWith(QLatin1String("ircomm"))) {
        return true;
    }
    return name.size() > 3 && name.startsWith(QLatin1String("tty")) && name.at(3).isLetter();
}

void DirectoryDeviceWatcher::folderGone(const QString&) {
    // serial/ and serial/by-id/ go with the last USB adapter and come with the next one.
    watchPresentFolders();
}

void DirectoryDeviceWatcher::watchPresentFolders() {
    const QString serial = m_root + QStringLiteral("/serial");
    const QString byId = serial + QStringLiteral("/by-id");
    // A folder made is watched at once, before its first entry can come.
    watchEntries(m_root, QStringLiteral("devices"), [this](const QString& name) {
        if (name == QLatin1String("serial")) {
            watchPresentFolders();
            return true;
        }
        return isSerialDeviceName(name);
    });
    watchEntries(serial, QStringLiteral("serial"), [this](const QString& name) {
        if (name == QLatin1String("by-id")) {
            watchPresentFolders();
            return true;
        }
        return false;
    });
    watchEntries(byId, QStringLiteral("links"), [](const QString&) { return true; });
}

} // namespace torvane
