// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionShown.h"
#include "OpenWindow.h"
#include "PtyPair.h"
#include "link/ReplyDecoder.h"
#include "tools/ParameterSet.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/LogPane.h"
#include "ui/ParameterSetDialog.h"
#include "ui/StatusLine.h"
#include "ui/WindowSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace torvane;

namespace {

// Everything a user may have set or typed, by control: it must survive a switch.
QStringList controlStates(const FrmMain& window) {
    // Builds one "name=state" line for each named control, so two snapshots can be compared as
    // lists.
    QStringList states;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Qt's own parts (a tab bar's scroll arrows) follow the captions' widths.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<const QTabBar*>(w->parentWidget())) {
            continue;
        }
        QString state;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            state = edit->text();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            state = QStringLiteral("%1 %2").arg(combo->currentIndex()).arg(combo->currentText());
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            state = text->toPlainText();
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                state += list->item(i)->text() + u'|';
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                   button && button->isCheckable()) {
            state = button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            state = QString::number(tabs->currentIndex());
        }
        // Every control except a label also records whether it is enabled, so a plain button is
        // stored as, for example, "Command12= enabled".
        if (!qobject_cast<const QLabel*>(w)) {
            state += w->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled");
        }
        states << name + u'=' + state;
    }
    // Sorting makes the snapshot independent of the order in which findChildren returns the
    // widgets.
    states.sort();
    return states;
}

// Where every named control stands in the window, once layouts have settled.
// Layouts settle from the inside out, one level per pass.
void settleLayouts() {
    // Each pass delivers the layout requests queued so far, and these can queue requests on the
    // parents; eight passes settle nesting up to eight levels deep, and a deeper layout would be
    // read before it had settled.
    for (int level = 0; level < 8; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QStringList placesOf(FrmMain& window) {
    settleLayouts();
    QStringList places;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Only named controls that are visible in the window count, and tab bar children are left
        // out, since those follow the captions' widths.
        if (!w->objectName().isEmpty() && w->isVisibleTo(&window) &&
            !qobject_cast<const QTabBar*>(w->parentWidget())) {
            // Positions are mapped to window coordinates, so a shift in any parent shows up; a
            // line reads as, for example, "Text23 10,20 80x24".
            const QRect r(w->mapTo(&window, QPoint()), w->size());
            places << QStringLiteral("%1 %2,%3 %4x%5")
                          .arg(w->objectName())
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        }
    }
    places.sort();
    return places;
}

QString captionOf(const FrmMain& window, const QString& name, const QString& what) {
    // "FrmMain" stands for the window itself, whose caption is its title.
    if (name == QLatin1String("FrmMain")) {
        return window.windowTitle();
    }
    auto* w = window.control<QWidget>(name);
    if (w == nullptr) {
        // A missing control yields a text naming it, so the comparison fails and shows the name.
        return QStringLiteral("<no %1>").arg(name);
    }
    if (what == QLatin1String("spoken")) {
        return w->accessibleName();
    }
    // "tab2" reads the text of tab index 2: mid(3) leaves "2".
    if (what.startsWith(QLatin1String("tab"))) {
        return qobject_cast<QTabWidget*>(w)->tabText(what.mid(3).toInt());
    }
    // Otherwise the text shown on the control, or its window title when nothing is shown.
    return captionShown(w).value_or(w->windowTitle());
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void firstStartFollowsTheDesktop_data();
    void firstStartFollowsTheDesktop();
    void captionsInEachLanguage_data();
    void captionsInEachLanguage();
    void switchKeepsEveryState();
    void choiceIsRememberedAndShownBySelector();
    void qtOwnTextsFollow();
    void decodedLinesFollow();
    void protocolPageInEachLanguage();
    void statusLineFollows_data();
    void parameterUnitsInEachLanguage_data();
    void parameterUnitsInEachLanguage();
    void statusLineFollows();

private:
    // Holds the settings written during the tests, away from the user's own.
    QTemporaryDir m_config;
};

void TestLanguage::initTestCase() {
    QVERIFY(m_config.isValid());
    // On desktops that follow XDG, QSettings writes under this directory, in a file named by the
    // organization and application names set below.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("language-test"));
}

void TestLanguage::cleanup() {
    // Each test starts in Chinese with no stored choice, whatever the test before it switched to
    // or saved.
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QSettings().clear();
}

void TestLanguage::firstStartFollowsTheDesktop_data() {
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh"} << true;
    QTest::newRow("zh-Hant-TW") << QStringList{"zh-Hant-TW"} << true;
    QTest::newRow("en-US") << QStringList{"en-US", "en"} << false;
    // Only the first preferred language decides: German ahead of Chinese gives English.
    QTest::newRow("de first, zh second") << QStringList{"de-DE", "zh-CN"} << false;
    // An empty list, as under the C locale, gives English.
    QTest::newRow("C locale: nothing") << QStringList{} << false;
}

void TestLanguage::firstStartFollowsTheDesktop() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, chinese);
    QCOMPARE(languageForLocale(uiLanguages) == UiLanguage::Chinese, chinese);
}

void TestLanguage::captionsInEachLanguage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("open button") << "Command32"
                                 << "text"
                                 << "打开"
                                 << "Open";
    QTest::newRow("serial frame") << "Frame4"
                                  << "text"
                                  << "串口设置"
                                  << "Serial port";
    QTest::newRow("address label") << "Label40"
                                   << "text"
                                   << "设备操作地址(Hex)："
                                   << "Drive address (hex):";
    QTest::newRow("address box, spoken") << "Text23"
                                         << "spoken"
                                         << "设备操作地址(Hex)"
                                         << "Drive address (hex)";
    QTest::newRow("speed box, spoken") << "Combo2"
                                       << "spoken"
                                       << "波特率"
                                       << "Baud rate";
    QTest::newRow("main tab") << "SSTab1"
                              << "tab2"
                              << "TorvaneMODBUS调试工具"
                              << "Torvane MODBUS Workbench";
    QTest::newRow("receive counter, spoken") << "Label45"
                                             << "spoken"
                                             << "接收内容：字节数 0"
                                             << "Received: bytes 0";
    QTest::newRow("send clear, spoken") << "Command6"
                                        << "spoken"
                                        << "发送内容：清空"
                                        << "Clear sent";
    QTest::newRow("window title") << "FrmMain"
                                  << "title"
                                  << "Torvane数控MODBUS调试工具FOR "
                                     "R7731/R5531/R5532/R5533/R5534/PX-2等系列"
                                  << "Torvane CNC MODBUS Workbench for "
                                     "R7731/R5531/R5532/R5533/R5534/PX-2 and related series";
}

void TestLanguage::captionsInEachLanguage() {
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    FrmMain window;
    // The same window is checked in Chinese, in English and in Chinese again, so captions must
    // follow a switch in both directions without the window being rebuilt.
    QCOMPARE(captionOf(window, control, what), chinese);
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(captionOf(window, control, what), english);
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(captionOf(window, control, what), chinese);
}

void TestLanguage::switchKeepsEveryState() {
    PtyPair pty;
    // An invalid pseudo-terminal would make the open below fail for reasons unrelated to language.
    QVERIFY(pty.isValid());
    FrmMain window;
    window.show();
    QVERIFY(openOnPty(window, pty));
    window.control<QLineEdit>("Text23")->setText(QStringLiteral("1F"));
    window.control<QLineEdit>("Text12")->setText(QStringLiteral("2345"));
    window.control<QComboBox>("Combo7")->setCurrentIndex(1);
    window.control<QCheckBox>("Check2")->setChecked(true);
    window.control<QCheckBox>("TimestampCheck")->setChecked(true);
    window.control<QListWidget>("List1")->addItem(QStringLiteral("01 20 00"));
    window.SendComm(QByteArray::fromHex("012000"));
    QTRY_VERIFY(!window.sendLog().text().isEmpty());
    // The pane is refreshed so the sent line is on screen before the snapshot is taken.
    window.findChild<LogPane*>(QStringLiteral("RichTextBox2"))->refresh();
    const QString sendLog = window.sendLog().text();
    const QStringList before = controlStates(window);
    // More than 100 entries shows the snapshot really covered the window's controls.
    QVERIFY(before.size() > 100);
    const QStringList placesBefore = placesOf(window);

    window.control<QComboBox>("Combo10")->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice;
    // invoking the signal makes the window act as if the user had picked English.
    QVERIFY(QMetaObject::invokeMethod(window.control<QComboBox>("Combo10"), "activated",
                                      Q_ARG(int, 1)));
    QCOMPARE(currentLanguage(), UiLanguage::English);
    QCOMPARE(window.control<QPushButton>("Command33")->text(), QStringLiteral("Close"));
    settleLayouts();
    // In English, each visible label that does not wrap must have room for its whole trimmed text.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->wordWrap() && !label->text().isEmpty()) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text().trimmed());
            QVERIFY2(needed <= label->contentsRect().width(), qPrintable(label->text()));
        }
    }
    // The switch keeps the port open and leaves the send log's text as it was.
    QVERIFY(window.port().isOpen());
    QCOMPARE(window.sendLog().text(), sendLog);

    QVERIFY(QMetaObject::invokeMethod(window.control<QComboBox>("Combo10"), "activated",
                                      Q_ARG(int, 0)));
    QCOMPARE(currentLanguage(), UiLanguage::Chinese);
    QStringList after = controlStates(window);
    // The selector itself is the one control the switch changes, and back again.
    QCOMPARE(after, before);
    QCOMPARE(window.control<QPushButton>("Command33")->text(), QStringLiteral("关闭"));
    QVERIFY(window.port().isOpen());
    // Back in Chinese, the window looks as it did.
    QCOMPARE(placesOf(window), placesBefore);
}

void TestLanguage::choiceIsRememberedAndShownBySelector() {
    {
        FrmMain window;
        QCOMPARE(window.control<QComboBox>("Combo10")->currentText(), QStringLiteral("中文"));
        QVERIFY(QMetaObject::invokeMethod(window.control<QComboBox>("Combo10"), "activated",
                                          Q_ARG(int, 1)));
    }
    // Choosing English in the selector stores it as the language to start with.
    QCOMPARE(startLanguage(), UiLanguage::English);
    FrmMain next;
    QCOMPARE(next.control<QComboBox>("Combo10")->currentText(), QStringLiteral("English"));
    QVERIFY(
        QMetaObject::invokeMethod(next.control<QComboBox>("Combo10"), "activated", Q_ARG(int, 0)));
    QCOMPARE(startLanguage(), UiLanguage::Chinese);
}

// The decoder keeps its translated labels: every switch must still reach the receive log.
void TestLanguage::decodedLinesFollow() {
    const QByteArray handshake = QByteArray::fromHex("01200039C0");
    // The handshake frame with its last CRC byte changed, so the check fails.
    const QByteArray broken = QByteArray::fromHex("01200039C1");
    // The same call gives its log line in whichever language is current, with no decoder object
    // kept in between.
    QCOMPARE(decodeReply(readReply(handshake)).logLine, QStringLiteral("请求握手命令:\n\r"));
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(decodeReply(readReply(handshake)).logLine, QStringLiteral("Handshake request:\n\r"));
    QCOMPARE(decodeReply(readReply(broken)).logLine,
             QStringLiteral("Received data checksum error (CRC), not decoded:\n\r"));
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(decodeReply(readReply(handshake)).logLine, QStringLiteral("请求握手命令:\n\r"));
    QCOMPARE(decodeReply(readReply(broken)).logLine,
             QStringLiteral("接收数据校验错误(CRC)，未解码:\n\r"));
}

void TestLanguage::qtOwnTextsFollow() {
    // The lambda translates again on each call, so it shows what Qt's own catalogue gives at that
    // moment.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(cancel(), QStringLiteral("取消"));
}

void TestLanguage::protocolPageInEachLanguage() {
    FrmMain window;
    auto* page = window.control<QTextBrowser>("RichTextBox3");
    // The page's title is its first line, trimmed.
    const auto title = [page] { return page->toPlainText().section(u'\n', 0, 0).trimmed(); };
    QCOMPARE(title(), QStringLiteral("Torvane 步进/闭环驱动器 MODBUS 通讯协议 V1.5"));
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(
        title(),
        QStringLiteral("Torvane Stepper / Closed-Loop Driver MODBUS Communication Protocol V1.5"));
    // The English page holds the whole protocol text, not only a translated title.
    QVERIFY(page->toPlainText().size() > 10000);
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(title(), QStringLiteral("Torvane 步进/闭环驱动器 MODBUS 通讯协议 V1.5"));
}

void TestLanguage::statusLineFollows_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("english");
    const QString stopNow = QStringLiteral("Stop now");
    QTest::newRow("a line of the window's own") << "rendered" << stopNow;
    // The port panel's own line, as a user meets it: a command with no port open.
    QTest::newRow("the port panel's line")
        << "sent while closed"
        << QStringLiteral("The serial port is not open; the command was not sent");
    // A plain message set with showMessage has no way to be rendered again, so the switch clears
    // it.
    QTest::newRow("finished text is cleared") << "finished" << QString();
    // A plain message shown over a rendered line replaces it, and the switch does not bring the
    // old line back.
    QTest::newRow("finished text over a line of its own") << "rendered, then finished" << QString();
}

void TestLanguage::statusLineFollows() {
    QFETCH(QString, how);
    QFETCH(QString, english);
    FrmMain window;
    QStatusBar& bar = *window.statusBar();
    if (how.startsWith(QLatin1String("rendered"))) {
        // showStatus gets a function that renders the text, so the line can be rendered again
        // after a switch; QT_TRANSLATE_NOOP marks the source text for translation.
        showStatus(bar, [] { return uiText(QT_TRANSLATE_NOOP("Workbench", "立即停止")); });
        QCOMPARE(bar.currentMessage(), QStringLiteral("立即停止"));
    }
    if (how.endsWith(QLatin1String("finished"))) {
        bar.showMessage(QStringLiteral("COM1：已打开"));
    }
    if (how == QLatin1String("sent while closed")) {
        // Sending with no port open makes the port panel put up its own line.
        window.control<QPushButton>("Command23")->click();
        QCOMPARE(bar.currentMessage(), QStringLiteral("串口未打开，命令未发送"));
    }
    auto* selector = window.control<QComboBox>("Combo10");
    selector->setCurrentIndex(1);
    // Emitting the signal directly has the same effect as a user's choice of English.
    Q_EMIT selector->activated(1);
    QCOMPARE(currentLanguage(), UiLanguage::English);
    QCOMPARE(bar.currentMessage(), english);
}

void TestLanguage::parameterUnitsInEachLanguage_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The English window shows the units files use; the Chinese one none of them.
void TestLanguage::parameterUnitsInEachLanguage() {
    QFETCH(bool, english);
    FrmMain window;
    // The dialog exists before the switch, so its table must follow a language change while it is
    // open.
    ParameterSetDialog dialog(window);
    if (english) {
        auto* selector = window.control<QComboBox>("Combo10");
        selector->setCurrentIndex(1);
        Q_EMIT selector->activated(1);
    }
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("ParamsTable"));
    const QList<ParameterSetting>& settings = parameterSettings();
    QStringList units;
    for (int row = 0; row < settings.size(); ++row) {
        // Column 1 holds the unit and column 2 the value, whose tooltip carries the hint.
        const QString unit = table->item(row, 1)->text();
        units << unit;
        if (english) {
            QCOMPARE(unit, settings[row].unit());
        } else {
            // In Chinese no unit may contain a lower-case Latin letter.
            QVERIFY2(!unit.contains(QRegularExpression(QStringLiteral("[a-z]"))), qPrintable(unit));
        }
        // A write-only value's hint follows the switch too.
        if (settings[row].writeOnly()) {
            const QString hint = table->item(row, 2)->toolTip();
            QVERIFY2(english ? !hint.isEmpty() && !hint.contains(QStringLiteral("只写"))
                             : hint.contains(QStringLiteral("只写")),
                     qPrintable(hint));
        }
    }
    // At least one row must show the baud unit in the current language.
    QVERIFY(units.contains(english ? QStringLiteral("baud") : QStringLiteral("波特")));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
