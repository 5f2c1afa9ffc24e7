// SPDX-License-Identifier: GPL-3.0-or-later
// The panels of the main page in English and back: captions, tooltips and spoken names follow
// the language, every caption keeps room for itself, and what the user typed or chose stays.
#include "CaptionShown.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/widgets/Lamp.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace torvane;

namespace {

// The containers this test looks into: the panels' frames and the raw tools row.
const char* const kPanels[] = {"Frame1", "Frame2", "Frame3",  "Frame5",
                               "Frame6", "Frame7", "RawTools"};

// What a control shows of a kind: "caption", "tip" or "spoken".
QString shown(QObject* control, const QString& kind) {
    // The "tip" and "spoken" kinds read widget properties, so rows of those kinds must name
    // widgets. A caption goes through captionShown, which takes any QObject. When captionShown has
    // no value, the placeholder makes the comparison fail against any expected caption and shows
    // why.
    auto* widget = qobject_cast<QWidget*>(control);
    if (kind == QLatin1String("tip")) {
        return widget->toolTip();
    }
    if (kind == QLatin1String("spoken")) {
        return widget->accessibleName();
    }
    return captionShown(control).value_or(QStringLiteral("<no caption>"));
}

// Where every widget of the panels stands, relative to its panel.
QMap<QString, QRect> panelGeometry(const FrmMain& window) {
    // Positions are mapped into the panel's own coordinates, so moving a whole panel does not
    // count as a change, but resizing it or moving a control inside it does. Entries are keyed by
    // object name, so a later widget with the same name overwrites an earlier one.
    QMap<QString, QRect> places;
    for (const char* name : kPanels) {
        auto* panel = window.control<QWidget>(QLatin1String(name));
        // The panel itself is stored at the origin, so only its size enters the comparison.
        places.insert(QLatin1String(name), QRect(QPoint(), panel->size()));
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            // A widget without a name has no key to compare by. A hidden widget would report a
            // place nobody sees.
            if (!w->objectName().isEmpty() && w->isVisible()) {
                places.insert(w->objectName(), QRect(w->mapTo(panel, QPoint()), w->size()));
            }
        }
    }
    return places;
}

} // namespace

// Each slot gets a fresh window from init(). The language is switched through the free function
// setLanguage, not through the window, so it outlives each test, and cleanup() has to restore
// Chinese.
class TestLanguagePanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textsFollowLanguage_data();
    void textsFollowLanguage();
    void captionsFitInEnglish();
    void chineseLayoutComesBack();
    void stateSurvivesSwitch();
    void lampsStandOverEnglishLegend();

private:
    // Switches and lets the layouts settle.
    void switchTo(UiLanguage language);

    // Owned by the test and recreated for every slot, so state set in one slot never reaches the
    // next.
    std::unique_ptr<FrmMain> m_window;
};

void TestLanguagePanels::init() {
    m_window = std::make_unique<FrmMain>();
    m_window->show();
    // Geometry read before the window is exposed could still change, which would upset the
    // snapshots taken in chineseLayoutComesBack.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestLanguagePanels::cleanup() {
    // cleanup runs after a failing slot too. This keeps a test that stopped in English from
    // leaving the next test in English, since textsFollowLanguage expects the Chinese texts first.
    QVERIFY(setLanguage(UiLanguage::Chinese));
    m_window.reset();
}

void TestLanguagePanels::switchTo(UiLanguage language) {
    QVERIFY(setLanguage(language));
    // Size changes climb the widget tree one posted layout request at a time.
    QMap<QString, QRect> before;
    QMap<QString, QRect> after = panelGeometry(*m_window);
    // Takes a snapshot every 50 ms and stops only when two snapshots in a row are equal. For
    // example, a label that widens grows its panel only on a later posted request, so one pass of
    // events is not enough. There is no time limit: the loop ends only when the layout stops
    // moving.
    do {
        before = after;
        QTest::qWait(50);
        after = panelGeometry(*m_window);
    } while (after != before);
}

void TestLanguagePanels::textsFollowLanguage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* control, const char* kind, const char* chinese,
                        const char* english) {
        // Each row is named after its control and kind, for example "Command57 tip", so a control
        // checked for two kinds gets two distinct rows.
        QTest::addRow("%s %s", control, kind)
            << QString::fromUtf8(control) << QString::fromUtf8(kind) << QString::fromUtf8(chinese)
            << QString::fromUtf8(english);
    };
    // Bus setup
    row("Command13", "caption", "查地址", "Query address");
    row("Command16", "caption", "改波特率", "Set baud");
    // Rows with the same text in both columns check that a switch leaves a text alone that has no
    // translation.
    row("Text7", "spoken", "New Addr", "New Addr");
    // Parameters
    row("Label7", "caption", "新设值      查询值             运动相关查询",
        "New value   Queried           Motion queries");
    row("Command64", "caption", "归零速度", "Homing speed");
    row("Command57", "tip", "查询设定值", "Query the set value");
    // Command57's tooltip and spoken name differ, so each property is checked on its own rather
    // than one being copied from the other.
    row("Command57", "spoken", "查询初速度", "Query Start speed");
    row("Text13", "spoken", "最大速度新设值", "Max speed new value");
    row("Command69", "spoken", "绝对位置清零加入高级命令",
        "Add Zero Absolute position to command list");
    row("Command69", "tip", "加入高级命令", "Add to command list");
    // This is Label15's text in a fresh window; stateSurvivesSwitch replaces it with a status text
    // and checks that the status is translated too.
    row("Label15", "caption", "停止", "Stop");
    // This is the legend whose English words lampsStandOverEnglishLegend measures against the
    // lamps Shape2, Shape4 and Shape3.
    row("Label41", "caption", "左限右限零点", "Left Right Zero");
    row("Shape4", "spoken", "右限", "Right limit");
    // Motion
    row("Label24", "caption", "恒速运动: 正/负方向速度:", "Constant speed: +/- speed:");
    row("Command74", "caption", "绝对位置", "Absolute");
    row("Command23", "caption", "立即停止", "Stop now");
    row("Command82", "spoken", "位置运动添加IO取代命令",
        "Capture Position move as IO substitution command");
    row("Command82", "tip", "添加IO取代命令", "Capture as IO substitution command");
    row("Combo8", "spoken", "IN序号  54321", "IN no.  54321");
    row("Combo5", "spoken", "查找零点方向", "Homing direction");
    row("Command81", "caption", "下载", "Download");
    // Other
    row("Command109", "caption", "K1开", "K1 on");
    row("Command78", "caption", "LastChr", "LastChr");
    row("Command97", "spoken", "加速度加入IO取代命令",
        "Capture Acceleration as IO substitution command");
    row("Command99", "spoken", "查询IN加入高级命令", "Add Query IN to command list");
    row("Label65", "caption", "以下CAN相关", "CAN settings below");
    // Closed loop
    row("Text35", "spoken", "反馈脉冲（4倍频运动）", "Feedback pulses (Quad-rate move)");
    row("Command108", "caption", "无积累误差", "No accumulated error");
    row("Command48", "spoken", "闭环绝对位置清零", "Zero closed-loop absolute position");
    // Command list
    row("Check1", "caption", "按行循环执行命令", "Run the commands in a loop");
    row("RunListButton", "caption", "运行", "Run");
    row("LoopCountLabel", "caption", "轮数", "Rounds");
    row("CheckRecordOnly", "caption", "只录入不发送", "Record only, do not send");
    // The run of blanks is the room the delay box Text20 covers, which captionsFitInEnglish
    // allows.
    row("Label32", "caption", "延时:        毫秒50-6000", "Delay:        ms 50-6000");
    row("Text22", "spoken", "命令间隔(MS)", "Command gap (ms)");
    row("MenuCMD", "caption", "命令操作", "List actions");
    row("DelectAll", "caption", "清空", "Clear");
    // Raw tools
    row("Command37", "caption", "发字符串", "Send string");
    row("Text5", "spoken", "字符串", "String");
    row("Command80", "spoken", "记录并发送RTU", "Record and send RTU");
    row("Command80", "tip", "添加高级命令", "Add to command list");
}

void TestLanguagePanels::textsFollowLanguage() {
    QFETCH(QString, control);
    QFETCH(QString, kind);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // The object is looked up as a QObject, so children that are not widgets can be found as well.
    QObject* target = m_window->findChild<QObject*>(control);
    QVERIFY(target != nullptr);
    QCOMPARE(shown(target, kind), chinese);
    // Checks Chinese, then English, then Chinese again, so the switch back must restore every text
    // and not leave the English one.
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(shown(target, kind), english);
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(shown(target, kind), chinese);
}

// Every caption has room for itself once the English captions are laid out, and no control
// of a panel covers another or leaves its panel.
void TestLanguagePanels::captionsFitInEnglish() {
    switchTo(UiLanguage::English);
    // Delay box Text20 stands over the blank part of its label by design.
    const QStringList coversLabel{QStringLiteral("Label32/Text20")};
    for (const char* name : kPanels) {
        auto* panel = m_window->control<QWidget>(QLatin1String(name));
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            const QByteArray what = w->objectName().toUtf8();
            if (auto* check = qobject_cast<QCheckBox*>(w)) {
                QVERIFY2(check->width() >= check->minimumSizeHint().width(), what.constData());
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // The button must be 6 pixels wider than its text's advance.
                QVERIFY2(button->width() >=
                             button->fontMetrics().horizontalAdvance(button->text()) + 6,
                         what.constData());
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                // contentsRect excludes the frame and margins. The whole text is measured as one
                // line.
                QVERIFY2(label->contentsRect().width() >=
                             label->fontMetrics().horizontalAdvance(label->text()),
                         what.constData());
            }
        }
        // Only direct children are checked for overlap, because a widget nested inside a child
        // always lies over that child.
        QList<QWidget*> parts;
        for (QObject* child : panel->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w != nullptr && w->isVisible()) {
                parts << w;
            }
        }
        for (int i = 0; i < parts.size(); ++i) {
            const QByteArray inside =
                (parts[i]->objectName() + QStringLiteral(" in ") + QLatin1String(name)).toUtf8();
            // Child geometry is in the panel's coordinates, and rect() starts at the origin, so
            // this checks that no control sticks out of its panel.
            QVERIFY2(panel->rect().contains(parts[i]->geometry()), inside.constData());
            // Starting at i + 1 visits each unordered pair once.
            for (int j = i + 1; j < parts.size(); ++j) {
                const QString pair = parts[i]->objectName() + u'/' + parts[j]->objectName();
                QVERIFY2(coversLabel.contains(pair) ||
                             !parts[i]->geometry().intersects(parts[j]->geometry()),
                         pair.toUtf8().constData());
            }
        }
    }
}

// After English and back, every control of the panels stands where it stood.
void TestLanguagePanels::chineseLayoutComesBack() {
    // Taken straight after init(), with no wait, so it assumes the Chinese layout has already
    // settled.
    const QMap<QString, QRect> chinese = panelGeometry(*m_window);
    switchTo(UiLanguage::English);
    // Requires the English layout to differ at all; otherwise the check below would pass without
    // testing anything.
    QVERIFY(panelGeometry(*m_window) != chinese);
    switchTo(UiLanguage::Chinese);
    const QMap<QString, QRect> back = panelGeometry(*m_window);
    for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
        // Only names present in the Chinese snapshot are checked. A name missing afterwards reads
        // as an empty QRect and fails.
        QVERIFY2(back.value(it.key()) == it.value(), it.key().toUtf8().constData());
    }
}

// Typed texts, ticks, chosen items and the states a caption reports stay through both switches.
void TestLanguagePanels::stateSurvivesSwitch() {
    m_window->control<QLineEdit>("Text12")->setText(QStringLiteral("321"));
    m_window->control<QLineEdit>("Text7")->setText(QStringLiteral("7"));
    m_window->control<QLineEdit>("Text31")->setText(QStringLiteral("3C 00 "));
    m_window->control<QLineEdit>("Text20")->setText(QStringLiteral("250"));
    m_window->control<QComboBox>("Combo6")->setCurrentIndex(4);
    m_window->control<QComboBox>("Combo9")->setCurrentIndex(2);
    m_window->control<QComboBox>("Combo12")->setCurrentIndex(1);
    // setEditText is used for Combo3, so its typed text is compared through currentText rather
    // than an index.
    m_window->control<QComboBox>("Combo3")->setEditText(QStringLiteral("1"));
    m_window->control<QCheckBox>("CheckRecordOnly")->setChecked(true);
    // A reply said the motor moves, and K1 was switched on.
    m_window->control<QLabel>("Label15")->setText(QStringLiteral("运动中"));
    // Nothing here updates Command109 when K1State is set. So the "K1 off" caption after the
    // switch shows that the switch builds that caption from K1State and not from the button's
    // previous text.
    m_window->state().K1State = true;

    const auto unchanged = [this] {
        QCOMPARE(m_window->control<QLineEdit>("Text12")->text(), QStringLiteral("321"));
        QCOMPARE(m_window->control<QLineEdit>("Text7")->text(), QStringLiteral("7"));
        QCOMPARE(m_window->control<QLineEdit>("Text31")->text(), QStringLiteral("3C 00 "));
        QCOMPARE(m_window->control<QLineEdit>("Text20")->text(), QStringLiteral("250"));
        QCOMPARE(m_window->control<QComboBox>("Combo6")->currentIndex(), 4);
        QCOMPARE(m_window->control<QComboBox>("Combo9")->currentIndex(), 2);
        QCOMPARE(m_window->control<QComboBox>("Combo12")->currentIndex(), 1);
        QCOMPARE(m_window->control<QComboBox>("Combo3")->currentText(), QStringLiteral("1"));
        QVERIFY(m_window->control<QCheckBox>("CheckRecordOnly")->isChecked());
        QVERIFY(m_window->state().K1State);
    };
    QVERIFY(setLanguage(UiLanguage::English));
    unchanged();
    // The status text must be translated too, not just the fixed captions.
    QCOMPARE(m_window->control<QLabel>("Label15")->text(), QStringLiteral("Moving"));
    QCOMPARE(m_window->control<QPushButton>("Command109")->text(), QStringLiteral("K1 off"));
    QVERIFY(setLanguage(UiLanguage::Chinese));
    unchanged();
    QCOMPARE(m_window->control<QLabel>("Label15")->text(), QStringLiteral("运动中"));
    QCOMPARE(m_window->control<QPushButton>("Command109")->text(), QStringLiteral("K1关"));
    m_window->control<QCheckBox>("CheckRecordOnly")->setChecked(false);
}

// The English legend words are longer than the Chinese pairs: each still stands centred under
// its lamp, the words spaced evenly, a blank apart at least.
void TestLanguagePanels::lampsStandOverEnglishLegend() {
    switchTo(UiLanguage::English);
    auto* legend = m_window->control<QLabel>("Label41");
    const QFontMetrics metrics = legend->fontMetrics();
    const QStringList words{QStringLiteral("Left"), QStringLiteral("Right"),
                            QStringLiteral("Zero")};
    int widest = 0;
    for (const QString& word : words) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    // Each word gets a column as wide as the widest word plus one blank. For example, if the
    // widest word is 30 pixels and a blank is 4, the column is 34, and the lamp centres are
    // expected at start + 17, 51 and 85.
    const int column = widest + metrics.horizontalAdvance(u' ');
    // The legend and the lamps are mapped into the window's coordinates, so widgets with different
    // parents can be compared.
    const int start = legend->mapTo(m_window.get(), legend->contentsRect().topLeft()).x();
    const char* const kOrder[] = {"Shape2", "Shape4", "Shape3"};
    for (int i = 0; i < 3; ++i) {
        auto* lamp = m_window->control<Lamp>(QLatin1String(kOrder[i]));
        const int centre = lamp->mapTo(m_window.get(), lamp->rect().center()).x();
        // Allows 2 pixels of rounding; column / 2 is integer division.
        QVERIFY2(qAbs(centre - (start + i * column + column / 2)) <= 2, kOrder[i]);
    }
}

// The #include of the .moc file after this is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLanguagePanels)
#include "tst_language_panels.moc"
