// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"
#include "PtyPair.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/LogPane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace torvane;

// The QtTest suite for FrmMain. Each private slot is one test function. A slot ending in _data
// fills the rows that the slot of the same name without _data then runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnMainPage();
    void protocolPageHoldsTheDocument();
    void logsAndCountersReadAloud();
    void modeSelectorSwitchesIoButtons_data();
    void modeSelectorSwitchesIoButtons();
    void tabDoubleClickClearsOutputStates();
    void clearButtonsClearTheirOwnLog();
    void everyControlIsReachableAndNamed();
    void framesDoNotOverlap_data();
    void framesDoNotOverlap();
    void captionsAreNotCutOff_data();
    void captionsAreNotCutOff();
    void cleanup();
};

namespace {

// The window opened in each language, as it opens for a user who chose it before.
void languages() {
    // Each row carries only a flag. framesDoNotOverlap and captionsAreNotCutOff turn it into a
    // setLanguage call before they build the window, so every layout check runs once in each
    // language.
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The widest line of a caption, as drawn.
int captionWidth(const QFontMetrics& metrics, const QString& text) {
    // A caption can hold explicit line breaks, so the room it needs is the advance of its widest
    // line. For "AB\nABCD" that is the width of "ABCD", not the width of the whole text.
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// True when the part of `below` that `over` hides (both children of one parent) is blank:
// no caption is drawn there.
bool nothingDrawnUnder(QWidget& below, const QWidget& over) {
    // The top-left pixel is taken as the background. Any other colour in the covered columns
    // counts as something drawn there.
    const QImage image = below.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    // The columns of `over` are moved into the coordinates of `below` and clamped to its image.
    // For example, `below` at x=10 with width 100 and `over` at x=60 with width 80 give columns 50
    // up to 100, because 60+80-10=130 is clamped to 100.
    const int from = std::max(0, over.x() - below.x());
    const int to = std::min(int(image.width()), over.x() + over.width() - below.x());
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                return false;
            }
        }
    }
    // An empty column range, where the two widgets don't share any x, returns false. A pair that
    // doesn't actually overlap therefore never passes as covering blank space.
    return from < to;
}

} // namespace

void TestMainWindow::cleanup() {
    // cleanup runs after every test function. It puts the language back to Chinese, so a row that
    // switched to English doesn't carry over. The Chinese titles and counter names compared
    // elsewhere depend on this.
    QVERIFY(setLanguage(UiLanguage::Chinese));
}

void TestMainWindow::opensOnMainPage() {
    FrmMain window;
    window.show();
    // Index 2 is the third page, the one titled TorvaneMODBUS调试工具 in the list below.
    QCOMPARE(window.control<QTabWidget>("SSTab1")->currentIndex(), 2);
    // The four documented pages keep their order; the monitor comes after them.
    auto* tabs = window.control<QTabWidget>("SSTab1");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("闭环步进驱动器"), QStringLiteral("运动控制方案"),
                                  QStringLiteral("TorvaneMODBUS调试工具"),
                                  QStringLiteral("通讯协议"), QStringLiteral("实时监视")}));
    // The counters are read with QTRY_COMPARE, which processes events until the value matches or
    // times out. A label updated through the event loop therefore has time to reach 0.
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("0"));
    QCOMPARE(window.control<QLineEdit>("Text23")->text(), QStringLiteral("1"));
    QCOMPARE(window.control<QComboBox>("Combo7")->currentText(), QStringLiteral("Modbus RTU"));
    QVERIFY(!window.state().RecordToList && !window.state().CaptureToIoCommand);
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("Torvane数控MODBUS调试工具")));
    // QVERIFY2 passes the control's name as the message, so a failure names the control that was
    // enabled.
    for (const char* name : {"Option3", "Option4", "Command3", "Text34"}) {
        QVERIFY2(!window.control<QWidget>(name)->isEnabled(), name);
    }
    QVERIFY(window.control<QAbstractButton>("Option3")->isChecked());
    QVERIFY(window.control<QWidget>("Command32")->isEnabled());
    QVERIFY(!window.control<QWidget>("Command33")->isEnabled());
    // Frame1 through Frame7 must each be found as a QGroupBox. A null result for any of them fails
    // the check.
    for (int frame = 1; frame <= 7; ++frame) {
        QVERIFY(window.control<QGroupBox>(QStringLiteral("Frame%1").arg(frame)) != nullptr);
    }
}

// The window as the program builds it: the document is a resource of the window's library
// and must reach every executable that links it.
void TestMainWindow::protocolPageHoldsTheDocument() {
    FrmMain window;
    // The protocol page is looked up as a QTextBrowser. A null page means the name or the type
    // doesn't match.
    auto* page = window.control<QTextBrowser>("RichTextBox3");
    QVERIFY(page != nullptr);
    QCOMPARE(page->documentTitle(), QStringLiteral("Torvane 步进/闭环驱动器 MODBUS 通讯协议 V1.5"));
    const QString text = page->toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("Torvane 步进/闭环驱动器 MODBUS 通讯协议 V1.5")),
             qPrintable(text.left(80)));
    QVERIFY(text.contains(QStringLiteral("本协议为 V1.5 版")));
    // A length above 10000 characters shows that the whole document reached the page, not only its
    // title line.
    QVERIFY2(text.size() > 10000, qPrintable(QString::number(text.size())));
}

// A screen reader reads a counter's name and the log pane's text: the count must be in the
// one, and a NUL received must not cut the other short.
void TestMainWindow::logsAndCountersReadAloud() {
    PtyPair pty;
    FrmMain window;
    // The window is opened on the pseudo-terminal pair, so the bytes the test writes to `pty`
    // reach the window as received input.
    QVERIFY(openOnPty(window, pty));
    // Five bytes are written, the third one a NUL. Label45, the receive counter, must reach 5.
    QVERIFY(pty.write(QByteArray::fromHex("01200039C0")));
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("5"));
    QAccessibleInterface* counter =
        QAccessible::queryAccessibleInterface(window.control<QLabel>("Label45"));
    QVERIFY(counter != nullptr);
    // The accessible name joins the caption with the count, so a screen reader speaks the number
    // and not only the caption.
    QCOMPARE(counter->text(QAccessible::Name), QStringLiteral("接收内容：字节数 5"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.control<QLabel>("Label44"))
                 ->text(QAccessible::Name),
             QStringLiteral("发送内容：字节数 0"));

    auto* pane = window.control<LogPane>("RichTextBox1");
    // The pane is refreshed before its accessible text is read, so the received dump is in it.
    pane->refresh();
    QAccessibleTextInterface* log = QAccessible::queryAccessibleInterface(pane)->textInterface();
    QVERIFY(log != nullptr);
    const QString read = log->text(0, log->characterCount());
    // A raw NUL in the accessible text could end the string early for a reader that stops at NUL.
    // None may appear.
    QVERIFY2(!read.contains(QChar(0)), qPrintable(read));
    // One glyph per byte; the dump, hex line and plain-language line all follow the NUL.
    QCOMPARE(read, QStringLiteral("RecAsc:\u2401 \u24009\uFFFD\nRecHex:01 20 00 39 C0 \n"
                                  "请求握手命令:\n\r")
                       .replace(u'\r', u'\n'));
}

void TestMainWindow::modeSelectorSwitchesIoButtons_data() {
    // Only the exact item text "Modbus RTU" enables the two buttons. A trailing blank, different
    // case, the other mode and an empty edit all leave them disabled.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("RTU item") << "Modbus RTU" << true;
    QTest::newRow("ASC item") << "Modbus ASC" << false;
    QTest::newRow("trailing blank") << "Modbus RTU " << false;
    QTest::newRow("lower case") << "modbus rtu" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMainWindow::modeSelectorSwitchesIoButtons() {
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    FrmMain window;
    auto* combo = window.control<QComboBox>("Combo7");
    // The edit is set to the other mode and then cleared before typing. Every row thus starts from
    // the same empty edit after a non-RTU mode, so an enabled result can only come from the typed
    // keys.
    combo->setEditText(QStringLiteral("Modbus ASC"));
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), typed);
    QCOMPARE(window.control<QWidget>("Command81")->isEnabled(), enabled);
    QCOMPARE(window.control<QWidget>("Command88")->isEnabled(), enabled);
}

void TestMainWindow::tabDoubleClickClearsOutputStates() {
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both output flags are set by hand so the double-click has something to clear.
    window.state().K1State = true;
    window.state().K2State = true;
    auto* bar = window.control<QTabWidget>("SSTab1")->tabBar();
    // The double-click lands at the centre of tab 2's rectangle. The window must be exposed first
    // so that tabRect has real geometry.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QVERIFY(!window.state().K1State);
    QVERIFY(!window.state().K2State);
}

void TestMainWindow::clearButtonsClearTheirOwnLog() {
    FrmMain window;
    // Both logs are filled directly with different byte counts, 1 and 2. Each counter then shows
    // its own non-zero value to watch.
    window.receiveLog().prepend(QStringLiteral("RecHex:01 \n"));
    window.receiveLog().addBytes(1);
    window.sendLog().prepend(QStringLiteral("SndHex:01 02 \n"));
    window.sendLog().addBytes(2);
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("1"));
    // Command36 clears only the receive side. Its counter drops to 0 while the send counter stays
    // at 2 and the send text stays.
    QTest::mouseClick(window.control<QPushButton>("Command36"), Qt::LeftButton);
    QCOMPARE(window.receiveLog().text(), QString());
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("0"));
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("2"));
    QVERIFY(!window.sendLog().text().isEmpty());
    // Command6 then clears the send side in the same way.
    QTest::mouseClick(window.control<QPushButton>("Command6"), Qt::LeftButton);
    QCOMPARE(window.sendLog().text(), QString());
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
}

void TestMainWindow::everyControlIsReachableAndNamed() {
    FrmMain window;
    window.show();
    const auto widgets = window.findChildren<QWidget*>();
    QStringList checked;
    for (QWidget* w : widgets) {
        // Only buttons, line edits and combo boxes count as controls here.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w);
        // Widgets inside a combo box, such as its line edit, are skipped because the combo itself
        // is checked. Unnamed widgets are skipped because a failure couldn't name them.
        if (!control || qobject_cast<QComboBox*>(w->parentWidget()) || w->objectName().isEmpty()) {
            continue;
        }
        const QByteArray name = w->objectName().toUtf8();
        // The TabFocus bit must be set so the keyboard can reach the control. Its accessible name
        // must not be blank after trimming.
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, name.constData());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(face != nullptr, name.constData());
        QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), name.constData());
        checked << w->objectName();
    }
    // The filter above must not have let everything through unchecked.
    for (const char* name : {"Command32", "Command12", "Text23", "Combo7", "Check2", "Command54"}) {
        QVERIFY2(checked.contains(QLatin1String(name)), name);
    }
}

void TestMainWindow::framesDoNotOverlap_data() {
    languages();
}

void TestMainWindow::framesDoNotOverlap() {
    QFETCH(bool, english);
    // The language is set before FrmMain is built, so the window is laid out in that language from
    // the start.
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    // Each entry is "first/second" in the order the two widgets appear among their container's
    // children. The key below is built from parts[i] then parts[j] with i<j, so the order matters.
    const QStringList kCoversLabel{QStringLiteral("Label31/Combo10"),
                                   QStringLiteral("Label32/Text20")};
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Children are compared only with siblings in the same container. The containers are Frame1's
    // parent, TopRows, LanguageRow and every group box.
    QList<QWidget*> containers{window.control<QWidget>("Frame1")->parentWidget(),
                               window.control<QWidget>("TopRows"),
                               window.control<QWidget>("LanguageRow")};
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        containers << frame;
    }
    for (QWidget* container : containers) {
        QList<QWidget*> parts;
        for (QObject* child : container->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Hidden children take no room on screen and are left out.
            if (w != nullptr && w->isVisible()) {
                parts << w;
            }
        }
        // A container with no visible children would pass every check without testing anything, so
        // it fails here.
        QVERIFY2(!parts.isEmpty(), container->objectName().toUtf8().constData());
        for (int i = 0; i < parts.size(); ++i) {
            const QByteArray inside =
                (container->objectName() + u'>' + parts[i]->objectName()).toUtf8();
            // A child's geometry is in its parent's coordinates, so it must lie within the
            // container's own rect.
            QVERIFY2(container->rect().contains(parts[i]->geometry()), inside.constData());
            for (int j = i + 1; j < parts.size(); ++j) {
                const QByteArray pair = (container->objectName() + u':' + parts[i]->objectName() +
                                         u'/' + parts[j]->objectName())
                                            .toUtf8();
                // A few boxes stand over the blank part of their label by design.
                const bool coversLabel =
                    kCoversLabel.contains(parts[i]->objectName() + u'/' + parts[j]->objectName());
                // Because j starts at i+1, each pair is checked once. Only the listed pairs may
                // intersect.
                QVERIFY2(coversLabel || !parts[i]->geometry().intersects(parts[j]->geometry()),
                         pair.constData());
                // Only the Label31 pair is also checked for pixels, so its box may cover only the
                // blank part of the label. The Label32/Text20 pair is only allowed to overlap.
                if (coversLabel && parts[i]->objectName() == QLatin1String("Label31")) {
                    QVERIFY2(nothingDrawnUnder(*parts[i], *parts[j]), pair.constData());
                }
            }
        }
    }
}

void TestMainWindow::captionsAreNotCutOff_data() {
    languages();
}

void TestMainWindow::captionsAreNotCutOff() {
    QFETCH(bool, english);
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList checked;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Only widgets visible within the window and carrying an object name are measured, so
        // every failure can name its widget.
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty()) {
            continue;
        }
        const QByteArray what = (w->objectName() + QStringLiteral(": ")).toUtf8();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Word-wrapped labels reflow to fit, and empty labels need no room.
            if (label->wordWrap() || label->text().isEmpty()) {
                continue;
            }
            // The text is trimmed so padding spaces don't count. contentsRect leaves out the
            // label's margins and frame.
            const int needed = captionWidth(label->fontMetrics(), label->text().trimmed());
            QVERIFY2(needed <= label->contentsRect().width(),
                     (what + label->text().toUtf8()).constData());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The size hint of a check box or radio button includes its indicator, so the hint's
            // width is compared rather than the text alone.
            QVERIFY2(box->sizeHint().width() <= box->width(),
                     (what + box->text().toUtf8()).constData());
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QVERIFY2(radio->sizeHint().width() <= radio->width(),
                     (what + radio->text().toUtf8()).constData());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            const int needed = captionWidth(button->fontMetrics(), button->text());
            // The text plus 4 pixels must fit. A caption 60 pixels wide needs a button at least 64
            // wide. Group box titles below need 8 pixels of extra room instead.
            QVERIFY2(needed + 4 <= button->width(), (what + button->text().toUtf8()).constData());
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            const int needed = captionWidth(frame->fontMetrics(), frame->title());
            QVERIFY2(needed + 8 <= frame->width(), (what + frame->title().toUtf8()).constData());
        } else {
            // Other widget types aren't measured and aren't added to `checked`.
            continue;
        }
        checked << w->objectName();
    }
    // These names must have been measured in this language. Otherwise the filters above let the
    // loop pass without checking them.
    for (const char* name : {"Label31", "Label40", "Command3", "Check2", "Frame6", "Command32"}) {
        QVERIFY2(checked.contains(QLatin1String(name)), name);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
