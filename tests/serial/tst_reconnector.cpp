// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDeviceWatcher.h"
#include "serial/Reconnector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// Devices are empty files in a temporary directory; the lasting name is a link beside
// them, as a by-id link or a TORVANE_COMn link would be. The fake watcher announces changes
// when the test says so; the reopen answers what the test wants and records the devices;
// the USB identity of each device is what the test gave it. What goes away is moved aside,
// not deleted, so that a file made in its place never gets its inode again.
class TestReconnector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void reopensWhenTheNameFindsADeviceAgain();
    void onlyTheSameDeviceIsReopened_data();
    void onlyTheSameDeviceIsReopened();
    void strangerIsReportedOnceAndTheWaitGoesOn();
    void linkMadeAnewCountsOnce();
    void noReopen_data();
    void noReopen();
    void deviceThatWillNotOpenYetIsTriedAgain();
    void nameAlreadyBackWhenTheLossIsNoticed();
    void networkPortIsWaitedForNotReopened_data();
    void networkPortIsWaitedForNotReopened();

private:
    QString device(const QString& name) const { return m_root + '/' + name; }
    void makeNode(const QString& name, const QString& usbIdentity = {}) {
        QFile node(device(name));
        QVERIFY(node.open(QIODevice::WriteOnly));
        m_identities.insert(device(name), usbIdentity);
    }
    void makeLink(const QString& name) {
        if (QFileInfo(m_link).isSymLink()) {
            bury(m_link);
        }
        QVERIFY(QFile::link(device(name), m_link));
    }
    void bury(const QString& path) {
        QVERIFY(QFile::rename(path, m_root + "/gone/" + QString::number(++m_buried)));
    }
    void plug(const QString& name) {
        makeNode(name);
        makeLink(name);
    }
    void pull(const QString& name) {
        bury(device(name));
        bury(m_link);
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_link;
    int m_buried = 0;
    FakeDeviceWatcher m_watcher;
    QHash<QString, QString> m_identities;
    QStringList m_reopened;
    QStringList m_refusals; // answers of the next reopens; empty means it opens
    std::unique_ptr<Reconnector> m_reconnector;
};

void TestReconnector::init() {
    m_root = QDir(m_dir.path()).canonicalPath();
    QVERIFY(QDir(m_root).mkpath("gone"));
    m_link = m_root + "/by-id-link";
    m_reopened.clear();
    m_refusals.clear();
    m_identities.clear();
    m_watcher.watched.clear();
    m_reconnector = std::make_unique<Reconnector>(
        m_watcher,
        [this](const QString& device) {
            m_reopened << device;
            return m_refusals.isEmpty() ? QString() : m_refusals.takeFirst();
        },
        [this](const QString& device) { return m_identities.value(device); });
    plug("ttyUSB0");
    m_reconnector->portOpened(m_link, device("ttyUSB0"));
}

void TestReconnector::cleanup() {
    m_reconnector.reset();
    QDir(m_root + "/gone").removeRecursively();
    for (const QString& name : QDir(m_root).entryList(QDir::Files | QDir::System)) {
        QFile::remove(device(name));
    }
}

void TestReconnector::reopensWhenTheNameFindsADeviceAgain() {
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QCOMPARE(m_watcher.watched, QStringList{m_link});

    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost());
    QVERIFY(m_reconnector->isWaiting());
    // Another adapter is no reason to reopen, nor is the name's device still missing.
    makeNode("ttyACM0");
    m_watcher.announce();
    QVERIFY(m_reopened.isEmpty());

    // The same device under another device name: its link, made anew, says so.
    plug("ttyUSB1");
    m_watcher.announce();
    QCOMPARE(m_reopened, QStringList{device("ttyUSB1")});
    QCOMPARE(reconnected.size(), 1);
    QVERIFY(!m_reconnector->isWaiting());

    m_watcher.announce();
    QCOMPARE(m_reopened.size(), 1);
}

void TestReconnector::onlyTheSameDeviceIsReopened_data() {
    QTest::addColumn<bool>("byLink");      // found again by the link, otherwise by the path
    QTest::addColumn<QString>("opened");   // USB identity of the device opened ("" not USB)
    QTest::addColumn<QString>("backNode"); // the device that appears after the loss
    QTest::addColumn<QString>("backIdentity");
    QTest::addColumn<bool>("linkMadeAnew");
    QTest::addColumn<bool>("reopened"); // otherwise reported as changed and left closed

    QTest::newRow("link left behind, its device number handed out again") << true << ""
                                                                          << "ttyUSB0"
                                                                          << "" << false << false;
    QTest::newRow("link made anew on the number handed out again") << true << ""
                                                                   << "ttyUSB0"
                                                                   << "" << true << true;
    QTest::newRow("path, its device number handed out again") << false << ""
                                                              << "ttyUSB0"
                                                              << "" << false << false;
    QTest::newRow("same adapter at the same path") << false << "usb A"
                                                   << "ttyUSB0"
                                                   << "usb A" << false << true;
    QTest::newRow("other adapter at the same path") << false << "usb A"
                                                    << "ttyUSB0"
                                                    << "usb B" << false << false;
    QTest::newRow("same adapter under another name, by its link") << true << "usb A"
                                                                  << "ttyUSB1"
                                                                  << "usb A" << true << true;
    QTest::newRow("same adapter behind a link left behind") << true << "usb A"
                                                            << "ttyUSB0"
                                                            << "usb A" << false << true;
    QTest::newRow("other adapter behind a link made anew") << true << "usb A"
                                                           << "ttyUSB1"
                                                           << "usb B" << true << false;
}

void TestReconnector::onlyTheSameDeviceIsReopened() {
    QFETCH(bool, byLink);
    QFETCH(QString, opened);
    QFETCH(QString, backNode);
    QFETCH(QString, backIdentity);
    QFETCH(bool, linkMadeAnew);
    QFETCH(bool, reopened);
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QSignalSpy changed(m_reconnector.get(), &Reconnector::deviceChanged);
    m_identities.insert(device("ttyUSB0"), opened);
    m_reconnector->portOpened(byLink ? m_link : device("ttyUSB0"), device("ttyUSB0"));

    // The device goes; the link stays, pointing at nothing.
    bury(device("ttyUSB0"));
    QVERIFY(m_reconnector->portLost());
    m_watcher.announce();
    QVERIFY(m_reopened.isEmpty());

    makeNode(backNode, backIdentity);
    if (linkMadeAnew) {
        makeLink(backNode);
    }
    m_watcher.announce();
    if (reopened) {
        QCOMPARE(m_reopened, QStringList{device(backNode)});
        QCOMPARE(reconnected.size(), 1);
        QVERIFY(changed.isEmpty());
    } else {
        QVERIFY(m_reopened.isEmpty());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), device(backNode));
        QVERIFY(m_reconnector->isWaiting());
    }
}

void TestReconnector::strangerIsReportedOnceAndTheWaitGoesOn() {
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QSignalSpy changed(m_reconnector.get(), &Reconnector::deviceChanged);
    m_identities.insert(device("ttyUSB0"), "usb A");
    m_reconnector->portOpened(device("ttyUSB0"), device("ttyUSB0"));
    bury(device("ttyUSB0"));
    QVERIFY(m_reconnector->portLost());

    makeNode("ttyUSB0", "usb B");
    m_watcher.announce();
    m_watcher.announce();
    QCOMPARE(changed.size(), 1);
    QVERIFY(m_reopened.isEmpty());

    // The stranger goes and the lost adapter takes the name again.
    bury(device("ttyUSB0"));
    m_watcher.announce();
    makeNode("ttyUSB0", "usb A");
    m_watcher.announce();
    QCOMPARE(m_reopened, QStringList{device("ttyUSB0")});
    QCOMPARE(reconnected.size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestReconnector::linkMadeAnewCountsOnce() {
    QSignalSpy changed(m_reconnector.get(), &Reconnector::deviceChanged);
    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost());
    plug("ttyUSB1");
    m_watcher.announce();
    QCOMPARE(m_reopened, QStringList{device("ttyUSB1")});

    // Lost again: the link that brought it back is now the one left behind.
    bury(device("ttyUSB1"));
    QVERIFY(m_reconnector->portLost());
    makeNode("ttyUSB1");
    m_watcher.announce();
    QCOMPARE(m_reopened.size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestReconnector::noReopen_data() {
    QTest::addColumn<QString>("step"); // what happens around the loss
    QTest::newRow("reconnection off") << "off before";
    QTest::newRow("turned off while waiting") << "off after";
    QTest::newRow("closed by the user") << "closed";
}

void TestReconnector::noReopen() {
    QFETCH(QString, step);
    if (step == "off before") {
        m_reconnector->setEnabled(false);
    } else if (step == "closed") {
        m_reconnector->portClosed();
    }
    pull("ttyUSB0");
    const bool waits = m_reconnector->portLost();
    QCOMPARE(waits, step == "off after");
    if (step == "off after") {
        m_reconnector->setEnabled(false);
    }
    QVERIFY(!m_reconnector->isWaiting());
    plug("ttyUSB0");
    m_watcher.announce();
    QVERIFY(m_reopened.isEmpty());
}

void TestReconnector::deviceThatWillNotOpenYetIsTriedAgain() {
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QSignalSpy failed(m_reconnector.get(), &Reconnector::reopenFailed);
    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost());

    // Busy twice, then it opens: one change is enough.
    m_refusals = {"busy", "busy"};
    plug("ttyUSB0");
    m_watcher.announce();
    QTRY_COMPARE(reconnected.size(), 1);
    QCOMPARE(m_reopened.size(), 3);
    QVERIFY(failed.isEmpty());

    // Never opening: said once, then the next change starts over.
    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost());
    m_reopened.clear();
    for (int i = 0; i < Reconnector::kAttempts; ++i) {
        m_refusals << QStringLiteral("no access");
    }
    plug("ttyUSB0");
    m_watcher.announce();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("no access"));
    QCOMPARE(m_reopened.size(), Reconnector::kAttempts);
    QVERIFY(m_reconnector->isWaiting());
    m_watcher.announce();
    QCOMPARE(reconnected.size(), 2);
}

void TestReconnector::nameAlreadyBackWhenTheLossIsNoticed() {
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QSignalSpy changed(m_reconnector.get(), &Reconnector::deviceChanged);
    // The node that failed is still there (a hang-up): trying it again would fail again.
    QVERIFY(m_reconnector->portLost());
    QVERIFY(m_reopened.isEmpty());
    QVERIFY(m_reconnector->isWaiting());

    // The change came before the loss was noticed: the name stands for a new device.
    m_reconnector->portOpened(m_link, device("ttyUSB0"));
    pull("ttyUSB0");
    plug("ttyUSB1");
    QVERIFY(m_reconnector->portLost());
    // Once the loss has been reported.
    QVERIFY(m_reopened.isEmpty());
    QTRY_COMPARE(m_reopened, QStringList{device("ttyUSB1")});
    QCOMPARE(reconnected.size(), 1);
    QVERIFY(changed.isEmpty());
}

void TestReconnector::networkPortIsWaitedForNotReopened_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("reconnection on: waits for the port's own return") << true;
    QTest::newRow("reconnection off: nothing to wait for") << false;
}

void TestReconnector::networkPortIsWaitedForNotReopened() {
    QFETCH(bool, enabled);
    const QString url = QStringLiteral("rfc2217://127.0.0.1:4001");
    m_watcher.watched.clear();
    m_reconnector->portOpened(url, url);
    m_reconnector->setEnabled(enabled);
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    // A server's address is no file to watch.
    QVERIFY(m_watcher.watched.isEmpty());
    QCOMPARE(m_reconnector->portLost(), enabled);
    QCOMPARE(m_reconnector->lastingName(), url);
    // Device changes say nothing about a server: it is never reopened from here.
    m_watcher.announce();
    QTest::qWait(Reconnector::kRetryMs * 2);
    QVERIFY(m_reopened.isEmpty());
    m_reconnector->networkReturned();
    QCOMPARE(reconnected.size(), enabled ? 1 : 0);
    QVERIFY(!m_reconnector->isWaiting());
}

QTEST_GUILESS_MAIN(TestReconnector)
#include "tst_reconnector.moc"
