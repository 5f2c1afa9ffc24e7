// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyPair.h"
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
    void otherEntriesCostNothing();
    void burstIsSaidOnce();
    void otherPseudoTerminalsCostNothing();
};

namespace {

// Long enough for the watcher to have said a change it had seen.
void waitPastABurst() {
    QTest::qWait(4 * DeviceWatcher::kBurstMs);
}

} // namespace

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
    watcher.watchName(links.filePath("com1"));
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    // A TORVANE_COMn link made again for a device that came back.
    QVERIFY(QFile::link(dev.filePath("ttyUSB0"), links.filePath("com1")));
    QTRY_VERIFY(!changed.isEmpty());
}

void TestDeviceWatcher::otherEntriesCostNothing() {
    QTemporaryDir dev;
    QTemporaryDir links;
    QVERIFY(dev.isValid() && links.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    watcher.watchName(links.filePath("com1"));
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    // Consoles, other devices, a folder, and the neighbours of the named link.
    for (const QString& path : {dev.filePath("tty"), dev.filePath("tty7"), dev.filePath("loop3"),
                                links.filePath("com2"), links.filePath("com10")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.remove());
    }
    QVERIFY(QDir(dev.path()).mkdir("pts"));
    waitPastABurst();
    QCOMPARE(changed.size(), 0);

    // Still watching.
    QVERIFY(QFile::link(dev.filePath("ttyUSB0"), links.filePath("com1")));
    QTRY_COMPARE(changed.size(), 1);
}

void TestDeviceWatcher::burstIsSaidOnce() {
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);

    // An adapter with four ports, and its links, as udev makes them.
    QVERIFY(QDir(dev.path()).mkpath("serial/by-id"));
    for (int port = 0; port < 4; ++port) {
        const QString name = QStringLiteral("ttyUSB%1").arg(port);
        QFile node(dev.filePath(name));
        QVERIFY(node.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(
            "../../" + name,
            dev.filePath(QStringLiteral("serial/by-id/usb-FTDI_Q_A1-if0%1-port0").arg(port))));
    }
    QTRY_COMPARE(changed.size(), 1);
    waitPastABurst();
    QCOMPARE(changed.size(), 1);

    // The next change is a burst of its own.
    QVERIFY(QFile::remove(dev.filePath("ttyUSB3")));
    QTRY_COMPARE(changed.size(), 2);
}

void TestDeviceWatcher::otherPseudoTerminalsCostNothing() {
    // The port is open on a pseudo-terminal; other programs make and drop theirs.
    auto port = std::make_unique<PtyPair>();
    QVERIFY(port->isValid());
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    DirectoryDeviceWatcher watcher(dev.path());
    watcher.watchName(port->slavePath());
    QSignalSpy changed(&watcher, &DeviceWatcher::devicesChanged);
    for (int i = 0; i < 10; ++i) {
        PtyPair other;
        QVERIFY(other.isValid());
    }
    waitPastABurst();
    QCOMPARE(changed.size(), 0);

    // Its own going is seen.
    const QString path = port->slavePath();
    port.reset();
    QTRY_COMPARE(changed.size(), 1);

    // And its return under the same name (the next pseudo-terminal takes the lowest number
    // free, unless another program took it first).
    PtyPair again;
    QVERIFY(again.isValid());
    if (again.slavePath() != path) {
        QSKIP("another program took the number");
    }
    QTRY_COMPARE(changed.size(), 2);
}

QTEST_GUILESS_MAIN(TestDeviceWatcher)
#include "tst_devicewatcher.moc"
