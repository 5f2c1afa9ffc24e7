// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaintCounter.h"
#include "ui/widgets/ClickFirstButton.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace torvane;

class TestClickFirstButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clickIsHandledBeforeAnyRepaint();
    void pressedLookFollowsAHeldPress();
    void handlerWithItsOwnLoopSeesTheButtonRepainted();

private:
    ClickFirstButton* m_button = nullptr;
    std::unique_ptr<PaintCounter> m_counter;
};

void TestClickFirstButton::init() {
    m_button = new ClickFirstButton(QStringLiteral("握手"));
    m_button->resize(120, 40);
    m_button->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_button));
    // The pause lets the first paints after showing go by before the counter is attached, so each
    // test's count starts from zero and measures only what its own input causes.
    QTest::qWait(50);
    m_counter = std::make_unique<PaintCounter>(*m_button);
}

void TestClickFirstButton::cleanup() {
    // The counter was built on the button, so it is released before the button is deleted.
    m_counter.reset();
    delete m_button;
}

void TestClickFirstButton::clickIsHandledBeforeAnyRepaint() {
    int paintsAtClick = -1;
    connect(m_button, &QPushButton::clicked, this, [&] { paintsAtClick = m_counter->count; });
    QTest::mouseClick(m_button, Qt::LeftButton);
    // Zero means the clicked handler ran after the press and release but before the button had
    // painted even once.
    QCOMPARE(paintsAtClick, 0);
    // The released look is painted after the handler.
    QTRY_VERIFY(m_counter->count > 0);
    QVERIFY(!m_button->isDown());
}

void TestClickFirstButton::pressedLookFollowsAHeldPress() {
    QTest::mousePress(m_button, Qt::LeftButton);
    // The press alone paints nothing at once; the pressed look arrives later from the event loop,
    // which the next check waits for.
    QCOMPARE(m_counter->count, 0);
    QVERIFY(m_button->isDown());
    QTRY_VERIFY(m_counter->count > 0);
    QTest::mouseRelease(m_button, Qt::LeftButton);
    QVERIFY(!m_button->isDown());
}

// The handler spins its own loop for 100 ms, and paints are delivered inside that loop, so by the
// time the handler reads the counter it is above zero.
void TestClickFirstButton::handlerWithItsOwnLoopSeesTheButtonRepainted() {
    int paintsInLoop = -1;
    connect(m_button, &QPushButton::clicked, this, [&] {
        // As a modal message box would.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        paintsInLoop = m_counter->count;
    });
    QTest::mouseClick(m_button, Qt::LeftButton);
    QVERIFY(paintsInLoop > 0);
}

QTEST_MAIN(TestClickFirstButton)
#include "tst_clickfirstbutton.moc"
