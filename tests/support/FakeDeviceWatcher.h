// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceWatcher.h"

#include <QStringList>

namespace torvane {

// Stands in for udev or the /dev watch: the test says when devices changed.
class FakeDeviceWatcher : public DeviceWatcher {
public:
    void announce() { Q_EMIT devicesChanged(); }
    void watchName(const QString& path) override { watched << path; }

    QStringList watched;
};

} // namespace torvane
