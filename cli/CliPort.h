// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace torvane {

class CommPort;

// Opens the port the user named (a COM number, a device path or a server's URL) at `baud`,
// 8N1. Returns the empty text, or the message that says why not, naming the port as it was
// given. `ready` runs once the port stands: at once for a device, when the connection stands
// for a server (a failure to connect comes as the port's portLost).
QString openCliPort(CommPort& port, const QString& name, qint32 baud, QObject* context,
                    const std::function<void()>& ready);

} // namespace torvane
