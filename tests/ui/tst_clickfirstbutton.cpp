#include "ui/widgets/ClickFirstButton.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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
    PaintCounter m_counter;
};

void TestClickFirstButton::init() {
    m_button = new ClickFirstButton(QStringLiteral("握手"));
    m_button->resize(120, 40);
    m_button->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_button));
    QTest::qWait(50);
    m_counter.paints = 0;
    m_button->installEventFilter(&m_counter);
}

void TestClickFirstButton::cleanup() {
    delete m_button;
}

void TestClickFirstButton::clickIsHandledBeforeAnyRepaint() {
    int paintsAtClick = -1;
    connect(m_button, &QPushButton::clicked, this, [&] { paintsAtClick = m_counter.paints; });
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(paintsAtClick, 0);
    // The released look is painted after the handler.
    QTRY_VERIFY(m_counter.paints > 0);
    QVERIFY(!m_button->isDown());
}

void TestClickFirstButton::pressedLookFollowsAHeldPress() {
    QTest::mousePress(m_button, Qt::LeftButton);
    QCOMPARE(m_counter.paints, 0);
    QVERIFY(m_button->isDown());
    QTRY_VERIFY(m_counter.paints > 0);
    QTest::mouseRelease(m_button, Qt::LeftButton);
    QVERIFY(!m_button->isDown());
}

void TestClickFirstButton::handlerWithItsOwnLoopSeesTheButtonRepainted() {
    int paintsInLoop = -1;
    connect(m_button, &QPushButton::clicked, this, [&] {
        // As a modal message box would.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        paintsInLoop = m_counter.paints;
    });
    QTest::mouseClick(m_button, Qt::LeftButton);
    QVERIFY(paintsInLoop > 0);
}

QTEST_MAIN(TestClickFirstButton)
#include "tst_clickfirstbutton.moc"
