// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDeviceWatcher.h"
#include "PtyPair.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// The device beside the port selector follows devices coming and going as the watcher
// reports them. The fake watcher has no timer: every check is made right after its signal,
// without running the event loop.
class TestPortDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test: drops any COM1 path override, empties the device list, makes an empty
    // by-id folder and builds a window whose device source reads `m_present`.
    void init();
    void followsDevicesComingAndGoing();
    void keepsNamingTheOpenDevice();
    void followsLanguageOpenOrClosed();
    void cleanup();

private:
    FrmMain* makeWindow();
    QString shown() const { return m_window->control<QLabel>("PortDeviceLabel")->text(); }

    // Stands in for the device folder; `m_root` is its canonical path, so paths built from it
    // match the ones the window resolves.
    QTemporaryDir m_dev;
    QString m_root;
    // What the source's lambda returns on every call: a test edits it, then calls announce() for
    // the window to read it again.
    QStringList m_present;
    // Not owned: the watcher is moved into the window.
    FakeDeviceWatcher* m_watcher = nullptr;
    std::unique_ptr<FrmMain> m_window;
};

void TestPortDevice::init() {
    qunsetenv("TORVANE_COM1");
    m_present.clear();
    m_root = QDir(m_dev.path()).canonicalPath();
    QDir(m_root).mkdir("by-id");
    auto watcher = std::make_unique<FakeDeviceWatcher>();
    m_watcher = watcher.get();
    m_window = std::make_unique<FrmMain>(
        SerialDeviceSource{std::move(watcher), [this] { return m_present; }, m_root + "/by-id"});
}

void TestPortDevice::followsDevicesComingAndGoing() {
    QCOMPARE(shown(), QStringLiteral("（无设备）"));

    // An empty file plays the adapter and a by-id link names it. The label shows the link's name
    // without its "usb-" prefix and interface suffix, with underscores as spaces, then the path in
    // full-width parentheses.
    QFile node(m_root + "/ttyUSB0");
    QVERIFY(node.open(QIODevice::WriteOnly));
    QVERIFY(
        QFile::link("../ttyUSB0", m_root + "/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    m_present << node.fileName();
    m_watcher->announce();
    QCOMPARE(shown(), QStringLiteral("FTDI FT232R USB UART A50285BI（%1）").arg(node.fileName()));

    // A second adapter takes COM1 when its name comes first.
    m_present << m_root + "/ttyACM0";
    m_watcher->announce();
    QCOMPARE(shown(), m_root + "/ttyACM0");
    m_window->control<QComboBox>("Combo1")->setCurrentText("COM2");
    QVERIFY(shown().endsWith(node.fileName() + QStringLiteral("）")));

    // With no devices the label falls back to "（无设备）".
    m_present.clear();
    m_watcher->announce();
    QCOMPARE(shown(), QStringLiteral("（无设备）"));
}

// TORVANE_COM1 makes COM1 the pty's slave path, and Command32 opens it.
void TestPortDevice::keepsNamingTheOpenDevice() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    m_watcher->announce();
    QCOMPARE(shown(), pty.slavePath());
    QTest::mouseClick(m_window->control<QPushButton>("Command32"), Qt::LeftButton);
    QVERIFY(m_window->port().isOpen());

    // COM1 would now stand for another device, but the open port is still the pty.
    qunsetenv("TORVANE_COM1");
    // Once the override is gone, COM1 would be ttyUSB7, the only present device.
    m_present << "/dev/ttyUSB7";
    m_watcher->announce();
    QCOMPARE(shown(), pty.slavePath());

    // After Command33 the label follows the device list again.
    QTest::mouseClick(m_window->control<QPushButton>("Command33"), Qt::LeftButton);
    QCOMPARE(shown(), QStringLiteral("/dev/ttyUSB7"));
}

void TestPortDevice::cleanup() {
    QVERIFY(setLanguage(UiLanguage::Chinese));
}

// Switching language while the port is open translates the tooltip but keeps the open device's
// path as the label text.
void TestPortDevice::followsLanguageOpenOrClosed() {
    auto* label = m_window->control<QLabel>("PortDeviceLabel");
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(shown(), QStringLiteral("(no device)"));
    QCOMPARE(label->toolTip(), QStringLiteral("Device of the selected port number"));

    PtyPair pty;
    QVERIFY(pty.isValid());
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    m_watcher->announce();
    QTest::mouseClick(m_window->control<QPushButton>("Command32"), Qt::LeftButton);
    QVERIFY(m_window->port().isOpen());
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(label->toolTip(), QStringLiteral("所选串口号对应的设备"));
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(label->toolTip(), QStringLiteral("Device of the selected port number"));
    QCOMPARE(shown(), pty.slavePath());
}

QTEST_MAIN(TestPortDevice)
#include "tst_portdevice.moc"
