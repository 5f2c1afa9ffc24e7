// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceWatcher.h"

#include <QString>

namespace torvane {

// Watches a device directory (/dev) for serial device nodes coming and going, and its
// serial/by-id links; used where no udev daemon runs, as in most containers. Other entries
// of /dev, and /dev/pts, are not looked at.
class DirectoryDeviceWatcher : public DeviceWatcher {
    Q_OBJECT
public:
    explicit DirectoryDeviceWatcher(const QString& root);

    // The names a serial device node goes by: tty followed by letters (ttyS0, ttyUSB0,
    // ttyACM0, ttyAMA0, ...), rfcomm and ircomm; not the consoles tty and tty0..tty63.
    static bool isSerialDeviceName(const QString& name);

protected:
    void folderGone(const QString& dir) override;

private:
    void watchPresentFolders();

    QString m_root;
};

} // namespace torvane
