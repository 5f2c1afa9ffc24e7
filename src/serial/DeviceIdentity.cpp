// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DeviceIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <libudev.h>
#include <sys/stat.h>

namespace torvane {

namespace {

// Returns the attribute trimmed, or an empty text when the attribute is missing or `device` is
// null, so callers can pass a parent lookup that found nothing without checking it first.
QString attribute(udev_device* device, const char* name) {
    const char* value = device != nullptr ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value != nullptr ? QString::fromUtf8(value).trimmed() : QString();
}

} // namespace

QString DeviceIdentity::usbIdentityOf(const QString& device) {
    struct stat node {};
    // stat follows links, so a link to a terminal is probed as the terminal itself; a missing path
    // or anything that is not a character device yields an empty identity.
    if (::stat(QFile::encodeName(device).constData(), &node) != 0 || !S_ISCHR(node.st_mode)) {
        return {};
    }
    udev* context = udev_new();
    if (context == nullptr) {
        return {};
    }
    QString identity;
    // The terminal is found by its device number, which also covers a device opened through a link
    // or under another name.
    if (udev_device* tty = udev_device_new_from_devnum(context, 'c', node.st_rdev)) {
        // Parents belong to the child: no reference of their own to drop.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
        const QString vendor = attribute(usb, "idVendor");
        const QString product = attribute(usb, "idProduct");
        // With neither vendor nor product the device has no USB parent, and the identity stays
        // empty.
        if (!vendor.isEmpty() || !product.isEmpty()) {
            const QString serial = attribute(usb, "serial");
            // The identity is built as "usb vendor:product", then " serial X" or " socket
            // <sysname>", then " if N" and, when known, " port P".
            identity = QStringLiteral("usb %1:%2").arg(vendor, product);
            // Two adapters of one make without serial numbers differ only by where they are.
            identity += serial.isEmpty() ? QStringLiteral(" socket %1")
                                               .arg(QString::fromUtf8(udev_device_get_sysname(usb)))
                                         : QStringLiteral(" serial %1").arg(serial);
            // The ports of a multi-port adapter share everything above.
            const QString interfaceNumber = attribute(
                udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface"),
                "bInterfaceNumber");
            const QString port =
                attribute(udev_device_get_parent_with_subsystem_devtype(tty, "usb-serial", nullptr),
                          "port_number");
            identity += QStringLiteral(" if %1").arg(interfaceNumber);
            if (!port.isEmpty()) {
                identity += QStringLiteral(" port %1").arg(port);
            }
        }
        // Unreferencing the terminal releases the parents taken from it as well.
        udev_device_unref(tty);
    }
    udev_unref(context);
    return identity;
}

DeviceIdentity::Stamp DeviceIdentity::Stamp::ofName(const QString& path) {
    Stamp stamp;
    struct stat info {};
    const QByteArray local = QFile::encodeName(path);
    // An empty or missing path gives a stamp with present false, which never equals a captured
    // stamp of a file that was there.
    if (path.isEmpty() || ::lstat(local.constData(), &info) != 0) {
        return stamp;
    }
    stamp.present = true;
    stamp.link = S_ISLNK(info.st_mode);
    stamp.dev = info.st_dev;
    stamp.ino = info.st_ino;
    stamp.rdev = info.st_rdev;
    // The change time is part of the stamp, so a link removed and made again at the same inode and
    // target still differs.
    stamp.ctimeSec = info.st_ctim.tv_sec;
    stamp.ctimeNsec = info.st_ctim.tv_nsec;
    if (stamp.link) {
        stamp.target = QFile::encodeName(QFile::symLinkTarget(path));
    }
    return stamp;
}

DeviceIdentity::Stamp DeviceIdentity::Stamp::ofNode(const QString& path) {
    // canonicalFilePath is empty when the path leads nowhere, and the stamp then stays absent.
    const QString node = QFileInfo(path).canonicalFilePath();
    return node.isEmpty() ? Stamp() : ofName(node);
}

DeviceIdentity DeviceIdentity::capture(const QString& name, const QString& device,
                                       const UsbProbe& probe) {
    DeviceIdentity identity;
    identity.m_name = name;
    identity.m_nameStamp = Stamp::ofName(name);
    identity.m_nodeStamp = Stamp::ofNode(device);
    // Without a probe, m_usb stays empty and find judges by node and link stamps alone.
    identity.m_usb = probe ? probe(device) : QString();
    return identity;
}

DeviceIdentity::Finding DeviceIdentity::find(const UsbProbe& probe) const {
    Finding finding;
    // Every link is followed; if the name leads to nothing, the finding keeps its default verdict,
    // Absent.
    finding.device = m_name.isEmpty() ? QString() : QFileInfo(m_name).canonicalFilePath();
    if (finding.device.isEmpty()) {
        return finding;
    }
    const Stamp node = Stamp::ofNode(finding.device);
    finding.sameNode = node.present && node == m_nodeStamp;
    bool same = false;
    if (!m_usb.isEmpty()) {
        // An adapter is itself wherever it is and whatever points at it.
        same = probe && probe(finding.device) == m_usb;
    } else {
        // Making a link is somebody's choice of device; a link merely left behind is not.
        const Stamp name = Stamp::ofName(m_name);
        // The name was a link at capture and is a link now, but its inode, change time or target
        // differ.
        const bool linkMadeAnew = m_nameStamp.link && name.link && name != m_nameStamp;
        same = finding.sameNode || linkMadeAnew;
    }
    finding.verdict = same ? Verdict::Same : Verdict::Changed;
    return finding;
}

} // namespace torvane
