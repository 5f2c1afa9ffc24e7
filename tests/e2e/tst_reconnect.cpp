// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxWatcher.h"
#include "PtyPair.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

using namespace torvane;

namespace {

// Four distinct frames, so the far side can tell which entry of the list it got.
const QStringList kEntries{"01 01 00 00 11", "01 02 00 00 22", "01 03 00 00 33", "01 04 00 00 44"};

QByteArray entryBytes(int index) {
    return QByteArray::fromHex(kEntries.at(index).toLatin1());
}

bool logSays(const LogModel& log, const QString& what) {
    return log.text().contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d " + what));
}

} // namespace

// COM1 is a link named by TORVANE_COM1 in a directory of the test's own; pulling the line
// closes the far side of the pty and removes the link, plugging it back makes a new pty
// under the same link, as a USB adapter comes back under its by-id link.
class TestReconnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listPausesWhileThePortIsGoneAndGoesOnAfter();
    void entryDueWhenTheLineGoesIsSentFirstAfter_data();
    void entryDueWhenTheLineGoesIsSentFirstAfter();
    void withoutReconnectionThePortStaysClosed();
    void deviceBackBeforeTheLossIsNoticed();
    void linkLeftBehindIsNotFollowedToAnotherTerminal();

private:
    void plugIn() {
        m_pty = std::make_unique<PtyPair>();
        QVERIFY(m_pty->isValid());
        QVERIFY(QFile::link(m_pty->slavePath(), m_link));
    }
    void pull() {
        m_pty->releaseSlave();
        // What reached the far side before the line went counts as received.
        char buffer[256];
        for (ssize_t n; (n = ::read(m_pty->masterFd(), buffer, sizeof buffer)) > 0;) {
            m_received.append(buffer, n);
        }
        m_pty->closeMaster();
        QVERIFY(QFile::remove(m_link));
    }
    void openCom1() {
        m_window->control<QComboBox>("Combo1")->setEditText("COM1");
        m_window->control<QComboBox>("Combo2")->setEditText("19200");
        QTest::mouseClick(m_window->control<QPushButton>("Command32"), Qt::LeftButton);
        QVERIFY(m_window->port().isOpen());
    }

    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FrmMain> m_window;
    QByteArray m_received;
};

void TestReconnect::init() {
    m_received.clear();
    m_link = m_dir.filePath("com1");
    qputenv("TORVANE_COM1", m_link.toLocal8Bit());
    plugIn();
    m_window = std::make_unique<FrmMain>();
    openCom1();
}

void TestReconnect::cleanup() {
    m_window.reset();
    m_pty.reset();
    QFile::remove(m_link);
    qunsetenv("TORVANE_COM1");
}

void TestReconnect::listPausesWhileThePortIsGoneAndGoesOnAfter() {
    MessageBoxWatcher boxes;
    QVERIFY(m_window->control<QCheckBox>("CheckReconnect")->isChecked());
    m_window->control<QListWidget>("List1")->addItems(kEntries);
    // A gap long enough that the pull below falls between two entries even on a busy machine.
    m_window->control<QLineEdit>("Text22")->setText("200");
    m_window->control<QCheckBox>("Check1")->setChecked(true);
    QCOMPARE(m_pty->read(10), entryBytes(0) + entryBytes(1));

    // Pulled between two entries: nothing is on its way.
    pull();
    QTRY_VERIFY(!m_window->port().isOpen());
    QVERIFY2(m_window->statusBar()->currentMessage().contains("自动重新连接"),
             qPrintable(m_window->statusBar()->currentMessage()));
    QVERIFY(logSays(m_window->sendLog(), "串口已断开"));
    QVERIFY(logSays(m_window->receiveLog(), "串口已断开"));

    // Several gaps pass: the run holds, and nothing is counted as sent.
    const qint64 sentBytes = m_window->sendLog().byteCount();
    QTest::qWait(500);
    QCOMPARE(m_window->sendLog().byteCount(), sentBytes);
    QTest::mouseClick(m_window->control<QPushButton>("Command12"), Qt::LeftButton);
    QVERIFY2(m_window->statusBar()->currentMessage().contains("命令未发送"),
             qPrintable(m_window->statusBar()->currentMessage()));
    QCOMPARE(m_window->sendLog().byteCount(), sentBytes);

    plugIn();
    QTRY_VERIFY(m_window->port().isOpen());
    QCOMPARE(int(m_pty->outputSpeed()), int(B19200));
    QVERIFY(logSays(m_window->sendLog(), "串口已重新连接"));
    QVERIFY(logSays(m_window->receiveLog(), "串口已重新连接"));
    QVERIFY(!m_window->control<QWidget>("Command32")->isEnabled());

    // The run goes on with the entry after the last one sent: none lost, none twice.
    QCOMPARE(m_pty->read(10), entryBytes(2) + entryBytes(3));
    // The port reports bytes written an event after the far side can read them.
    QTRY_VERIFY(m_window->sendLog().byteCount() >= sentBytes + 10);
    m_window->control<QCheckBox>("Check1")->setChecked(false);
    QVERIFY(boxes.texts.isEmpty());
}

void TestReconnect::entryDueWhenTheLineGoesIsSentFirstAfter_data() {
    QTest::addColumn<int>("position");
    for (int position = 0; position < kEntries.size(); ++position) {
        QTest::addRow("entry %d", position) << position;
    }
}

void TestReconnect::entryDueWhenTheLineGoesIsSentFirstAfter() {
    QFETCH(int, position);
    const int count = int(kEntries.size());
    m_window->control<QListWidget>("List1")->addItems(kEntries);
    m_window->control<QLineEdit>("Text22")->setText("50");
    m_window->control<QCheckBox>("Check1")->setChecked(true);
    m_received = m_pty->read(5 * position);

    // The run takes the entry and hands its frame to the port, which writes it on a later
    // pass of the event loop: the line goes in between.
    const qint16 after = qint16((position + 1) % count);
    QElapsedTimer waited;
    waited.start();
    while (m_window->state().ListStepIndex != after && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCOMPARE(m_window->state().ListStepIndex, after);
    pull();
    QTRY_VERIFY(!m_window->port().isOpen());

    plugIn();
    QTRY_VERIFY(m_window->port().isOpen());
    // Every entry reaches the far side in order: none skipped, none twice.
    const qsizetype sentBefore = m_received.size();
    m_received += m_pty->read(5 * count - sentBefore);
    m_window->control<QCheckBox>("Check1")->setChecked(false);
    QByteArray expected;
    for (int i = 0; i < count; ++i) {
        expected += entryBytes(i);
    }
    QCOMPARE(m_received.toHex(' '), expected.left(m_received.size()).toHex(' '));
    QCOMPARE(m_received.size(), expected.size());
}

void TestReconnect::withoutReconnectionThePortStaysClosed() {
    MessageBoxWatcher boxes;
    m_window->control<QCheckBox>("CheckReconnect")->setChecked(false);
    pull();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(!m_window->port().isOpen());

    plugIn();
    QTest::qWait(300);
    QVERIFY(!m_window->port().isOpen());
    QVERIFY(m_window->control<QWidget>("Command32")->isEnabled());
}

void TestReconnect::deviceBackBeforeTheLossIsNoticed() {
    pull();
    plugIn();
    QTRY_VERIFY(logSays(m_window->sendLog(), "串口已重新连接"));
    QVERIFY(m_window->port().isOpen());
    // The loss is reported before the return, and the panel ends up open.
    const QString log = m_window->sendLog().text();
    QVERIFY2(log.indexOf("串口已重新连接") < log.indexOf("串口已断开"), qPrintable(log));
    QVERIFY(!m_window->control<QWidget>("Command32")->isEnabled());
    QVERIFY(m_window->control<QWidget>("Command33")->isEnabled());
    QVERIFY2(m_window->statusBar()->currentMessage().contains("已重新连接"),
             qPrintable(m_window->statusBar()->currentMessage()));
}

void TestReconnect::linkLeftBehindIsNotFollowedToAnotherTerminal() {
    MessageBoxWatcher boxes;
    m_window->control<QListWidget>("List1")->addItems(kEntries);
    m_window->control<QLineEdit>("Text22")->setText("200");
    m_window->control<QCheckBox>("Check1")->setChecked(true);
    QCOMPARE(m_pty->read(10), entryBytes(0) + entryBytes(1));

    // The far side dies and its link stays behind.
    const QString number = m_pty->slavePath();
    m_pty->releaseSlave();
    m_pty->closeMaster();
    QTRY_VERIFY(!m_window->port().isOpen());

    // Somebody's next terminal gets the number the link points at.
    std::vector<std::unique_ptr<PtyPair>> others;
    std::unique_ptr<PtyPair> stranger;
    while (!stranger && others.size() < 64) {
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        if (pty->slavePath() == number) {
            stranger = std::move(pty);
        } else {
            others.push_back(std::move(pty));
        }
    }
    if (!stranger) {
        QSKIP("another program took the terminal number the link points at");
    }
    others.clear();
    QCOMPARE(QFileInfo(m_link).canonicalFilePath(), number);

    // The terminal coming under the number the link leads to makes the workbench look again.
    QTRY_VERIFY2(m_window->statusBar()->currentMessage().contains("设备已更换，未重新打开"),
                 qPrintable(m_window->statusBar()->currentMessage()));
    QVERIFY(logSays(m_window->sendLog(), "设备已更换，未重新打开"));
    QCOMPARE(stranger->drain(500), QByteArray());
    QVERIFY(!m_window->port().isOpen());
    QVERIFY(m_window->control<QWidget>("Command32")->isEnabled());

    // The link made anew is somebody's choice: the list goes on there.
    QVERIFY(QFile::remove(m_link));
    QVERIFY(QFile::link(stranger->slavePath(), m_link));
    QTRY_VERIFY(m_window->port().isOpen());
    QCOMPARE(stranger->read(10), entryBytes(2) + entryBytes(3));
    m_window->control<QCheckBox>("Check1")->setChecked(false);
    m_pty = std::move(stranger);
    QVERIFY(boxes.texts.isEmpty());
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
