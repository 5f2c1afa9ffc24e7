#pragma once

#include "serial/DeviceWatcher.h"

// Stands in for udev or the /dev watch: the test says when devices changed.
class FakeDeviceWatcher : public DeviceWatcher {
public:
    void announce() { Q_EMIT devicesChanged(); }
};
