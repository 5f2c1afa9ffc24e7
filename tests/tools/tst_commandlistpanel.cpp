// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLinkPort.h"
#include "MessageBoxWatcher.h"
#include "ReferenceChecksums.h"
#include "TestFiles.h"
#include "link/DeadlinePacer.h"
#include "link/LinkSession.h"
#include "ui/panels/CommandListPanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace torvane;

namespace {

// Frame6 with its panel, the frames it sends and the problems it reports.
struct Fixture {
    // Members are built in declaration order, so port, session, the sent list, frame and state are
    // all ready when the panel is created here; the lambda gathers each problem the panel reports
    // into problems.
    Fixture() {
        panel = new CommandListPanel(frame, state, session,
                                     [this](const QString& message) { problems << message; });
        panel->setFileNameAsker(
            [this](CommandListPanel::Dialog dialog, const QString& title, const QString& filter) {
                // Each file question is recorded as "open|title|filter" or "save|title|filter" so
                // a test can check what was asked.
                asked << QStringLiteral("%1|%2|%3")
                             .arg(dialog == CommandListPanel::Dialog::Open ? "open" : "save", title,
                                  filter);
                // An empty answer stands for a cancelled dialog, as openAsksAndLoads shows.
                return answer;
            });
        panel->setExpectationAsker([this](const QString& current) {
            asked << QStringLiteral("expect|") + current;
            // An empty optional stands for a cancelled question; an empty string is a real answer
            // that removes the expectation.
            return expectation;
        });
        // The frame is shown so focus, exposure and context menus behave as they do on screen.
        frame.resize(240, 320);
        frame.show();
    }
    // Every control is found by its object name, so renaming one in the panel breaks these
    // lookups.
    template <typename T> T* get(const char* name) { return frame.findChild<T*>(name); }
    QListWidget* list() { return get<QListWidget>("List1"); }
    QStringList entries() {
        QStringList out;
        for (int row = 0; row < list()->count(); ++row) {
            out << list()->item(row)->text();
        }
        return out;
    }
    // This sends a real mouse click, unlike QAbstractButton::click, which one case uses to keep
    // the focus where it is.
    void click(const char* name) { QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton); }

    FakeLinkPort port;
    LinkSession session{port};
    // A reference into the fake port, so it grows with every frame the session writes and is never
    // cleared between runs.
    QList<QByteArray>& sent = port.writes;
    QGroupBox frame{QStringLiteral("高级自动控制功能(HEX格式)")};
    FormState state;
    CommandListPanel* panel = nullptr;
    QStringList problems;
    QStringList asked;
    QString answer;
    std::optional<QString> expectation;
};

// A driver's reply, given without its checksum.
void reply(Fixture& f, const char* requestHex) {
    // The checksum is appended by withReferenceCrc, and the frame enters the session as if the
    // port had read it.
    f.session.receive(withReferenceCrc(QByteArray::fromHex(requestHex)));
}

// "pass", "fail" or "-" for each entry, as its colour shows it.
QStringList marks(Fixture& f) {
    // An entry with no foreground colour set is unmarked; with a colour, only its tooltip's
    // leading text tells a pass from a fail.
    QStringList out;
    for (int row = 0; row < f.list()->count(); ++row) {
        const QVariant colour = f.list()->item(row)->data(Qt::ForegroundRole);
        out << (!colour.isValid()                                    ? QStringLiteral("-")
                : f.list()->item(row)->toolTip().startsWith(u"通过") ? QStringLiteral("pass")
                                                                     : QStringLiteral("fail"));
    }
    return out;
}

} // namespace

class TestCommandListPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAtStart();
    void insertedDelayGoesToTheEnd();
    void delayBoxKeepsItsLimits_data();
    void delayBoxKeepsItsLimits();
    void menuDeletesAndClears();
    void rightButtonKeepsSelectionAndOpensMenu();
    void menuMovesAndDuplicates_data();
    void menuMovesAndDuplicates();
    void menuEditsDelayInPlace_data();
    void menuEditsDelayInPlace();
    void changesAreNoticed();
    void startAndStop();
    void badGapRefusesToStart_data();
    void badGapRefusesToStart();
    void runSendsAndDelayOfZeroStopsTicks();
    void runButtonFollowsCheck1();
    void closedPortRefusesToRun();
    void runEndsAfterItsRounds_data();
    void runEndsAfterItsRounds();
    void endlessRunCountsRoundsAndMarksEntry();
    void heldRunGoesOnWhenRoomComes();
    void openAsksAndLoads();
    void openMissingOrUnreadableKeepsList();
    void saveAsksBeforeOverwriting_data();
    void saveAsksBeforeOverwriting();
    void saveEmptyListRemovesOldFile();
    void failedSaveIsReported();
    void runChecksReplies_data();
    void runChecksReplies();
    void stopOnFailure_data();
    void stopOnFailure();
    void expectationFromMenu_data();
    void expectationFromMenu();
    void reportFiles();
};

// Checks the captions, the default of 1000 in both the gap box Text22 and the delay box Text20,
// the unticked boxes, the empty single-selection list and the idle pacer.
void TestCommandListPanel::controlsAtStart() {
    Fixture f;
    const QList<QPair<const char*, QString>> captions{
        {"Label59", "隔"},
        {"Label60", "MS"},
        {"Label32", "延时:        毫秒50-6000"},
    };
    for (const auto& [name, caption] : captions) {
        QCOMPARE(f.get<QLabel>(name)->text(), caption);
    }
    QCOMPARE(f.get<QLineEdit>("Text22")->text(), QStringLiteral("1000"));
    QCOMPARE(f.get<QLineEdit>("Text20")->text(), QStringLiteral("1000"));
    QCOMPARE(f.get<QCheckBox>("Check1")->text(), QStringLiteral("按行循环执行命令"));
    QVERIFY(!f.get<QCheckBox>("Check1")->isChecked());
    QCOMPARE(f.get<QCheckBox>("CheckRecordOnly")->text(), QStringLiteral("只录入不发送"));
    QVERIFY(!f.get<QCheckBox>("CheckRecordOnly")->isChecked());
    QCOMPARE(f.get<QPushButton>("Command54")->text(), QStringLiteral("打开文件"));
    QCOMPARE(f.get<QPushButton>("Command55")->text(), QStringLiteral("命令另存为"));
    QCOMPARE(f.get<QPushButton>("Command34")->text(), QStringLiteral("插入命令"));
    QCOMPARE(f.list()->count(), 0);
    QCOMPARE(f.list()->selectionMode(), QAbstractItemView::SingleSelection);
    auto* timer = f.panel->findChild<DeadlinePacer*>("Timer2");
    QVERIFY(timer != nullptr);
    QVERIFY(!timer->isActive());
}

void TestCommandListPanel::insertedDelayGoesToTheEnd() {
    Fixture f;
    f.list()->addItems({"01 ", "02 "});
    f.list()->setCurrentRow(0);
    f.click("Command34");
    f.get<QLineEdit>("Text20")->setText(QStringLiteral("300.5"));
    f.click("Command34");
    QCOMPARE(f.entries(), (QStringList{"01 ", "02 ", "Delay:1000", "Delay:300.5"}));
}

// finish is "enter", "focus" or "insert", the three ways editing can end.
void TestCommandListPanel::delayBoxKeepsItsLimits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("shown");
    QTest::newRow("10000, Enter") << "10000"
                                  << "enter"
                                  << "10000";
    QTest::newRow("20, Enter") << "20"
                               << "enter"
                               << "50";
    QTest::newRow("70000, focus leaves") << "70000"
                                         << "focus"
                                         << "60000";
    QTest::newRow("nothing, focus leaves") << ""
                                           << "focus"
                                           << "50";
    QTest::newRow("7, inserted") << "7"
                                 << "insert"
                                 << "50";
}

// The limits apply when editing is done, never to a half-typed number: replacing 1000 by
// 10000 or by 20 keystroke by keystroke must not pass through a corrected text.
void TestCommandListPanel::delayBoxKeepsItsLimits() {
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(QString, shown);
    Fixture f;
    // Keystrokes and focus changes only take effect in an active window.
    f.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.frame));
    auto* box = f.get<QLineEdit>("Text20");
    box->setFocus();
    // Selecting all and deleting empties the box, so the typed text replaces 1000 instead of being
    // added to it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    // Nothing is corrected while typing; "20" is still "20" here, and it becomes 50 only in the
    // "20, Enter" row.
    QCOMPARE(box->text(), typed);
    if (finish == QLatin1String("enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (finish == QLatin1String("focus")) {
        // Moving the focus to the gap box is what ends the editing in the "focus" rows.
        f.get<QLineEdit>("Text22")->setFocus();
    } else {
        // A click by code: the box keeps the focus, the insertion alone must limit it.
        f.get<QPushButton>("Command34")->click();
        QVERIFY(box->hasFocus());
        // The inserted entry already carries the corrected value, e.g. "Delay:50" for 7.
        QCOMPARE(f.entries(), QStringList{QStringLiteral("Delay:") + shown});
    }
    QCOMPARE(box->text(), shown);
}

// Removal needs a selected entry; with none, or on an empty list, nothing changes.
void TestCommandListPanel::menuDeletesAndClears() {
    Fixture f;
    auto* remove = f.frame.findChild<QAction*>("DelectList");
    auto* clear = f.frame.findChild<QAction*>("DelectAll");
    QCOMPARE(remove->text(), QStringLiteral("删除"));
    QCOMPARE(clear->text(), QStringLiteral("清空"));
    f.list()->addItems({"A", "B", "C"});
    f.list()->setCurrentRow(1);
    remove->trigger();
    QCOMPARE(f.entries(), (QStringList{"A", "C"}));
    // The current row may remain after this, yet removing then changes nothing, so removal goes by
    // the selection.
    f.list()->clearSelection();
    remove->trigger();
    QCOMPARE(f.entries(), (QStringList{"A", "C"}));
    clear->trigger();
    QCOMPARE(f.list()->count(), 0);
    remove->trigger();
    QCOMPARE(f.list()->count(), 0);
}

void TestCommandListPanel::rightButtonKeepsSelectionAndOpensMenu() {
    Fixture f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    f.list()->addItems({"A", "B", "C"});
    f.list()->setCurrentRow(0);
    QWidget* viewport = f.list()->viewport();
    const QPoint onC = f.list()->visualItemRect(f.list()->item(2)).center();
    // A right click on C leaves A selected; the menu must not act on the row under the pointer.
    QTest::mouseClick(viewport, Qt::RightButton, {}, onC);
    QCOMPARE(f.list()->selectedItems().value(0), f.list()->item(0));

    // The context menu event is sent directly because a simulated right click does not raise one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, onC, viewport->mapToGlobal(onC));
    QApplication::sendEvent(viewport, &event);
    auto* menu = f.frame.findChild<QMenu*>("MenuCMD");
    QCOMPARE(menu->title(), QStringLiteral("命令操作"));
    // The menu opens through the event loop, so the check waits for it.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(f.list()->selectedItems().value(0), f.list()->item(0));
    // Closing the menu keeps it from staying open after the case ends.
    menu->close();
}

// selected -1 means nothing is selected; enabled is the action's state once the menu has opened.
void TestCommandListPanel::menuMovesAndDuplicates_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("enabled");
    // Moving B up from row 1 gives B, A, C and the selection follows B to row 0.
    QTest::newRow("up") << "MoveUpList" << 1 << QStringList{"B", "A", "C"} << 0 << true;
    QTest::newRow("up from the top")
        << "MoveUpList" << 0 << QStringList{"A", "B", "C"} << 0 << false;
    QTest::newRow("down") << "MoveDownList" << 1 << QStringList{"A", "C", "B"} << 2 << true;
    QTest::newRow("down from the bottom")
        << "MoveDownList" << 2 << QStringList{"A", "B", "C"} << 2 << false;
    // The copy goes right below B and becomes the selection at row 2.
    QTest::newRow("duplicate") << "CopyList" << 1 << QStringList{"A", "B", "B", "C"} << 2 << true;
    QTest::newRow("nothing selected")
        << "CopyList" << -1 << QStringList{"A", "B", "C"} << -1 << false;
}

void TestCommandListPanel::menuMovesAndDuplicates() {
    QFETCH(QString, action);
    QFETCH(int, selected);
    QFETCH(QStringList, after);
    QFETCH(int, selectedAfter);
    QFETCH(bool, enabled);
    Fixture f;
    f.list()->addItems({"A", "B", "C"});
    f.list()->setCurrentRow(selected);
    // setCurrentRow(-1) may leave a selection behind, so it is cleared outright.
    if (selected < 0) {
        f.list()->clearSelection();
    }
    auto* menu = f.frame.findChild<QMenu*>("MenuCMD");
    // The menu is opened at a fixed point near the top; the actions use the selection, not the row
    // under that point.
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.list()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.list()->viewport(), &event);
    QTRY_VERIFY(menu->isVisible());
    auto* item = f.frame.findChild<QAction*>(action);
    // The enabled state is set when the menu opens, from the current selection.
    QCOMPARE(item->isEnabled(), enabled);
    menu->close();
    // Triggered anyway, as a shortcut might: a move past an end changes nothing.
    item->setEnabled(true);
    item->trigger();
    QCOMPARE(f.entries(), after);
    const QList<QListWidgetItem*> now = f.list()->selectedItems();
    // -1 stands for no selection, matching the data rows.
    QCOMPARE(now.isEmpty() ? -1 : f.list()->row(now.first()), selectedAfter);
}

// Typed text follows the delay box rules: a bare number gets the tag, a tagged text is kept,
// values outside 50..60000 are clamped and a non-number becomes 50.
void TestCommandListPanel::menuEditsDelayInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entry");
    QTest::newRow("number") << "250"
                            << "Delay:250";
    QTest::newRow("with its tag") << "Delay:300"
                                  << "Delay:300";
    QTest::newRow("below the limit") << "20"
                                     << "Delay:50";
    QTest::newRow("above the limit") << "70000"
                                     << "Delay:60000";
    QTest::newRow("not a number") << "abc"
                                  << "Delay:50";
}

void TestCommandListPanel::menuEditsDelayInPlace() {
    QFETCH(QString, typed);
    QFETCH(QString, entry);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    f.list()->addItems({"01 02 ", "Delay:1000"});
    auto* edit = f.frame.findChild<QAction*>("EditDelayList");
    QCOMPARE(edit->text(), QStringLiteral("修改延时"));
    f.list()->setCurrentRow(0);
    // Row 0 is a hex line, so the action opens no editor there.
    edit->trigger();
    QVERIFY(f.list()->findChild<QLineEdit*>() == nullptr);

    f.list()->setCurrentRow(1);
    edit->trigger();
    QLineEdit* editor = nullptr;
    // The assignment inside the check keeps the editor once it appears.
    QTRY_VERIFY((editor = f.list()->findChild<QLineEdit*>()) != nullptr);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop.
    QTRY_COMPARE(f.entries(), (QStringList{"01 02 ", entry}));
    // Editing in place is for the menu only: the entry is no longer editable.
    QVERIFY(!(f.list()->item(1)->flags() & Qt::ItemIsEditable));
}

// Recording, editing text and duplicating mark the list as changed; saving, reopening and
// setEntries clear the mark; marking the running entry does not set it.
void TestCommandListPanel::changesAreNoticed() {
    Fixture f;
    QVERIFY(!f.panel->isModified());
    QVERIFY(f.panel->record(QStringLiteral("01 02 ")));
    QVERIFY(f.panel->isModified());

    QTemporaryDir dir;
    // The same answer serves saving and opening, so Command54 reloads the saved "01 02 " over the
    // edited text.
    f.answer = dir.filePath(QStringLiteral("list.txt"));
    f.click("Command55");
    QVERIFY(!f.panel->isModified());
    f.list()->item(0)->setText(QStringLiteral("01 03 "));
    QVERIFY(f.panel->isModified());
    f.click("Command54");
    QCOMPARE(f.entries(), QStringList{"01 02 "});
    QVERIFY(!f.panel->isModified());

    // The run marks its entry; that is no change of the list.
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("1"));
    f.click("Check1");
    QTRY_VERIFY(f.list()->item(0)->background() != QBrush());
    f.click("Check1");
    QVERIFY(!f.panel->isModified());

    f.list()->setCurrentRow(0);
    f.frame.findChild<QAction*>("CopyList")->trigger();
    QVERIFY(f.panel->isModified());
    // setEntries replaces the whole list and becomes the new unchanged state.
    f.panel->setEntries({QStringLiteral("kept")});
    QVERIFY(!f.panel->isModified());
}

// Starting resets ListStepIndex from 5 to 0, locks the gap box and runs the pacer; stopping keeps
// the index that was reached, here 3, and unlocks the box.
void TestCommandListPanel::startAndStop() {
    Fixture f;
    auto* timer = f.panel->findChild<DeadlinePacer*>("Timer2");
    auto* gap = f.get<QLineEdit>("Text22");
    gap->setText(QStringLiteral("250"));
    f.state.ListStepIndex = 5;
    f.click("Check1");
    QCOMPARE(f.state.ListStepIndex, qint16(0));
    QVERIFY(!gap->isEnabled());
    QVERIFY(timer->isActive());
    // The pacer counts in nanoseconds: 250 ms × 1,000,000 = 250,000,000.
    QCOMPARE(timer->intervalNs(), 250'000'000);
    f.state.ListStepIndex = 3;
    f.click("Check1");
    QVERIFY(!timer->isActive());
    QVERIFY(gap->isEnabled());
    QCOMPARE(f.state.ListStepIndex, qint16(3));
    QVERIFY(f.problems.isEmpty());
}

// The same texts that gapFromText refuses, so the panel relies on that check.
void TestCommandListPanel::badGapRefusesToStart_data() {
    QTest::addColumn<QString>("gap");
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
    QTest::newRow("too large") << "65536";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("negative") << "-3";
}

void TestCommandListPanel::badGapRefusesToStart() {
    QFETCH(QString, gap);
    Fixture f;
    f.get<QLineEdit>("Text22")->setText(gap);
    // The click tries to start the run, and the refusal turns the box off again.
    f.click("Check1");
    QVERIFY(!f.get<QCheckBox>("Check1")->isChecked());
    QVERIFY(!f.panel->findChild<DeadlinePacer*>("Timer2")->isActive());
    QVERIFY(f.get<QLineEdit>("Text22")->isEnabled());
    QCOMPARE(f.problems.size(), 1);
    // Exactly one problem is reported, and it names the upper limit 65535.
    QVERIFY(f.problems.first().contains(QStringLiteral("65535")));
}

// Check1 and RunListButton mirror each other: either one starts or stops the run and sets the
// other's state and the button's caption.
void TestCommandListPanel::runButtonFollowsCheck1() {
    Fixture f;
    auto* box = f.get<QCheckBox>("Check1");
    auto* button = f.get<QPushButton>("RunListButton");
    QCOMPARE(button->text(), QStringLiteral("运行"));
    f.click("RunListButton");
    QVERIFY(box->isChecked());
    QVERIFY(f.panel->findChild<DeadlinePacer*>("Timer2")->isActive());
    QCOMPARE(button->text(), QStringLiteral("停止"));
    f.click("Check1");
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("运行"));
    f.click("Check1");
    QVERIFY(button->isChecked());
    f.click("RunListButton");
    QVERIFY(!box->isChecked());
    QVERIFY(!f.panel->findChild<DeadlinePacer*>("Timer2")->isActive());
}

// With the port closed, either control is refused with the same single message, and both stay off.
void TestCommandListPanel::closedPortRefusesToRun() {
    for (const char* control : {"Check1", "RunListButton"}) {
        // A new fixture for each control keeps the first attempt's problems out of the second
        // count.
        Fixture f;
        f.port.open = false;
        f.list()->addItem(QStringLiteral("01 02 "));
        f.click(control);
        QVERIFY(!f.get<QCheckBox>("Check1")->isChecked());
        QVERIFY(!f.get<QPushButton>("RunListButton")->isChecked());
        QVERIFY(!f.panel->findChild<DeadlinePacer*>("Timer2")->isActive());
        QVERIFY(f.get<QLineEdit>("Text22")->isEnabled());
        QCOMPARE(f.problems, QStringList{"串口未打开，命令列表未运行：请先打开串口"});
        QVERIFY(f.panel->runStatus()->isHidden());
    }
}

// frames counts what is sent: two entries over three rounds give 6; "Delay:5" is no frame, so two
// rounds give 2; with the jump, each round sends 01 and 02 and never reaches 03, so two rounds
// give 4.
void TestCommandListPanel::runEndsAfterItsRounds_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("frames");
    QTest::newRow("one round of two") << QStringList{"01 ", "02 "} << 1 << 2;
    QTest::newRow("three rounds of two") << QStringList{"01 ", "02 "} << 3 << 6;
    QTest::newRow("single entry, twice") << QStringList{"01 "} << 2 << 2;
    QTest::newRow("delay after the last") << QStringList{"01 ", "Delay:5"} << 2 << 2;
    // A jump back to the first entry ends a round as the end of the list does.
    QTest::newRow("jump back") << QStringList{"01 ", "02 ", "GoIdx:0", "03 "} << 2 << 4;
}

void TestCommandListPanel::runEndsAfterItsRounds() {
    QFETCH(QStringList, entries);
    QFETCH(int, rounds);
    QFETCH(int, frames);
    Fixture f;
    f.list()->addItems(entries);
    // A gap of 2 ms lets the rounds finish quickly.
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("2"));
    f.get<QSpinBox>("LoopCountBox")->setValue(rounds);
    f.click("RunListButton");
    // The round count is locked for as long as the run lasts.
    QVERIFY(!f.get<QSpinBox>("LoopCountBox")->isEnabled());
    // The run ends by itself once its rounds are done.
    QTRY_VERIFY(!f.get<QCheckBox>("Check1")->isChecked());
    QCOMPARE(f.sent.size(), frames);
    QVERIFY(!f.panel->findChild<DeadlinePacer*>("Timer2")->isActive());
    QVERIFY(!f.get<QPushButton>("RunListButton")->isChecked());
    QVERIFY(f.get<QSpinBox>("LoopCountBox")->isEnabled());
    QVERIFY(f.panel->runStatus()->isHidden());
    // The end of the run is reported once, naming the number of rounds.
    QCOMPARE(f.problems.size(), 1);
    QVERIFY2(f.problems.first().startsWith(QStringLiteral("命令列表已运行完 %1 轮").arg(rounds)),
             qPrintable(f.problems.first()));
    // No entry keeps its run mark after the run ends.
    for (int row = 0; row < f.list()->count(); ++row) {
        QCOMPARE(f.list()->item(row)->background(), QBrush());
    }
}

// A round count of 0 is shown with its special text and never ends the run; the status label
// counts rounds and elapsed time.
void TestCommandListPanel::endlessRunCountsRoundsAndMarksEntry() {
    Fixture f;
    f.list()->addItems({"01 ", "Delay:400", "02 "});
    QCOMPARE(f.get<QSpinBox>("LoopCountBox")->value(), 0);
    QCOMPARE(f.get<QSpinBox>("LoopCountBox")->text(), QStringLiteral("无限"));
    // The gap equals the Delay, so each step takes about 400 ms.
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("400"));
    f.click("Check1");
    QLabel* status = f.panel->runStatus();
    QVERIFY(!status->isHidden());
    QCOMPARE(status->text(), QStringLiteral("第 1 轮，已运行 0:00:00"));
    // Each entry is marked while it is the one running; delays are stepped over.
    for (const int row : {0, 2, 0}) {
        QTRY_VERIFY(f.list()->item(row)->background() != QBrush());
        for (int other = 0; other < 3; ++other) {
            if (other != row) {
                QCOMPARE(f.list()->item(other)->background(), QBrush());
            }
        }
    }
    QVERIFY(status->text().startsWith(QStringLiteral("第 2 轮，")));
    f.click("Check1");
    QVERIFY(status->isHidden());
    QCOMPARE(f.list()->item(0)->background(), QBrush());
    QVERIFY(f.problems.isEmpty());
}

// Delay:0 after the first entry stops the pacer while Check1 stays ticked, so the run is halted
// but not ended.
void TestCommandListPanel::runSendsAndDelayOfZeroStopsTicks() {
    Fixture f;
    f.list()->addItems({"01 02 ", "Delay:0", "03"});
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("5"));
    f.click("Check1");
    auto* timer = f.panel->findChild<DeadlinePacer*>("Timer2");
    QTRY_COMPARE(f.sent, QList<QByteArray>{QByteArray::fromHex("0102")});
    QVERIFY(!timer->isActive());
    QVERIFY(f.get<QCheckBox>("Check1")->isChecked());
    // The position has moved past the Delay:0 to 2.
    QCOMPARE(f.state.ListStepIndex, qint16(2));
    // Unticking and ticking again starts over from the top.
    f.click("Check1");
    f.list()->item(1)->setText(QStringLiteral("Delay:5"));
    f.click("Check1");
    QTRY_VERIFY(f.sent.size() >= 4);
    // The first frame is left over from the halted run, since sent is never cleared; the new run
    // then sends 0102, 03, 0102.
    QCOMPARE(f.sent.mid(0, 4),
             (QList<QByteArray>{QByteArray::fromHex("0102"), QByteArray::fromHex("0102"),
                                QByteArray::fromHex("03"), QByteArray::fromHex("0102")}));
}

// With sending held, the run must keep its place and restart its timing from the moment sending
// resumes.
void TestCommandListPanel::heldRunGoesOnWhenRoomComes() {
    Fixture f;
    // A lost line holds the session's producers until the port is open again.
    f.session.setHoldWhileAway(true);
    f.port.lose();
    f.list()->addItems({"01", "02"});
    // A hold shorter than the gap shows where the next deadline is taken from.
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("100"));
    auto* pacer = f.panel->findChild<DeadlinePacer*>("Timer2");
    f.click("Check1");
    // No room: the run holds on its first entry instead of skipping it.
    QTRY_VERIFY(!pacer->isActive());
    // Waiting 20 ms shows the pacer does not restart by itself and the position stays at 0.
    QTest::qWait(20);
    QVERIFY(!pacer->isActive());
    QCOMPARE(f.state.ListStepIndex, qint16(0));
    f.port.open = true;
    // The time is taken before the port opens, giving a lower bound for the next deadline.
    const qint64 resumedAt = DeadlinePacer::nowNs();
    f.session.portOpened();
    // The held entry goes out during portOpened itself, so no waiting is needed.
    QCOMPARE(f.sent, QList<QByteArray>{QByteArray::fromHex("01")});
    // The next entry waits a whole gap from the resumption, not from the deadline it missed.
    QVERIFY(pacer->deadlineNs() >= resumedAt + 100'000'000);
    QTRY_VERIFY(f.sent.size() >= 2);
    QCOMPARE(f.sent.at(1), QByteArray::fromHex("02"));
}

// Loading replaces the old entry; line endings are removed while the trailing space of the first
// line stays.
void TestCommandListPanel::openAsksAndLoads() {
    Fixture f;
    QTemporaryDir dir;
    f.answer = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeAll(f.answer, "01 20 00 39 C0 \nDelay:300\n\xD6\xD0\n"));
    f.list()->addItem(QStringLiteral("old"));
    f.click("Command54");
    // The asker is asked exactly once, for opening, with its title and filter.
    QCOMPARE(f.asked, QStringList{"open|打开文件|txt文件(*.txt);;所有文件(*.*)"});
    QCOMPARE(f.entries(), (QStringList{"01 20 00 39 C0 ", "Delay:300", "中"}));

    // Cancelled: nothing changes.
    f.answer.clear();
    f.click("Command54");
    QCOMPARE(f.entries().size(), 3);
}

// A missing file is answered with a message box; a folder and a named pipe are reported as
// problems; the list is kept in every case.
void TestCommandListPanel::openMissingOrUnreadableKeepsList() {
    Fixture f;
    QTemporaryDir dir;
    f.list()->addItem(QStringLiteral("mine"));
    {
        // The watcher is scoped so it catches only the box for the missing file.
        MessageBoxWatcher boxes;
        f.answer = dir.filePath(QStringLiteral("missing.txt"));
        f.click("Command54");
        QCOMPARE(boxes.texts, QStringList{"文件名无效,请重新打开!"});
    }
    QVERIFY(f.problems.isEmpty());
    // The folder itself is offered as the file.
    f.answer = dir.path();
    f.click("Command54");
    QCOMPARE(f.problems.size(), 1);
    QVERIFY2(f.problems.last().contains(QStringLiteral("这是一个文件夹")),
             qPrintable(f.problems.last()));
    QCOMPARE(f.entries(), QStringList{"mine"});
    // A pipe would block the window until something writes to it.
    f.answer = dir.filePath(QStringLiteral("pipe.txt"));
    // mkfifo returns 0 once the named pipe exists.
    QCOMPARE(::mkfifo(qPrintable(f.answer), 0600), 0);
    f.click("Command54");
    QCOMPARE(f.problems.size(), 2);
    QVERIFY2(f.problems.last().contains(QStringLiteral("不是普通文件")),
             qPrintable(f.problems.last()));
    QCOMPARE(f.entries(), QStringList{"mine"});
}

// Yes writes each non-empty entry ending in CRLF; No leaves the old file as it was.
void TestCommandListPanel::saveAsksBeforeOverwriting_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("yes replaces") << int(QMessageBox::Yes) << QByteArray("A1\r\nDelay:50\r\n");
    QTest::newRow("no keeps") << int(QMessageBox::No) << QByteArray("OLD");
}

void TestCommandListPanel::saveAsksBeforeOverwriting() {
    QFETCH(int, answer);
    QFETCH(QByteArray, content);
    Fixture f;
    QTemporaryDir dir;
    // An upper-case extension, matching the save filter's "TXT".
    f.answer = dir.filePath(QStringLiteral("list.TXT"));
    QVERIFY(writeAll(f.answer, "OLD"));
    // The empty middle entry is left out of the file.
    f.list()->addItems({"A1", "", "Delay:50"});
    MessageBoxWatcher boxes{QMessageBox::StandardButton(answer)};
    f.click("Command55");
    QCOMPARE(f.asked, QStringList{"save|保存文件|TXT文件(*.TXT);;所有文件(*.*)"});
    QCOMPARE(boxes.texts, QStringList{"是否覆盖文件？"});
    QCOMPARE(boxes.titles, QStringList{"文件保存"});
    QCOMPARE(readAll(f.answer), content);
    QVERIFY(f.problems.isEmpty());
}

// Confirming an overwrite with an empty list deletes the old file; with no file left, a second
// save asks nothing and writes nothing.
void TestCommandListPanel::saveEmptyListRemovesOldFile() {
    Fixture f;
    QTemporaryDir dir;
    f.answer = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeAll(f.answer, "OLD"));
    MessageBoxWatcher boxes{QMessageBox::Yes};
    f.click("Command55");
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!QFile::exists(f.answer));
    // A new name: no question, and no file for an empty list.
    f.click("Command55");
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!QFile::exists(f.answer));
}

// The save fails because the folder does not exist; the message names the path with native
// separators.
void TestCommandListPanel::failedSaveIsReported() {
    Fixture f;
    QTemporaryDir dir;
    f.answer = dir.filePath(QStringLiteral("no-such-folder/list.txt"));
    f.list()->addItem(QStringLiteral("01 "));
    f.click("Command55");
    QCOMPARE(f.problems.size(), 1);
    QVERIFY(f.problems.first().contains(QDir::toNativeSeparators(f.answer)));
}

// Two queries with expectations run once; the replies come after the run went through the
// list, in the order given.
void TestCommandListPanel::runChecksReplies_data() {
    // Adjacent string literals join into one, so each split reply is a single frame with its value
    // bytes set apart.
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("tally");

    // Start speed 500 = 0x1F4.
    QTest::newRow("replies in the order asked")
        << QStringList{"0126040000"
                       "01F4",
                       "01370400000000"}
        << QStringList{"pass", "-", "pass", "-"} << "命令列表检查完毕，通过 2，失败 0";
    // Replies are matched to their requests, not taken in order.
    QTest::newRow("replies in the other order")
        << QStringList{"01370400000000", "0126040000"
                                         "01F4"}
        << QStringList{"pass", "-", "pass", "-"} << "命令列表检查完毕，通过 2，失败 0";
    // A wrong value fails only the first entry.
    QTest::newRow("a wrong value")
        << QStringList{"0126040000"
                       "01F9",
                       "01370400000000"}
        << QStringList{"fail", "-", "pass", "-"} << "命令列表检查完毕，通过 1，失败 1";
    // The reply differs from the right one only in its first byte and is not taken, so the first
    // request fails by timing out.
    QTest::newRow("another address's reply is not taken")
        << QStringList{"0226040000"
                       "01F4",
                       "01370400000000"}
        << QStringList{"fail", "-", "pass", "-"} << "命令列表检查完毕，通过 1，失败 1";
    // Both replies are refusals, so both entries fail.
    QTest::newRow("a refusal") << QStringList{"01A60103", "013704FFFFFFF0"}
                               << QStringList{"fail", "-", "fail", "-"}
                               << "命令列表检查完毕，通过 0，失败 2";
}

// One round with a 2 ms gap; the run ends before any reply comes, so the checks finish only when
// the replies arrive.
void TestCommandListPanel::runChecksReplies() {
    QFETCH(QStringList, replies);
    QFETCH(QStringList, marks);
    QFETCH(QString, tally);
    Fixture f;
    f.list()->addItems({"01 26 00 3A 60", "Expect:query_start_speed=500", "01 37 00 36 30",
                        "Expect:query_absolute_position in -10..10"});
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("2"));
    f.get<QSpinBox>("LoopCountBox")->setValue(1);
    f.click("Check1");
    QTRY_VERIFY(!f.get<QCheckBox>("Check1")->isChecked());
    // Expectation lines never go out.
    QCOMPARE(f.sent, (QList<QByteArray>{QByteArray::fromHex("0126003A60"),
                                        QByteArray::fromHex("0137003630")}));
    // The report cannot be saved while checks are still open.
    QVERIFY(!f.get<QPushButton>("SaveReportButton")->isEnabled());
    for (const QString& hex : replies) {
        reply(f, hex.toLatin1().constData());
    }
    // A reply nobody takes leaves its request to time out.
    QTRY_COMPARE_WITH_TIMEOUT(::marks(f), marks, 5000);
    // The tally is the last problem reported.
    QTRY_COMPARE(f.problems.constLast(), tally);
    QVERIFY(f.get<QPushButton>("SaveReportButton")->isEnabled());
    // Each request gets one run record, holding its text and whether it passed.
    QCOMPARE(f.panel->runRecords().size(), 2);
    QCOMPARE(f.panel->runRecords().at(1).request, QStringLiteral("01 37 00 36 30"));
    QCOMPARE(f.panel->runRecords().at(1).passed, marks.at(2) == u"pass");
}

void TestCommandListPanel::stopOnFailure_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("ticked: the run stops") << true;
    QTest::newRow("not ticked: the run goes on") << false;
}

void TestCommandListPanel::stopOnFailure() {
    QFETCH(bool, stop);
    Fixture f;
    f.list()->addItems({"01 26 00 3A 60", "Expect:query_start_speed=500"});
    // A 2000 ms gap keeps the run on its first request while the reply is checked.
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("2000"));
    f.get<QCheckBox>("StopOnFailure")->setChecked(stop);
    f.click("Check1");
    QTRY_VERIFY(!f.sent.isEmpty());
    // A reply with the wrong value, so the entry fails.
    reply(f, "0126040000"
             "01F9");
    // Waits for whichever outcome applies: the run stopping, or the status showing the failure.
    QTRY_VERIFY(f.panel->runStatus()->text().endsWith(QStringLiteral("通过 0，失败 1")) ||
                !f.get<QCheckBox>("Check1")->isChecked());
    QCOMPARE(f.get<QCheckBox>("Check1")->isChecked(), !stop);
    QCOMPARE(f.panel->runStatus()->isHidden(), stop);
    if (stop) {
        // The message counts entries from 1 and gives the decoded value beside the expected one.
        QVERIFY2(f.problems.first().startsWith(QStringLiteral("第 1 条未通过：值为 505，期望 500")),
                 qPrintable(f.problems.first()));
    } else {
        QVERIFY2(f.panel->runStatus()->text().endsWith(QStringLiteral("通过 0，失败 1")),
                 qPrintable(f.panel->runStatus()->text()));
        // Unticking stops the run that went on.
        f.click("Check1");
    }
}

// shown is the current expectation as offered to the asker, without its tag. An answer is tidied
// before use: blanks trimmed, hyphens made underscores, blanks around '=' removed; an empty one
// removes the expectation, an unreadable one is reported and the old one kept, and a cancel
// changes nothing.
void TestCommandListPanel::expectationFromMenu_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("reported");

    const QStringList plain{"01 26 00 3A 60", "Delay:100"};
    const QStringList expecting{"01 26 00 3A 60", "Expect:query_start_speed=5", "Delay:100"};
    QTest::newRow("added after the entry")
        << plain << std::optional<QString>(" query-start-speed = 1000 ")
        << QStringList{"01 26 00 3A 60", "Expect:query_start_speed=1000", "Delay:100"} << ""
        << false;
    QTest::newRow("replaced") << expecting << std::optional<QString>("timeout")
                              << QStringList{"01 26 00 3A 60", "Expect:timeout", "Delay:100"}
                              << "query_start_speed=5" << false;
    QTest::newRow("removed when emptied")
        << expecting << std::optional<QString>("") << plain << "query_start_speed=5" << false;
    QTest::newRow("unreadable keeps the old one")
        << expecting << std::optional<QString>("query_start_speed=fast") << expecting
        << "query_start_speed=5" << true;
    QTest::newRow("cancelled") << expecting << std::optional<QString>() << expecting
                               << "query_start_speed=5" << false;
}

void TestCommandListPanel::expectationFromMenu() {
    QFETCH(QStringList, entries);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, shown);
    QFETCH(bool, reported);
    Fixture f;
    f.list()->addItems(entries);
    f.expectation = answer;
    auto* action = f.frame.findChild<QAction*>("ExpectReplyList");
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("期望回复…"));
    // Only a request carries one.
    f.list()->setCurrentRow(int(entries.size() - 1));
    // Emitting the signal opens the menu and sets the action's state without a real click.
    Q_EMIT f.list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!action->isEnabled());
    f.get<QMenu>("MenuCMD")->hide();
    f.list()->setCurrentRow(0);
    Q_EMIT f.list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(action->isEnabled());
    f.get<QMenu>("MenuCMD")->hide();
    // The action is triggered after the menu is hidden and still acts on the selected row 0.
    action->trigger();
    QCOMPARE(f.asked, QStringList{QStringLiteral("expect|") + shown});
    QCOMPARE(f.entries(), after);
    QCOMPARE(f.problems.size(), reported ? 1 : 0);
}

// One round, two requests: the first reply has 500, inside 400..500, and passes; the second is a
// refusal and fails.
void TestCommandListPanel::reportFiles() {
    Fixture f;
    f.list()->addItems(
        {"01 26 00 3A 60", "Expect:query_start_speed in 400..500", "01 20 00 39 C0", "Expect:ok"});
    f.get<QLineEdit>("Text22")->setText(QStringLiteral("2"));
    f.get<QSpinBox>("LoopCountBox")->setValue(1);
    f.click("Check1");
    QTRY_VERIFY(!f.get<QCheckBox>("Check1")->isChecked());
    reply(f, "0126040000"
             "01F4");
    reply(f, "01A00103");
    QTRY_VERIFY(f.get<QPushButton>("SaveReportButton")->isEnabled());

    QTemporaryDir dir;
    f.answer = dir.filePath(QStringLiteral("report.csv"));
    f.click("SaveReportButton");
    // The byte order mark is dropped and the text split at CRLF.
    const QStringList csv =
        QString::fromUtf8(readAll(f.answer)).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    // Header, two records and the empty piece after the last line break.
    QCOMPARE(csv.size(), 4);
    QCOMPARE(csv.at(0), QStringLiteral("条目,轮次,请求,应答,解码值,期望,结果,原因,时间,耗时 ms"));
    QVERIFY2(csv.at(1).startsWith(QStringLiteral(
                 "1,1,01 26 00 3A 60,01 26 04 00 00 01 F4 FD 11,500,Expect:query_start_speed in "
                 "400..500,通过,,")),
             qPrintable(csv.at(1)));
    // The second request sat in row 2, so it is entry 3.
    QVERIFY2(csv.at(2).startsWith(QStringLiteral("3,1,01 20 00 39 C0,01 A0 01 03")),
             qPrintable(csv.at(2)));
    QVERIFY2(csv.at(2).contains(QStringLiteral(",Expect:ok,失败,驱动器拒绝了请求（失败应答）,")),
             qPrintable(csv.at(2)));

    // A ".html" name gives a web page instead of CSV.
    f.answer = dir.filePath(QStringLiteral("report.html"));
    f.click("SaveReportButton");
    const QString html = QString::fromUtf8(readAll(f.answer));
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(html.contains(QStringLiteral("<td>01 26 04 00 00 01 F4 FD 11</td>")));
    QVERIFY(html.contains(QStringLiteral("通过 1，失败 1")));
    // Self-contained: nothing to fetch from elsewhere.
    for (const char* outside : {"src=", "href=", "<script", "@import", "url("}) {
        QVERIFY2(!html.contains(QLatin1String(outside)), outside);
    }
}

// Widgets need a full application object, unlike the list logic tests.
QTEST_MAIN(TestCommandListPanel)
#include "tst_commandlistpanel.moc"
