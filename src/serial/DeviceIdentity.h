// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace torvane {

// What made the device a port was opened on that device, taken at the open, so that after a
// loss the device that a name stands for again can be told apart from a stranger: a USB
// adapter by vendor, product, serial number and interface; a link by the link itself (its
// inode and change time, which only a link made anew changes); any other device only while
// its very node stays in place. Device numbers and names are handed out again (the next
// pseudo-terminal, the next adapter plugged in), so neither proves anything on its own.
class DeviceIdentity {
public:
    // The USB identity of a device path, or an empty text for a device not on USB.
    using UsbProbe = std::function<QString(const QString& device)>;
    // From sysfs through libudev (no udev daemon needed): "usb 0403:6001 serial A50285BI if 00".
    // An adapter without a serial number is known by the USB socket it is in instead.
    static QString usbIdentityOf(const QString& device);

    enum class Verdict {
        Absent,  // the name stands for no device now
        Same,    // the name stands for the captured device
        Changed, // the name stands for a device that is not proven to be the captured one
    };
    struct Finding {
        QString device; // what the name stands for now, every link followed
        Verdict verdict = Verdict::Absent;
        // The very node that was opened, still in place (as after a hang-up).
        bool sameNode = false;
    };

    DeviceIdentity() = default;
    // `name` is what the device is found by again (a link or a device path), `device` the
    // path that was opened.
    static DeviceIdentity capture(const QString& name, const QString& device,
                                  const UsbProbe& probe);

    Finding find(const UsbProbe& probe) const;
    const QString& name() const { return m_name; }

private:
    // What lstat or stat says of one file; equal stamps are the same file, unchanged.
    struct Stamp {
        bool present = false;
        bool link = false;
        dev_t dev = 0;
        ino_t ino = 0;
        dev_t rdev = 0;
        qint64 ctimeSec = 0;
        qint64 ctimeNsec = 0;
        QByteArray target; // a link's own text

        static Stamp ofName(const QString& path); // the name itself, a link not followed
        static Stamp ofNode(const QString& path); // what the path leads to
        bool operator==(const Stamp&) const = default;
    };

    QString m_name;
    Stamp m_nameStamp;
    Stamp m_nodeStamp;
    QString m_usb;
};

} // namespace torvane
