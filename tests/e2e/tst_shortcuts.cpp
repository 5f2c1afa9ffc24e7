// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"
#include "ui/LogFindBar.h"
#include "ui/LogPane.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using namespace torvane;

// Each test shows and activates a real window so that key presses reach its shortcuts. openOnPty
// opens the port on a fresh pty.
class TestShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeStopsFromAnywhere_data();
    void escapeStopsFromAnywhere();
    void f2OpensAndClosesThePort();
    void ctrlLClearsBothLogs();
    void escapeStopsWhereAControlKeepsEsc_data();
    void escapeStopsWhereAControlKeepsEsc();
};

namespace {

// Showing alone does not ensure the window gets keyboard input. Activation is requested, then
// awaited. Callers verify the result, since a window that never activates would make every key
// click miss.
bool showActive(FrmMain& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

// The stop goes to the address typed now, whatever holds the focus and whichever page is
// shown. Frames checked against an independent CRC-16/MODBUS.
void TestShortcuts::escapeStopsFromAnywhere_data() {
    // Each row gives the widget to focus, the tab page to show, the address typed into Text23, and
    // the exact bytes expected on the wire.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("wire");
    const QByteArray toOne = QByteArray::fromHex("013C003100");
    QTest::newRow("address box") << "Text23" << 2 << "1" << toOne;
    QTest::newRow("value box") << "Text12" << 2 << "1" << toOne;
    QTest::newRow("mode selector's text") << "Combo7" << 2 << "1" << toOne;
    QTest::newRow("IO command box") << "Text31" << 2 << "1" << toOne;
    QTest::newRow("receive log") << "RichTextBox1" << 2 << "1" << toOne;
    QTest::newRow("typed hex box") << "Text2" << 2 << "1F" << QByteArray::fromHex("1F3C005106");
    QTest::newRow("protocol page")
        << "RichTextBox3" << 3 << "1F" << QByteArray::fromHex("1F3C005106");
}

void TestShortcuts::escapeStopsFromAnywhere() {
    QFETCH(QString, focus);
    QFETCH(int, page);
    QFETCH(QString, address);
    QFETCH(QByteArray, wire);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.control<QLineEdit>("Text23")->setText(address);
    window.control<QTabWidget>("SSTab1")->setCurrentIndex(page);
    QVERIFY(showActive(window));
    auto* target = window.control<QWidget>(focus);
    QVERIFY(target != nullptr);
    target->setFocus();
    // Focus may settle on a child inside the target, so a focused descendant also counts.
    QVERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    // The key goes to whichever widget really holds focus, so the shortcut must work from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(pty.read(wire.size()), wire);
    // Reading exactly the frame, then finding nothing more within 50 ms, proves that one stop went
    // out, not two.
    QCOMPARE(pty.drain(50), QByteArray());
    // The send log writes the frame as upper-case, space-separated hex after the SndHex: prefix.
    const QString hex = QString::fromLatin1(wire.toHex(' ').toUpper());
    QVERIFY2(window.sendLog().text().contains(QStringLiteral("SndHex:") + hex),
             qPrintable(window.sendLog().text()));
}

// The port is opened by F2 alone: COM1 is mapped through the environment, and the speed combo is
// left as the window sets it. The same key, pressed from the same focused box, opens the port and
// then closes it.
void TestShortcuts::f2OpensAndClosesThePort() {
    PtyPair pty;
    qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    FrmMain window;
    window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    QVERIFY(showActive(window));
    window.control<QLineEdit>("Text23")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QVERIFY(window.port().isOpen());
    QVERIFY(!window.control<QPushButton>("Command32")->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QVERIFY(!window.port().isOpen());
    QVERIFY(window.control<QPushButton>("Command32")->isEnabled());
}

void TestShortcuts::ctrlLClearsBothLogs() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    QVERIFY(showActive(window));
    // Command12 sends, and the pty writes a frame back, so both logs hold text before clearing.
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    QVERIFY(pty.write(QByteArray::fromHex("01200039C0")));
    QTRY_VERIFY(!window.receiveLog().text().isEmpty());
    QVERIFY(!window.sendLog().text().isEmpty());
    window.control<QLineEdit>("Text12")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    // The logs are empty right after the key press. The counters below may update on a later pass
    // of the event loop, hence QTRY.
    QCOMPARE(window.receiveLog().text(), QString());
    QCOMPARE(window.sendLog().text(), QString());
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("0"));
    // The typed text is untouched: the keys were the window's, not the box's.
    QCOMPARE(window.control<QLineEdit>("Text12")->text(), QStringLiteral("100"));
}

// Where a control has an Esc of its own, the stop still goes out first and the control then
// does what its Esc does: the find bar closes, the edit of a list entry is cancelled, the
// drop-down's list closes.
void TestShortcuts::escapeStopsWhereAControlKeepsEsc_data() {
    // The place decides how the control with its own Esc is set up before the key is sent.
    QTest::addColumn<QString>("place");
    QTest::newRow("find bar") << "find bar";
    QTest::newRow("list entry being edited") << "list entry";
    QTest::newRow("open drop-down list") << "drop-down";
}

void TestShortcuts::escapeStopsWhereAControlKeepsEsc() {
    QFETCH(QString, place);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    QVERIFY(showActive(window));
    auto* findBar = window.control<LogFindBar>("RichTextBox2Find");
    auto* list = window.control<QListWidget>("List1");
    auto* combo = window.control<QComboBox>("Combo7");
    if (place == "find bar") {
        window.control<QWidget>("RichTextBox2")->setFocus();
        // Ctrl+F from RichTextBox2 opens its find bar, and focus must land inside that bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findBar->isAncestorOf(QApplication::focusWidget()));
    } else if (place == "list entry") {
        list->addItem(QStringLiteral("Delay:100"));
        QListWidgetItem* item = list->item(0);
        // The editable flag is needed, or editItem would open no editor.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        list->editItem(item);
        // The editor is a child of the list, distinct from the list itself.
        QTRY_VERIFY(list->isAncestorOf(QApplication::focusWidget()) &&
                    QApplication::focusWidget() != list);
    } else {
        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    }
    // While a popup is open it takes the keys, so Esc goes to the popup's focus widget; otherwise
    // it goes to the application's focus widget.
    QWidget* keyTarget = QApplication::activePopupWidget() != nullptr
                             ? QApplication::activePopupWidget()->focusWidget()
                             : QApplication::focusWidget();
    QVERIFY(keyTarget != nullptr);
    QTest::keyClick(keyTarget, Qt::Key_Escape);
    // Text23 is left as the window sets it, yet the expected bytes match the address "1" rows of
    // escapeStopsFromAnywhere.
    const QByteArray stop = QByteArray::fromHex("013C003100");
    QCOMPARE(pty.read(stop.size()), stop);
    QCOMPARE(pty.drain(50), QByteArray());
    if (place == "find bar") {
        // Only after the stop is on the wire does the control's own Esc take effect.
        QTRY_VERIFY(!findBar->isVisible());
    } else if (place == "list entry") {
        // The editor is gone once focus is back on the list itself or outside it. The text stays
        // as it was, so the edit was cancelled, not committed.
        QTRY_VERIFY(QApplication::focusWidget() == list ||
                    !list->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(list->item(0)->text(), QStringLiteral("Delay:100"));
    } else {
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
