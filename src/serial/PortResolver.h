// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace torvane {

// "COM1" ... "COM9" stand for devices: TORVANE_COMn (a device path, a /dev/serial/by-id
// link included) wins when set, otherwise the n-th serial device present, USB adapters
// (ttyUSB*, ttyACM*) first, then the rest, each in name order. TORVANE_COMn may also name a
// serial device server by URL (tcp://HOST:PORT, rfc2217://HOST:PORT), which stands as typed.
class PortResolver {
public:
    using EnvLookup = std::function<QString(const QString& name)>;
    // Device path -> the path of its stable link (/dev/serial/by-id/usb-...).
    using StableLinks = QHash<QString, QString>;

    // presentDevices: system paths of the serial devices present, in any order.
    PortResolver(QStringList presentDevices, StableLinks links, EnvLookup env);

    // Port number 1..9 from the exact text "COM1".."COM9"; 0 for any other text.
    static int portNumberFromName(const QString& name);

    // The links of a by-id directory, keyed by the device each one points at.
    static StableLinks readStableLinks(const QString& dir);

    // The device path COMn stands for, or an empty text when there is none. A link is
    // followed to its device, so that the device is known (and locked) by one name.
    QString deviceFor(int portNumber) const;
    // The name that keeps standing for the device COMn stands for now, to find it again
    // after it was pulled: its stable link, otherwise the path as TORVANE_COMn names it (a
    // link is not followed), otherwise the device path. Empty when there is no device.
    QString lastingNameFor(int portNumber) const;

    // How people know the device: "FTDI FT232R USB UART A50285BI（/dev/ttyUSB0）" for an
    // adapter with a stable link, the device path for the others.
    QString describe(const QString& device) const;
    // The stable link of a device, or an empty text.
    QString stableLinkOf(const QString& device) const;

    const QStringList& orderedDevices() const { return m_ordered; }

private:
    QStringList m_ordered;
    StableLinks m_links;
    EnvLookup m_env;
};

} // namespace torvane
