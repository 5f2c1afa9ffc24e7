// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"
#include "ui/widgets/FocusRing.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace torvane;

class TestFocusRing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void focusedControlIsFramed_data();
    void focusedControlIsFramed();
};

void TestFocusRing::focusedControlIsFramed_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    // Index 2 of the main tabs is the page that holds the working controls; the protocol text is
    // on index 3.
    QTest::newRow("button") << "Command12" << 2;
    QTest::newRow("text box") << "Text23" << 2;
    QTest::newRow("drop-down") << "Combo7" << 2;
    QTest::newRow("spin box") << "CaptureLimitBox" << 2;
    QTest::newRow("check box") << "TimestampCheck" << 2;
    QTest::newRow("list") << "List1" << 2;
    QTest::newRow("log") << "RichTextBox1" << 2;
    QTest::newRow("tab bar") << "SSTab1" << 2;
    QTest::newRow("protocol page") << "RichTextBox3" << 3;
}

// Two pixels of the highlight colour all round the control with the focus, seen on the
// window's own picture; moving the focus away takes the frame with it.
void TestFocusRing::focusedControlIsFramed() {
    QFETCH(QString, control);
    QFETCH(int, page);
    FrmMain window;
    window.control<QTabWidget>("SSTab1")->setCurrentIndex(page);
    window.resize(1920, 1400);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* target = window.control<QWidget>(control);
    QVERIFY(target != nullptr);
    // A tab widget takes the focus through its tab bar, so the bar is the control that gets
    // focused and framed.
    if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
        target = tabs->tabBar();
    }
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    // The active highlight colour is used because the window was made active above.
    const QColor ring = window.palette().color(QPalette::Active, QPalette::Highlight);
    const auto framed = [&] {
        const QImage picture = window.grab().toImage();
        // The control's rectangle is moved into window coordinates so it lines up with the
        // window's own picture.
        const QRect area(target->mapTo(&window, QPoint(0, 0)), target->size());
        const QPoint middle = area.center();
        // Walks inward from each edge at the middle of each side; with a width of 2, offsets 0 and
        // 1 are checked on all four sides, eight pixels in all.
        for (int i = 0; i < FocusRing::kWidth; ++i) {
            for (const QPoint at :
                 {QPoint(area.left() + i, middle.y()), QPoint(area.right() - i, middle.y()),
                  QPoint(middle.x(), area.top() + i), QPoint(middle.x(), area.bottom() - i)}) {
                if (picture.pixel(at) != ring.rgb()) {
                    return false;
                }
            }
        }
        return true;
    };
    QVERIFY(framed());
    // The focus moves to another control on the same page: Text12 on page 2, the tab bar on page
    // 3.
    window.control<QWidget>(page == 2 ? "Text12" : "SSTab1")->setFocus(Qt::TabFocusReason);
    QVERIFY(!framed());
}

QTEST_MAIN(TestFocusRing)
#include "tst_focusring.moc"
