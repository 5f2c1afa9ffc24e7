// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionShown.h"
#include "tools/PollLink.h"
#include "ui/Language.h"
#include "ui/monitor/BusScanDialog.h"
#include "ui/monitor/MonitorCharts.h"
#include "ui/monitor/MonitorPage.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace torvane;

// The live-monitor page and its scan dialog shown again in the other language, with every
// choice and a running poll left as they were.

namespace {

// A PollLink that never answers: sendRequest only appends each request to `sent`, so a test can
// count what was asked before and after language switches. It reports RTU mode, no PLC mode and
// 9600 baud.
class SilentLink : public PollLink {
public:
    void sendRequest(const QByteArray& request, bool) override { sent << request; }
    ProtocolMode mode() const override { return ProtocolMode::Rtu; }
    bool plcMode() const override { return false; }
    qint32 baudRate() const override { return 9600; }
    QList<QByteArray> sent;
};

// `link` is declared before `page`, so it is built before the MonitorPage that is given it and
// destroyed after it.
struct Page {
    Page() : page(link, window()) { page.show(); }
    // The callbacks the page needs: the drive address is always 1, every speed change reports
    // success and choosing a drive does nothing.
    static MonitorPage::Window window() {
        MonitorPage::Window w;
        w.address = [] { return quint8(1); };
        w.setSpeed = [](qint32) { return true; };
        w.useDrive = [](quint8, qint32) {};
        return w;
    }
    // Looks a child up by object name anywhere under the page; a missing name stops the whole run
    // with qFatal instead of handing back null.
    template <typename T> T* find(const QString& name) {
        T* found = page.findChild<T*>(name);
        if (found == nullptr) {
            qFatal("no %s", qPrintable(name));
        }
        return found;
    }
    SilentLink link;
    MonitorPage page;
};

// What a control shows: a caption, a combo box's chosen item or a chart's title.
QString shown(QWidget* control) {
    // A caption is tried first, so a combo box or chart view that has one is read from it rather
    // than from its item or title.
    if (const auto caption = captionShown(control)) {
        return *caption;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    if (auto* view = qobject_cast<QChartView*>(control)) {
        return view->chart()->title();
    }
    // For a table, the header of its third column (index 2); the scan table's is the reply-time
    // column.
    if (auto* table = qobject_cast<QTableWidget*>(control)) {
        return table->horizontalHeaderItem(2)->text();
    }
    return control->windowTitle();
}

} // namespace

class TestMonitorLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void captions_data();
    void captions();
    void stateKeptAcrossSwitches();
};

// Each test function ends back in Chinese, which is the language every check expects at its start.
void TestMonitorLanguage::cleanup() {
    setLanguage(UiLanguage::Chinese);
}

// Each row names a control by object name, with the text it shows in Chinese and in English before
// any poll or scan has run, so the timeout and found counts are still 0.
void TestMonitorLanguage::captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("quantity") << "MonitorClosedLoopAbsolute"
                              << "闭环绝对位置"
                              << "Closed-loop absolute position";
    QTest::newRow("start") << "MonitorStart"
                           << "开始"
                           << "Start";
    QTest::newRow("pause") << "MonitorPause"
                           << "暂停显示"
                           << "Pause display";
    QTest::newRow("span") << "MonitorSpan"
                          << "60 秒"
                          << "60 s";
    QTest::newRow("timeouts") << "MonitorTimeouts"
                              << "超时：0"
                              << "Timeouts: 0";
    QTest::newRow("chart title") << "SpeedChart"
                                 << "速度（脉冲/秒）"
                                 << "Speed (pulses/s)";
    QTest::newRow("scan dialog") << "BusScanDialog"
                                 << "扫描总线"
                                 << "Scan bus";
    QTest::newRow("scan table") << "ScanFound"
                                << "应答时间(ms)"
                                << "Reply time (ms)";
    QTest::newRow("scan count") << "ScanCount"
                                << "找到 0 台"
                                << "0 found";
}

// The scan dialog is opened first so that its title, table and count can be found under the page.
// The same widget pointer is read in both languages, so each control must be relabelled in place,
// not rebuilt.
void TestMonitorLanguage::captions() {
    QFETCH(QString, control);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    Page page;
    page.page.openScan();
    QWidget* widget = page.find<QWidget>(control);
    QCOMPARE(shown(widget), chinese);
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(shown(widget), english);
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(shown(widget), chinese);
}

// Sets a period of 250, ticks speed, picks the third span, starts polling and pauses the display,
// then switches language twice.
void TestMonitorLanguage::stateKeptAcrossSwitches() {
    Page page;
    page.find<QSpinBox>("MonitorPeriod")->setValue(250);
    page.find<QCheckBox>("MonitorSpeed")->setChecked(true);
    page.find<QComboBox>("MonitorSpan")->setCurrentIndex(2);
    page.find<QAbstractButton>("MonitorStart")->click();
    page.find<QAbstractButton>("MonitorPause")->click();
    QVERIFY(page.page.round().isRunning());
    // How many requests the link had received before the switches; the last check compares against
    // it.
    const qsizetype asked = page.link.sent.size();

    // Runs after each switch. Only the span's text and the pause button's caption change with the
    // language, so they are passed in.
    const auto unchanged = [&page](const QString& span, const QString& resume) {
        QCOMPARE(page.find<QSpinBox>("MonitorPeriod")->value(), 250);
        QVERIFY(page.find<QCheckBox>("MonitorSpeed")->isChecked());
        // Absolute is expected ticked and relative not, though the test never touches them.
        QVERIFY(page.find<QCheckBox>("MonitorAbsolute")->isChecked());
        QVERIFY(!page.find<QCheckBox>("MonitorRelative")->isChecked());
        // Quantities come and go while polling; the drives polled stay as started.
        QVERIFY(page.find<QCheckBox>("MonitorSpeed")->isEnabled());
        QVERIFY(!page.find<QLineEdit>("MonitorAddresses")->isEnabled());
        // Index 2 is the item that reads "10 min" or "10 分钟".
        QCOMPARE(page.find<QComboBox>("MonitorSpan")->currentIndex(), 2);
        QCOMPARE(page.find<QComboBox>("MonitorSpan")->currentText(), span);
        QVERIFY(page.page.charts().isPaused());
        // While paused the button offers to resume, in the current language.
        QCOMPARE(page.find<QAbstractButton>("MonitorPause")->text(), resume);
        QVERIFY(page.page.round().isRunning());
        // A running poll leaves Start disabled and Stop enabled.
        QVERIFY(!page.find<QAbstractButton>("MonitorStart")->isEnabled());
        QVERIFY(page.find<QAbstractButton>("MonitorStop")->isEnabled());
    };
    QVERIFY(setLanguage(UiLanguage::English));
    unchanged(QStringLiteral("10 min"), QStringLiteral("Resume display"));
    QVERIFY(setLanguage(UiLanguage::Chinese));
    unchanged(QStringLiteral("10 分钟"), QStringLiteral("继续显示"));
    // Nothing was asked again or restarted by the switches.
    QCOMPARE(page.link.sent.size(), asked);
}

QTEST_MAIN(TestMonitorLanguage)
#include "tst_monitorlanguage.moc"
