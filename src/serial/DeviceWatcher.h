#pragma once

#include <QObject>

#include <memory>

// Tells when serial devices appear or disappear, so that whoever shows or resolves them
// looks again only then instead of scanning on a timer.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void devicesChanged();
};

// The udev monitor while the udev daemon runs, otherwise a watch of /dev (containers).
std::unique_ptr<DeviceWatcher> watchSerialDevices();
