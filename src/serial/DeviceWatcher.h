// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class QFileSystemWatcher;

namespace torvane {

// Tells when serial devices appear or disappear, so that whoever shows or resolves them
// looks again only then instead of scanning on a timer.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Also reports entries coming and going in `dir`: a device named by a link outside /dev
    // (TORVANE_COMn) comes and goes there, where udev does not look.
    virtual void watchDirectory(const QString& dir);

Q_SIGNALS:
    void devicesChanged();

private:
    QFileSystemWatcher* m_directories = nullptr;
};

// The udev monitor while the udev daemon runs, otherwise a watch of /dev (containers).
std::unique_ptr<DeviceWatcher> watchSerialDevices();

} // namespace torvane
