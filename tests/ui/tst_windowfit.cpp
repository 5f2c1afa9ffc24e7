// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/LogPane.h"
#include "ui/widgets/Lamp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

using namespace torvane;

class TestWindowFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithinThePrimaryScreen();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void cleanup();
};

namespace {

// Controls a user reads or works: each must be whole and on its own.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const Lamp*>(w) ||
           qobject_cast<const LogPane*>(w);
}

// The visible controls under `root`, in its coordinates. Inner parts of a
// compound control (a combo box's line edit, a spin box's editor, a tab strip's arrows) are
// left to their owner.
QHash<QWidget*, QRect> controlsOf(QWidget* root) {
    QHash<QWidget*, QRect> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisibleTo(root) || w->objectName().isEmpty() ||
            qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<QTabBar*>(w->parentWidget())) {
            continue;
        }
        found.insert(w, QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
    }
    return found;
}

// A caption drawn whole: the widest line of its text within the control.
bool captionFits(const QWidget* w) {
    QString text;
    int chrome = 0;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap()) {
            return true;
        }
        text = label->text().trimmed();
        chrome = w->width() - label->contentsRect().width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        text = button->text();
        chrome = 4;
    } else if (const auto* box = qobject_cast<const QAbstractButton*>(w)) {
        return box->sizeHint().width() <= box->width();
    }
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    }
    return widest + chrome <= w->width();
}

int visibleLines(const LogPane* pane) {
    return pane->viewport()->height() / pane->fontMetrics().lineSpacing();
}

} // namespace

void TestWindowFit::cleanup() {
    QVERIFY(setLanguage(UiLanguage::Chinese));
}

// The offscreen screen (800 x 600) is smaller than the window would like to be.
void TestWindowFit::opensWithinThePrimaryScreen() {
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
}

// A screen scaled by QT_SCALE_FACTOR s lays widgets and fonts out in logical pixels: a
// W x H screen at s is a W/s x H/s screen to the layout, which is what the rows give.
void TestWindowFit::fitsTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("switchLanguage");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<int>("logLines");

    struct Screen {
        const char* name;
        QSize size;
        bool scrolls;
        int logLines;
    };
    const Screen screens[] = {
        {"1366x768", {1366, 768}, false, 12},       {"1024x768", {1024, 768}, true, 8},
        {"1920x1080", {1920, 1080}, false, 12},     {"1920x1080 at 1.25", {1536, 864}, false, 12},
        {"1920x1080 at 1.5", {1280, 720}, true, 8}, {"1920x1080 at 2", {960, 540}, true, 8},
    };
    for (const Screen& screen : screens) {
        for (const bool english : {false, true}) {
            QTest::addRow("%s %s", screen.name, english ? "English" : "Chinese")
                << screen.size << english << false << screen.scrolls << screen.logLines;
        }
        QTest::addRow("%s switched to English", screen.name)
            << screen.size << false << true << screen.scrolls << screen.logLines;
    }
}

void TestWindowFit::fitsTheScreen() {
    QFETCH(QSize, screen);
    QFETCH(bool, english);
    QFETCH(bool, switchLanguage);
    QFETCH(bool, scrolls);
    QFETCH(int, logLines);
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    const QRect available(QPoint(0, 0), screen);

    FrmMain window;
    window.fitInto(available);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (switchLanguage) {
        // At the screen's top corner, as a window stands without a window manager: a refit
        // that fits leaves it there.
        window.move(available.topLeft());
        auto* selector = window.control<QComboBox>("Combo10");
        selector->setCurrentIndex(1);
        Q_EMIT selector->activated(1);
        QCOMPARE(currentLanguage(), UiLanguage::English);
        window.fitInto(available);
        QCOMPARE(window.pos(), available.topLeft());
    }
    // Layouts settle over a few rounds of posted events, as they do for a user.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));

    auto* scroll = window.control<QScrollArea>("MainPageScroll");
    QWidget* page = scroll->widget();
    const QSize needed = page->minimumSizeHint();
    // Never squeezed below what the panels need: what does not fit scrolls.
    QVERIFY2(page->width() >= needed.width() && page->height() >= needed.height(),
             qPrintable(QStringLiteral("%1x%2 < %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(needed.width())
                            .arg(needed.height())));
    if (!scrolls) {
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    const QStringList kCoversLabel{
        QStringLiteral("Label31/Combo10"), QStringLiteral("Combo10/Label31"),
        QStringLiteral("Label32/Text20"), QStringLiteral("Text20/Label32")};
    const QHash<QWidget*, QRect> controls = controlsOf(page);
    // Overlaps are looked for across the page and what stands beside its tabs.
    const QHash<QWidget*, QRect> shown = controlsOf(window.centralWidget());
    QVERIFY(controls.size() > 100);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const QByteArray name = it.key()->objectName().toUtf8();
        QVERIFY2(page->rect().contains(it.value()), name.constData());
    }
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const QByteArray name = it.key()->objectName().toUtf8();
        QVERIFY2(it.key()->height() >= it.key()->minimumSizeHint().height(), name.constData());
        QVERIFY2(captionFits(it.key()), name.constData());
        for (auto other = std::next(it); other != shown.end(); ++other) {
            const QString pair = it.key()->objectName() + u'/' + other.key()->objectName();
            // A few boxes stand over the blank run of their caption by design.
            if (kCoversLabel.contains(pair)) {
                continue;
            }
            if (it.key()->isAncestorOf(other.key()) || other.key()->isAncestorOf(it.key())) {
                continue;
            }
            QVERIFY2(!it.value().intersects(other.value()), qPrintable(pair));
        }
    }

    for (const char* name : {"RichTextBox1", "RichTextBox2"}) {
        const int lines = visibleLines(window.control<LogPane>(name));
        QVERIFY2(lines >= logLines, qPrintable(QStringLiteral("%1: %2").arg(name).arg(lines)));
    }

    // No band opens between the panels of the left column and the closed-loop panel.
    const auto bottomOf = [&](const char* name) {
        auto* w = window.control<QWidget>(name);
        return w->mapTo(page, QPoint(0, w->height())).y();
    };
    const int closedLoopTop = window.control<QWidget>("Frame7")->mapTo(page, QPoint()).y();
    QVERIFY2(closedLoopTop - bottomOf("Frame3") <= 12,
             qPrintable(QString::number(closedLoopTop - bottomOf("Frame3"))));
    QVERIFY2(closedLoopTop - bottomOf("Frame5") <= 12,
             qPrintable(QString::number(closedLoopTop - bottomOf("Frame5"))));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
