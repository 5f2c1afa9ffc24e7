// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliPort.h"

#include "serial/CommPort.h"
#include "serial/NetworkPort.h"
#include "serial/PortResolver.h"

namespace torvane {

QString openCliPort(CommPort& port, const QString& name, qint32 baud, QObject* context,
                    const std::function<void()>& ready) {
    const int portNumber = PortResolver::portNumberFromName(name);
    qint16 number = qint16(portNumber ? portNumber : 1);
    QString settings = QStringLiteral("%1,n,8,1").arg(baud);
    QString problem = port.OpenCommPort(number, settings);
    if (!problem.isEmpty()) {
        if (!portNumber) {
            // The port was named by its path, not by a COM number: say so in the message.
            problem.replace(QStringLiteral("COM1（%1）").arg(name), name);
            problem.replace(QStringLiteral("COM1 (%1)").arg(name), name);
        }
        return problem;
    }
    if (port.isNetwork() && !port.isOpen()) {
        QObject::connect(&port.networkPort(), &NetworkPort::connected, context, ready,
                         Qt::SingleShotConnection);
    } else {
        ready();
    }
    return {};
}

} // namespace torvane
