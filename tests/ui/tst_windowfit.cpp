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
    void fitsThisScreen_data();
    void fitsThisScreen();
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

// As the user chooses it: the window refits itself to its screen.
void chooseEnglish(FrmMain& window) {
    auto* selector = window.control<QComboBox>("Combo10");
    selector->setCurrentIndex(1);
    Q_EMIT selector->activated(1);
}

// What keeps the window from fitting `available`: the window outside it, a control of the main
// page cut, squeezed or over another, the page not shown whole without scroll bars (unless
// `scrolls`), or a log pane showing fewer than `logLines` lines. All of it, so one run tells
// what a layout change has to mend.
QStringList fitProblems(FrmMain& window, const QRect& available, bool scrolls, int logLines) {
    // Layouts settle over a few rounds of posted events, as they do for a user.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    QStringList problems;
    const auto size = [](const QSize& s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    };
    if (!available.contains(window.frameGeometry())) {
        problems << QStringLiteral("window %1 outside the screen")
                        .arg(size(window.frameGeometry().size()));
    }

    auto* scroll = window.control<QScrollArea>("MainPageScroll");
    QWidget* page = scroll->widget();
    const QSize needed = page->minimumSizeHint();
    // Never squeezed below what the panels need: what does not fit scrolls.
    if (page->width() < needed.width() || page->height() < needed.height()) {
        problems << QStringLiteral("page %1 < %2").arg(size(page->size()), size(needed));
    }
    if (!scrolls &&
        (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible())) {
        problems << QStringLiteral("page %1 scrolls in %2")
                        .arg(size(page->size()), size(scroll->viewport()->size()));
    }

    const QStringList kCoversLabel{
        QStringLiteral("Label31/Combo10"), QStringLiteral("Combo10/Label31"),
        QStringLiteral("Label32/Text20"), QStringLiteral("Text20/Label32")};
    const QHash<QWidget*, QRect> controls = controlsOf(page);
    // Overlaps are looked for across the page and what stands beside its tabs.
    const QHash<QWidget*, QRect> shown = controlsOf(window.centralWidget());
    if (controls.size() <= 100) {
        problems << QStringLiteral("only %1 controls").arg(controls.size());
    }
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (!page->rect().contains(it.value())) {
            problems << it.key()->objectName() + QStringLiteral(" off the page");
        }
    }
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const QString name = it.key()->objectName();
        if (it.key()->height() < it.key()->minimumSizeHint().height()) {
            problems << QStringLiteral("%1 squeezed: %2 < %3")
                            .arg(name)
                            .arg(it.key()->height())
                            .arg(it.key()->minimumSizeHint().height());
        }
        if (!captionFits(it.key())) {
            problems << name + QStringLiteral(" caption cut");
        }
        for (auto other = std::next(it); other != shown.end(); ++other) {
            const QString pair = name + u'/' + other.key()->objectName();
            // A few boxes stand over the blank run of their caption by design.
            if (kCoversLabel.contains(pair)) {
                continue;
            }
            if (it.key()->isAncestorOf(other.key()) || other.key()->isAncestorOf(it.key())) {
                continue;
            }
            if (it.value().intersects(other.value())) {
                problems << pair + QStringLiteral(" overlap");
            }
        }
    }

    for (const char* name : {"RichTextBox1", "RichTextBox2"}) {
        const int lines = visibleLines(window.control<LogPane>(name));
        if (lines < logLines) {
            problems << QStringLiteral("%1 shows %2 lines").arg(QLatin1String(name)).arg(lines);
        }
    }

    // No band opens between the panels of the left column and the closed-loop panel.
    const auto bottomOf = [&](const char* name) {
        auto* w = window.control<QWidget>(name);
        return w->mapTo(page, QPoint(0, w->height())).y();
    };
    const int closedLoopTop = window.control<QWidget>("Frame7")->mapTo(page, QPoint()).y();
    for (const char* above : {"Frame3", "Frame5"}) {
        if (closedLoopTop - bottomOf(above) > 12) {
            problems << QStringLiteral("band of %1 px under %2")
                            .arg(closedLoopTop - bottomOf(above))
                            .arg(QLatin1String(above));
        }
    }
    return problems;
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
        chooseEnglish(window);
        QCOMPARE(currentLanguage(), UiLanguage::English);
        window.fitInto(available);
        QCOMPARE(window.pos(), available.topLeft());
    }
    const QStringList problems = fitProblems(window, available, scrolls, logLines);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// The window as it opens on the screen it has. Under Xvfb (screen_fit.sh) that is each screen
// engineers have, at each scale, with the fonts a desktop has: one with room for 1366x768 shows
// every control without scrolling and 12 log lines, a smaller one 8.
void TestWindowFit::fitsThisScreen_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("switchLanguage");
    QTest::newRow("Chinese") << false << false;
    QTest::newRow("English") << true << false;
    QTest::newRow("switched to English") << false << true;
}

void TestWindowFit::fitsThisScreen() {
    QFETCH(bool, english);
    QFETCH(bool, switchLanguage);
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (switchLanguage) {
        chooseEnglish(window);
        QCOMPARE(currentLanguage(), UiLanguage::English);
    }
    const bool roomy = available.width() >= 1366 && available.height() >= 768;
    const QStringList problems = fitProblems(window, available, !roomy, roomy ? 12 : 8);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
