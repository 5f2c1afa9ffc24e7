// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceWatcher.h"

#include <QFileSystemWatcher>
#include <QString>

namespace torvane {

// Watches a device directory (/dev) and its serial/by-id links for entries coming and
// going; used where no udev daemon runs, as in most containers.
class DirectoryDeviceWatcher : public DeviceWatcher {
    Q_OBJECT
public:
    explicit DirectoryDeviceWatcher(const QString& root);

    // Watched beside /dev and its serial links.
    void watchDirectory(const QString& dir) override;

private:
    void onDirectoryChanged();
    void watchPresentDirectories();

    QString m_root;
    QStringList m_extra;
    QFileSystemWatcher m_watcher;
};

} // namespace torvane
