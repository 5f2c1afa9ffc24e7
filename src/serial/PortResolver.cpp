// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortResolver.h"

#include "serial/NetworkPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace torvane {

namespace {

bool isUsbAdapter(const QString& path) {
    // Judged by file name alone: /dev/ttyUSB0 and /dev/ttyACM1 count, /dev/ttyS0 does not.
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

// Name order with numbers compared as numbers, so ttyUSB2 comes before ttyUSB10.
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared by value, so "2" against "10" decides 2 < 10. Runs of equal
        // value, such as "01" and "1", compare equal and the scan goes on after them.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && a[ie].isDigit()) {
                ++ie;
            }
            while (je < b.size() && b[je].isDigit()) {
                ++je;
            }
            const qulonglong na = a.mid(i, ie - i).toULongLong();
            const qulonglong nb = b.mid(j, je - j).toULongLong();
            if (na != nb) {
                return na < nb;
            }
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left comes first: "ttyS" before "ttyS0".
    return a.size() - i < b.size() - j;
}

// The path of an existing file with every link followed; the path itself otherwise.
QString followed(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty when nothing exists at the end of the path, for example a link
    // left dangling.
    return canonical.isEmpty() ? path : canonical;
}

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" -> "FTDI FT232R USB UART A50285BI": vendor,
// model and serial number as udev put them into the name. The interface stays when it is
// not the first, so the ports of a multi-port adapter stay apart.
QString identityFromLinkName(QString name) {
    if (name.startsWith(QLatin1String("usb-"))) {
        name.remove(0, 4);
    }
    // "-port0" is removed before "-if00", in the order udev writes them at the end. "-if01-port0"
    // loses only "-port0", so "usb-X_Y-if01-port0" gives "X Y-if01".
    for (const QLatin1String tail : {QLatin1String("-port0"), QLatin1String("-if00")}) {
        if (name.endsWith(tail)) {
            name.chop(tail.size());
        }
    }
    // simplified() collapses the spaces left by runs of underscores and trims the ends.
    return name.replace(u'_', u' ').simplified();
}

} // namespace

PortResolver::PortResolver(QStringList presentDevices, StableLinks links, EnvLookup env)
    : m_links(std::move(links)), m_env(std::move(env)) {
    // A USB adapter sorts before any other device; within each group, file names are compared in
    // natural order.
    std::sort(presentDevices.begin(), presentDevices.end(), [](const QString& a, const QString& b) {
        const bool ua = isUsbAdapter(a);
        const bool ub = isUsbAdapter(b);
        if (ua != ub) {
            return ua;
        }
        return naturalLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    // After sorting, a path listed twice takes only one COM number.
    presentDevices.removeDuplicates();
    m_ordered = std::move(presentDevices);
}

PortResolver::StableLinks PortResolver::readStableLinks(const QString& dir) {
    StableLinks links;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = entry.canonicalFilePath();
        // A link left behind by a device that is gone has no target.
        if (entry.isSymLink() && !target.isEmpty()) {
            // Keyed by the canonical device path. If two links point at one device, the later
            // entry in the listing wins.
            links.insert(target, entry.absoluteFilePath());
        }
    }
    return links;
}

int PortResolver::portNumberFromName(const QString& name) {
    // Only the exact, case-sensitive texts COM1..COM9 match: "com1" and "COM10" give 0.
    for (int n = 1; n <= 9; ++n) {
        if (name == QStringLiteral("COM%1").arg(n)) {
            return n;
        }
    }
    return 0;
}

QString PortResolver::deviceFor(int portNumber) const {
    if (portNumber < 1 || portNumber > 9) {
        return {};
    }
    // Read through the injected lookup. Without one, the order of present devices alone decides.
    const QString fromEnv =
        m_env ? m_env(QStringLiteral("TORVANE_COM%1").arg(portNumber)) : QString();
    if (NetworkPort::isNetworkName(fromEnv)) {
        // A URL stands as typed, only trimmed: it names no file to follow.
        return fromEnv.trimmed();
    }
    if (!fromEnv.isEmpty()) {
        // A set variable wins even if its path does not exist; that path is then returned
        // unfollowed.
        return followed(fromEnv);
    }
    if (portNumber <= m_ordered.size()) {
        // COM1 is index 0. With two devices present, COM3 gets an empty text.
        return m_ordered.at(portNumber - 1);
    }
    return {};
}

QString PortResolver::lastingNameFor(int portNumber) const {
    const QString device = deviceFor(portNumber);
    if (device.isEmpty() || NetworkPort::isNetworkName(device)) {
        return device;
    }
    if (const QString link = stableLinkOf(device); !link.isEmpty()) {
        return link;
    }
    const QString fromEnv =
        m_env ? m_env(QStringLiteral("TORVANE_COM%1").arg(portNumber)) : QString();
    // The variable's path is made absolute but not followed, so a link named there keeps standing
    // after its device is gone.
    return fromEnv.isEmpty() ? device : QFileInfo(fromEnv).absoluteFilePath();
}

QString PortResolver::stableLinkOf(const QString& device) const {
    // Looked up by the followed path, which matches the canonical keys that readStableLinks
    // stores.
    return m_links.value(followed(device));
}

QString PortResolver::describe(const QString& device) const {
    const QString link = stableLinkOf(device);
    if (link.isEmpty()) {
        return device;
    }
    return QCoreApplication::translate("Workbench", "%1（%2）")
        .arg(identityFromLinkName(QFileInfo(link).fileName()), device);
}

} // namespace torvane
