// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DirectoryDeviceWatcher.h"

#include <QFileInfo>

namespace torvane {

DirectoryDeviceWatcher::DirectoryDeviceWatcher(const QString& root) : m_root(root) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &DirectoryDeviceWatcher::onDirectoryChanged);
    watchPresentDirectories();
}

void DirectoryDeviceWatcher::watchDirectory(const QString& dir) {
    if (!m_extra.contains(dir)) {
        m_extra << dir;
    }
    watchPresentDirectories();
}

void DirectoryDeviceWatcher::onDirectoryChanged() {
    // serial/ and serial/by-id/ come with the first USB adapter and go with the last one.
    watchPresentDirectories();
    Q_EMIT devicesChanged();
}

void DirectoryDeviceWatcher::watchPresentDirectories() {
    const QStringList wanted = QStringList{m_root, m_root + QStringLiteral("/serial"),
                                           m_root + QStringLiteral("/serial/by-id")} +
                               m_extra;
    const QStringList watched = m_watcher.directories();
    for (const QString& dir : wanted) {
        if (!watched.contains(dir) && QFileInfo(dir).isDir()) {
            m_watcher.addPath(dir);
        }
    }
}

} // namespace torvane
