// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDeviceWatcher.h"
#include "PtyPair.h"
#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "ui/SerialPanel.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using namespace torvane;

// The serial panel runs the port's life on its own, without the window: what the driver
// sends reaches the session straight from the port.
class TestSerialPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void carriesRepliesToTheSessionAlone();
};

// The panel gets a fake watcher, an empty device list and no by-id folder, so COM1 comes only from
// TORVANE_COM1, here the pty. The spies count opened and closed and the replies the session
// decodes.
void TestSerialPanel::carriesRepliesToTheSessionAlone() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    QStatusBar status;
    SerialPanel panel(SerialDeviceSource{std::make_unique<FakeDeviceWatcher>(),
                                         [] { return QStringList(); }, QString()},
                      status);
    // buildFrame's frame is owned here; Command32 inside it opens the port.
    std::unique_ptr<QGroupBox> frame(panel.buildFrame());
    QSignalSpy opened(&panel, &SerialPanel::opened);
    QSignalSpy closed(&panel, &SerialPanel::closed);
    QSignalSpy replies(&panel.session(), &LinkSession::replyDecoded);

    frame->findChild<QPushButton*>(QStringLiteral("Command32"))->click();
    QVERIFY(panel.port().isOpen());
    QCOMPARE(opened.count(), 1);

    // An RTU frame written from the pty's far side must reach the session as one decoded reply
    // with the same bytes, with no window in between.
    const QByteArray reply = BuildFrame(QByteArray::fromHex("01200101"), ProtocolMode::Rtu);
    QVERIFY(pty.write(reply));
    QTRY_COMPARE(replies.count(), 1);
    QCOMPARE(replies.first().first().toByteArray(), reply);

    // With the port open, openOrClose() closes it and Command32 is enabled again.
    panel.openOrClose();
    QVERIFY(!panel.port().isOpen());
    QCOMPARE(closed.count(), 1);
    QVERIFY(frame->findChild<QPushButton*>(QStringLiteral("Command32"))->isEnabled());
    qunsetenv("TORVANE_COM1");
}

QTEST_MAIN(TestSerialPanel)
#include "tst_serialpanel.moc"
