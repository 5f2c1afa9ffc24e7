// SPDX-License-Identifier: GPL-3.0-or-later
#include "CpuTime.h"
#include "MessageBoxWatcher.h"
#include "PtyPair.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

namespace {

// Fills the editable port and speed combos, then clicks Command32. Nothing is returned: each
// caller checks the port, the panel or the message boxes to see whether the open took.
void clickOpen(FrmMain& window, const QString& port, const QString& speed) {
    window.control<QComboBox>("Combo1")->setEditText(port);
    window.control<QComboBox>("Combo2")->setEditText(speed);
    QTest::mouseClick(window.control<QPushButton>("Command32"), Qt::LeftButton);
}

// The panel counts as open only when all four controls agree: Command32 disabled, Command33
// enabled, and both combos disabled. So a panel switched only halfway fails. panelIsClosed below
// checks the exact mirror of these four states.
bool panelIsOpen(FrmMain& window) {
    const bool open = !window.control<QWidget>("Command32")->isEnabled();
    return open && window.control<QWidget>("Command33")->isEnabled() &&
           !window.control<QWidget>("Combo1")->isEnabled() &&
           !window.control<QWidget>("Combo2")->isEnabled();
}

bool panelIsClosed(FrmMain& window) {
    return window.control<QWidget>("Command32")->isEnabled() &&
           !window.control<QWidget>("Command33")->isEnabled() &&
           window.control<QWidget>("Combo1")->isEnabled() &&
           window.control<QWidget>("Combo2")->isEnabled();
}

} // namespace

// Each test builds its own PtyPair and FrmMain. COM1 reaches a device only through the
// TORVANE_COM1 environment variable, which every test that opens COM1 sets before it builds the
// window.
class TestSerialPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clears TORVANE_COM1 so that a path left by an earlier test cannot be picked up. Each test
    // that needs COM1 sets it again.
    void init() { qunsetenv("TORVANE_COM1"); }
    void openingAppliesSpeed_data();
    void openingAppliesSpeed();
    void bytesBeforeOpeningAreDropped();
    void closeButtonClosesPort();
    void wrongNameShowsMessage_data();
    void wrongNameShowsMessage();
    void unopenableDeviceStaysClosed_data();
    void unopenableDeviceStaysClosed();
    void hangUpClosesPortAndStaysIdle_data();
    void hangUpClosesPortAndStaysIdle();
    void discardReportsWhatTheDriverTook();
};

// Each row pairs the text typed into the speed combo with the termios constant that the pty must
// report after opening.
void TestSerialPort::openingAppliesSpeed_data() {
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("termiosSpeed");
    QTest::newRow("9600") << "9600" << int(B9600);
    QTest::newRow("19200") << "19200" << int(B19200);
    QTest::newRow("115200") << "115200" << int(B115200);
}

void TestSerialPort::openingAppliesSpeed() {
    QFETCH(QString, speed);
    QFETCH(int, termiosSpeed);
    PtyPair pty;
    QVERIFY(pty.isValid());
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    FrmMain window;
    clickOpen(window, QStringLiteral("COM1"), speed);
    QVERIFY(window.port().isOpen());
    QVERIFY(panelIsOpen(window));
    // The device name must be the slave path itself, which shows that COM1 was resolved through
    // TORVANE_COM1.
    QCOMPARE(window.port().deviceName(), pty.slavePath());
    // Reading the speed back from the pty checks that the setting reached the terminal, not just
    // the window.
    QCOMPARE(int(pty.outputSpeed()), termiosSpeed);
}

// Five bytes are written before the port opens and three after. Only the three may arrive, so
// anything queued before opening must be thrown away.
void TestSerialPort::bytesBeforeOpeningAreDropped() {
    PtyPair pty;
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    FrmMain window;
    QSignalSpy arrived(&window.port(), &CommPort::bytesArrived);
    // Written before the click, so these bytes are waiting in the terminal when the port opens.
    QVERIFY(pty.write(QByteArray("stale")));
    clickOpen(window, QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(window.port().isOpen());
    // The explicit length of 3 is needed because the frame ends in a zero byte. Without it,
    // QByteArray would stop at that NUL and keep only two bytes.
    QVERIFY(pty.write(QByteArray("\x01\x20\x00", 3)));
    QTRY_VERIFY(!arrived.isEmpty());
    QByteArray received;
    // Joins every bytesArrived emission, so the result does not depend on how the driver splits
    // the read.
    for (const auto& args : arrived) {
        received += args.at(0).toByteArray();
    }
    QCOMPARE(received, QByteArray("\x01\x20\x00", 3));
}

void TestSerialPort::closeButtonClosesPort() {
    PtyPair pty;
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    FrmMain window;
    clickOpen(window, QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(panelIsOpen(window));
    // Checked straight after the click with no wait: closing must complete within the click
    // itself.
    QTest::mouseClick(window.control<QPushButton>("Command33"), Qt::LeftButton);
    QVERIFY(!window.port().isOpen());
    QVERIFY(panelIsClosed(window));
}

void TestSerialPort::wrongNameShowsMessage_data() {
    QTest::addColumn<QString>("name");
    // Each name differs from the mapped COM1, by an extra digit, by case, or by being a raw device
    // path. Each must be rejected the same way.
    QTest::newRow("COM10") << "COM10";
    QTest::newRow("lower case") << "com1";
    QTest::newRow("device path") << "/dev/ttyS0";
}

void TestSerialPort::wrongNameShowsMessage() {
    QFETCH(QString, name);
    PtyPair pty;
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    FrmMain window;
    MessageBoxWatcher boxes;
    clickOpen(window, name, QStringLiteral("9600"));
    // Comparing the whole list means exactly one box, with exactly this text.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("请选择正确的串口名")});
    QVERIFY(!window.port().isOpen());
    QVERIFY(panelIsClosed(window));
}

void TestSerialPort::unopenableDeviceStaysClosed_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("reason");
    // An empty device falls back to the live pty, so in the last two rows only the speed is at
    // fault. The reason is a fragment that must appear in both the box and the status bar.
    QTest::newRow("absent device") << "/dev/torvane-absent"
                                   << "9600"
                                   << "设备不存在";
    QTest::newRow("not a serial device") << "/dev/null"
                                         << "9600"
                                         << "该设备不是串口";
    QTest::newRow("empty speed") << ""
                                 << ""
                                 << "波特率";
    QTest::newRow("speed not a number") << ""
                                        << "fast"
                                        << "波特率";
}

void TestSerialPort::unopenableDeviceStaysClosed() {
    QFETCH(QString, device);
    QFETCH(QString, speed);
    QFETCH(QString, reason);
    PtyPair pty;
    // Example: for the "absent device" row, COM1 points at /dev/torvane-absent; for "empty speed"
    // it points at the pty slave.
    qputenv("TORVANE_COM1", (device.isEmpty() ? pty.slavePath() : device).toLocal8Bit());
    FrmMain window;
    MessageBoxWatcher boxes;
    clickOpen(window, QStringLiteral("COM1"), speed);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(reason), qPrintable(boxes.texts.first()));
    QVERIFY(window.statusBar()->currentMessage().contains(reason));
    QVERIFY(!window.port().isOpen());
    QVERIFY(panelIsClosed(window));
}

void TestSerialPort::hangUpClosesPortAndStaysIdle_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("reconnection off: a message box") << false;
    QTest::newRow("reconnection on: waiting quietly") << true;
}

void TestSerialPort::hangUpClosesPortAndStaysIdle() {
    QFETCH(bool, reconnect);
    PtyPair pty;
    // Waiting for a /dev/pts name could catch the pty of a test running beside this one.
    QTemporaryDir dir;
    const QString name = reconnect ? dir.filePath("com1") : pty.slavePath();
    // The || short-circuits. When the name is the slave path itself, no link is made; otherwise
    // creating the link must succeed.
    QVERIFY(name == pty.slavePath() || QFile::link(pty.slavePath(), name));
    qputenv("TORVANE_COM1", name.toLocal8Bit());
    FrmMain window;
    MessageBoxWatcher boxes;
    window.control<QCheckBox>("CheckReconnect")->setChecked(reconnect);
    clickOpen(window, QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(window.port().isOpen());
    // Releasing the slave and closing the master hangs up the far end while the window still holds
    // the port.
    pty.releaseSlave();
    pty.closeMaster();
    // The 500 ms limit bounds how late the loss may be noticed.
    QTRY_VERIFY_WITH_TIMEOUT(!window.port().isOpen(), 500);
    QVERIFY(panelIsClosed(window));
    if (reconnect) {
        const QString said = window.statusBar()->currentMessage();
        // With reconnection on, there is no box. The status bar must name the link the user chose,
        // not only say the line went.
        QVERIFY2(said.contains(name) && said.contains(QStringLiteral("已断开")) &&
                     said.contains(QStringLiteral("自动重新连接")),
                 qPrintable(said));
    } else {
        QTRY_COMPARE(boxes.texts.size(), 1);
        // What happened and what to do, in place of the system's unrelated words.
        const QString said = boxes.texts.first();
        // Here no link exists, so the box must name the slave path.
        QVERIFY2(said.contains(pty.slavePath()) && said.contains(QStringLiteral("已断开")) &&
                     said.contains(QStringLiteral("重新打开串口")),
                 qPrintable(said));
        // The status bar must carry the same text as the box.
        QCOMPARE(window.statusBar()->currentMessage(), said);
    }
    // A port left raising errors, or a wait for the device, would spin the event loop.
    const double before = cpuSeconds(RUSAGE_SELF);
    QTest::qWait(500);
    QVERIFY2(cpuSeconds(RUSAGE_SELF) - before < 0.25, "event loop busy after hang-up");
    // The count has not grown since the first box, so no further box came during the wait.
    QVERIFY(boxes.texts.size() == (reconnect ? 0 : 1));
}

void TestSerialPort::discardReportsWhatTheDriverTook() {
    PtyPair pty;
    // The resolver lambda maps any port number to the slave path, so no environment variable is
    // involved.
    CommPort port([&pty](int) { return pty.slavePath(); });
    qint16 number = 1;
    QString settings = QStringLiteral("9600,n,8,1");
    // An empty string means the open succeeded. Any text would be the failure message.
    QCOMPARE(port.OpenCommPort(number, settings), QString());
    QSignalSpy written(&port, &LinkPort::bytesWritten);
    // Sums the byte counts of every bytesWritten emission seen so far.
    const auto reported = [&written] {
        qint64 bytes = 0;
        for (const QList<QVariant>& report : written) {
            bytes += report.first().toLongLong();
        }
        return bytes;
    };
    const QByteArray frame = QByteArray::fromHex("013B003330");
    QVERIFY(port.write(frame));
    // The port hands its bytes to the driver on one pass of the event loop and says so on a
    // later one; the drop comes in between.
    for (int pass = 0; pass < 1000 && port.serialPort().bytesToWrite() > 0; ++pass) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(port.serialPort().bytesToWrite(), 0);
    // The discard must report the five frame bytes at once, before any event-loop pass delivers
    // the port's own report.
    port.discardOutput();
    QCOMPARE(reported(), frame.size());
    // The port's own report, when it comes, adds nothing.
    QTest::qWait(50);
    QCOMPARE(reported(), frame.size());
}

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
