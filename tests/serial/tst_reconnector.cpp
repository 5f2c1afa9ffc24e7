// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDeviceWatcher.h"
#include "serial/Reconnector.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// Devices are empty files in a temporary directory; the lasting name is a link beside
// them, as a by-id link or a TORVANE_COMn link would be. The fake watcher announces changes
// when the test says so; the reopen answers what the test wants and records the devices.
class TestReconnector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void reopensWhenTheNameFindsADeviceAgain();
    void noReopen_data();
    void noReopen();
    void deviceThatWillNotOpenYetIsTriedAgain();
    void nameAlreadyBackWhenTheLossIsNoticed();

private:
    QString device(const QString& name) const { return m_root + '/' + name; }
    void plug(const QString& name) {
        QFile node(device(name));
        QVERIFY(node.open(QIODevice::WriteOnly));
        QFile::remove(m_link);
        QVERIFY(QFile::link(device(name), m_link));
    }
    void pull(const QString& name) {
        QVERIFY(QFile::remove(device(name)));
        QVERIFY(QFile::remove(m_link));
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_link;
    FakeDeviceWatcher m_watcher;
    QStringList m_reopened;
    QStringList m_refusals; // answers of the next reopens; empty means it opens
    std::unique_ptr<Reconnector> m_reconnector;
};

void TestReconnector::init() {
    m_root = QDir(m_dir.path()).canonicalPath();
    m_link = m_root + "/by-id-link";
    m_reopened.clear();
    m_refusals.clear();
    m_watcher.watched.clear();
    m_reconnector = std::make_unique<Reconnector>(m_watcher, [this](const QString& device) {
        m_reopened << device;
        return m_refusals.isEmpty() ? QString() : m_refusals.takeFirst();
    });
    plug("ttyUSB0");
    m_reconnector->portOpened(m_link);
}

void TestReconnector::cleanup() {
    m_reconnector.reset();
    for (const QString& name : QDir(m_root).entryList(QDir::Files | QDir::System)) {
        QFile::remove(device(name));
    }
}

void TestReconnector::reopensWhenTheNameFindsADeviceAgain() {
    QSignalSpy reconnected(m_reconnector.get(), &Reconnector::reconnected);
    QCOMPARE(m_watcher.watched, QStringList{m_root});

    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost(device("ttyUSB0")));
    QVERIFY(m_reconnector->isWaiting());
    // Another adapter is no reason to reopen, nor is the name's device still missing.
    QFile other(device("ttyACM0"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    m_watcher.announce();
    QVERIFY(m_reopened.isEmpty());

    // The same adapter under another device name: its link says so.
    plug("ttyUSB1");
    m_watcher.announce();
    QCOMPARE(m_reopened, QStringList{device("ttyUSB1")});
    QCOMPARE(reconnected.size(), 1);
    QVERIFY(!m_reconnector->isWaiting());

    m_watcher.announce();
    QCOMPARE(m_reopened.size(), 1);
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
    const bool waits = m_reconnector->portLost(device("ttyUSB0"));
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
    QVERIFY(m_reconnector->portLost(device("ttyUSB0")));

    // Busy twice, then it opens: one change is enough.
    m_refusals = {"busy", "busy"};
    plug("ttyUSB0");
    m_watcher.announce();
    QTRY_COMPARE(reconnected.size(), 1);
    QCOMPARE(m_reopened.size(), 3);
    QVERIFY(failed.isEmpty());

    // Never opening: said once, then the next change starts over.
    m_reconnector->portOpened(m_link);
    pull("ttyUSB0");
    QVERIFY(m_reconnector->portLost(device("ttyUSB0")));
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
    // The node that failed is still there (a hang-up): trying it again would fail again.
    QVERIFY(m_reconnector->portLost(device("ttyUSB0")));
    QVERIFY(m_reopened.isEmpty());
    QVERIFY(m_reconnector->isWaiting());

    // The change came before the loss was noticed: the name stands for a new device.
    m_reconnector->portOpened(m_link);
    pull("ttyUSB0");
    plug("ttyUSB1");
    QVERIFY(m_reconnector->portLost(device("ttyUSB0")));
    QCOMPARE(m_reopened, QStringList{device("ttyUSB1")});
    QCOMPARE(reconnected.size(), 1);
}

QTEST_GUILESS_MAIN(TestReconnector)
#include "tst_reconnector.moc"
