#pragma once

#include "serial/DeviceWatcher.h"

#include <QFileSystemWatcher>
#include <QString>

// Watches a device directory (/dev) and its serial/by-id links for entries coming and
// going; used where no udev daemon runs, as in most containers.
class DirectoryDeviceWatcher : public DeviceWatcher {
    Q_OBJECT
public:
    explicit DirectoryDeviceWatcher(const QString& root);

private:
    void onDirectoryChanged();
    void watchPresentDirectories();

    QString m_root;
    QFileSystemWatcher m_watcher;
};
