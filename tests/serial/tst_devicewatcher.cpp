// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DirectoryDeviceWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// The /dev watch used where no udev daemon runs, on a temporary directory in place of /dev.
class TestDeviceWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nodeComingAndGoing();
    void byIdLinksMadeAfterStart();
    void linkOutsideTheDeviceDirectory();
};

void TestDeviceWatcher::nodeComingAndGoing() {
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    QFile node(dev.filePath("ttyUSB0"));
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QTRY_VERIFY(!changed.isEmpty());

    changed.clear();
    QVERIFY(node.remove());
    QTRY_VERIFY(!changed.isEmpty());
}

void TestDeviceWatcher::byIdLinksMadeAfterStart() {
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    // udev makes serial/ and serial/by-id/ for the first adapter, then the link in it.
    QVERIFY(QDir(dev.path()).mkdir("serial"));
    QTRY_VERIFY(!changed.isEmpty());
    QVERIFY(QDir(dev.path()).mkdir("serial/by-id"));
    QTRY_VERIFY(changed.size() >= 2);

    changed.clear();
    QVERIFY(QFile::link("../../ttyUSB0", dev.filePath("serial/by-id/usb-FTDI_X_A1-if00-port0")));
    QTRY_VERIFY(!changed.isEmpty());
}

void TestDeviceWatcher::linkOutsideTheDeviceDirectory() {
    QTemporaryDir dev;
    QTemporaryDir links;
    QVERIFY(dev.isValid() && links.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    watcher.watchDirectory(links.path());
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    // A TORVANE_COMn link made again for a device that came back.
    QVERIFY(QFile::link(dev.filePath("ttyUSB0"), links.filePath("com1")));
    QTRY_VERIFY(!changed.isEmpty());
}

QTEST_GUILESS_MAIN(TestDeviceWatcher)
#include "tst_devicewatcher.moc"
