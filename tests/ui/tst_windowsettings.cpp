// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDeviceWatcher.h"
#include "MessageBoxWatcher.h"
#include "TestFiles.h"
#include "ui/FrmMain.h"
#include "ui/WindowSettings.h"
#include "ui/panels/CommandListPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace torvane;

namespace {

// A window that sees two serial devices: COM1 and COM2 exist, COM3 and above do not.
std::unique_ptr<FrmMain> makeWindow() {
    // The lister lambda reports two device paths, and the third argument is left empty. Each call
    // builds a fresh window, so two calls in one test share nothing except what passes through
    // QSettings.
    return std::make_unique<FrmMain>(SerialDeviceSource{
        std::make_unique<FakeDeviceWatcher>(),
        [] {
            return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
        },
        QString()});
}

// Uses the combo box's current text when the name resolves to a QComboBox, and otherwise the line
// edit's text. This lets one helper compare both kinds of control by name.
QString shownText(const FrmMain& window, const QString& name) {
    if (auto* combo = window.control<QComboBox>(name)) {
        return combo->currentText();
    }
    return window.control<QLineEdit>(name)->text();
}

} // namespace

// Each test function and each data row starts with empty settings because init() clears them. The
// settings folder set up in initTestCase stays the same for the whole run.
class TestWindowSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void roundTripAcrossTwoWindows();
    void storedValueThatNoLongerFitsGivesDefault_data();
    void storedValueThatNoLongerFitsGivesDefault();
    void commandListSurvivesRestart_data();
    void commandListSurvivesRestart();
    void closingAsksToSaveChangedList_data();
    void closingAsksToSaveChangedList();
    void unchangedListClosesWithoutAsking();

private:
    // Lives as long as the test object, so XDG_CONFIG_HOME points at an existing folder for every
    // test, and the folder is removed at the end of the run.
    QTemporaryDir m_config;
};

void TestWindowSettings::initTestCase() {
    QVERIFY(m_config.isValid());
    // Before the first QSettings: the settings live in this test's own folder.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // Removes TORVANE_COM1 and TORVANE_COM2 from the environment so the results do not depend on
    // the shell the test starts from.
    qunsetenv("TORVANE_COM1");
    qunsetenv("TORVANE_COM2");
    // The default-constructed QSettings objects in these tests open a file named from these two
    // values under the config folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("settings-test"));
}

void TestWindowSettings::init() {
    // Without this, values saved by one test or row would be restored by the next one and hide its
    // fallbacks.
    QSettings().clear();
}

// The first window is saved and destroyed inside the inner scope before the second is built. Every
// value the second window shows must therefore come back through the settings.
void TestWindowSettings::roundTripAcrossTwoWindows() {
    QTemporaryDir commandFolder;
    const QRect placed(40, 50, 1111, 777);
    {
        auto window = makeWindow();
        window->control<QComboBox>("Combo1")->setCurrentText(QStringLiteral("COM2"));
        window->control<QComboBox>("Combo2")->setCurrentText(QStringLiteral("115200"));
        window->control<QComboBox>("Combo7")->setCurrentText(QStringLiteral("Modbus ASC"));
        window->control<QLineEdit>("Text23")->setText(QStringLiteral("1F"));
        window->control<QLineEdit>("Text34")->setText(QStringLiteral("4096"));
        window->control<QRadioButton>("Option4")->setChecked(true);
        window->control<QLineEdit>("Text20")->setText(QStringLiteral("250"));
        window->control<QLineEdit>("Text22")->setText(QStringLiteral("40"));
        window->control<QCheckBox>("TimestampCheck")->setChecked(true);
        window->control<QCheckBox>("CombinedLogCheck")->setChecked(true);
        window->findChild<CommandListPanel*>()->setFolder(commandFolder.path());
        window->setGeometry(placed);
        saveWindowSettings(*window);
    }
    auto window = makeWindow();
    restoreWindowSettings(*window);
    QCOMPARE(shownText(*window, "Combo1"), QStringLiteral("COM2"));
    QCOMPARE(shownText(*window, "Combo2"), QStringLiteral("115200"));
    QCOMPARE(shownText(*window, "Combo7"), QStringLiteral("Modbus ASC"));
    QCOMPARE(shownText(*window, "Text23"), QStringLiteral("1F"));
    QCOMPARE(shownText(*window, "Text34"), QStringLiteral("4096"));
    QVERIFY(window->control<QRadioButton>("Option4")->isChecked());
    QCOMPARE(shownText(*window, "Text20"), QStringLiteral("250"));
    QCOMPARE(shownText(*window, "Text22"), QStringLiteral("40"));
    QVERIFY(window->control<QCheckBox>("TimestampCheck")->isChecked());
    QVERIFY(window->control<QCheckBox>("CombinedLogCheck")->isChecked());
    // Turning on CombinedLogCheck should also restore the pane layout. isVisibleTo is used because
    // this window is never shown.
    QVERIFY(window->control<QWidget>("CombinedLogPane")->isVisibleTo(window.get()));
    QVERIFY(!window->control<QWidget>("RichTextBox1")->isVisibleTo(window.get()));
    QCOMPARE(window->findChild<CommandListPanel*>()->folder(), commandFolder.path());
    // Only the size is compared; the position is left unchecked.
    QCOMPARE(window->geometry().size(), placed.size());
}

// Each row stores one value the window can no longer accept and names the default the control must
// show instead.
void TestWindowSettings::storedValueThatNoLongerFitsGivesDefault_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::newRow("speed not offered") << "window/speed"
                                       << "250000"
                                       << "Combo2"
                                       << "9600";
    // Only two devices are listed, so COM5 has no device and restoring falls back to COM1.
    QTest::newRow("port without a device") << "window/port"
                                           << "COM5"
                                           << "Combo1"
                                           << "COM1";
    // A raw device path is not one of the names the port combo offers, so it also falls back to
    // COM1.
    QTest::newRow("port not offered") << "window/port"
                                      << "/dev/ttyS1"
                                      << "Combo1"
                                      << "COM1";
    QTest::newRow("unknown framing") << "window/mode"
                                     << "Modbus TCP"
                                     << "Combo7"
                                     << "Modbus RTU";
    // Read as hex, 1FF is 511, which is more than 255, so the address resets to 1. The accepted 1F
    // in the round-trip test is 31.
    QTest::newRow("address beyond a byte") << "window/address"
                                           << "1FF"
                                           << "Text23"
                                           << "1";
    QTest::newRow("empty address") << "window/address"
                                   << ""
                                   << "Text23"
                                   << "1";
    QTest::newRow("delay out of range") << "window/listDelay"
                                        << "10"
                                        << "Text20"
                                        << "1000";
    QTest::newRow("interval of zero") << "window/listInterval"
                                      << "0"
                                      << "Text22"
                                      << "1000";
}

void TestWindowSettings::storedValueThatNoLongerFitsGivesDefault() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QSettings().setValue(key, stored);
    // Every row also stores a folder that does not exist, so each row checks a second fallback:
    // the panel's folder comes back empty.
    QSettings().setValue(QStringLiteral("window/commandFolder"), QStringLiteral("/no/such/dir"));
    auto window = makeWindow();
    restoreWindowSettings(*window);
    QCOMPARE(shownText(*window, control), shown);
    QCOMPARE(window->findChild<CommandListPanel*>()->folder(), QString());
}

// The rows cover an empty list and entries with commas, quotes and non-ASCII text, which storage
// must return unchanged.
void TestWindowSettings::commandListSurvivesRestart_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{"01 20 00 39 C0 "};
    QTest::newRow("several, with separators and quotes")
        << QStringList{"01 36 00 37 A0 ", "Delay:400", "a,b", "\"q\"", "GoIdx:0", "中文"};
}

void TestWindowSettings::commandListSurvivesRestart() {
    QFETCH(QStringList, entries);
    {
        auto window = makeWindow();
        window->findChild<CommandListPanel*>()->setEntries(entries);
        saveWindowSettings(*window);
    }
    auto window = makeWindow();
    restoreWindowSettings(*window);
    auto* panel = window->findChild<CommandListPanel*>();
    QCOMPARE(panel->entries(), entries);
    // A restored list counts as unchanged, so restoring alone never triggers the save prompt when
    // the window closes.
    QVERIFY(!panel->isModified());
}

// Each row gives the button pressed in the prompt, whether close() succeeds, the list the next
// window restores, and the bytes expected in the list file.
void TestWindowSettings::closingAsksToSaveChangedList_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QByteArray>("file");
    const QStringList entries{"01 36 00 37 A0 ", "Delay:400"};
    // Saving writes each entry followed by CRLF, and the saved entries are the ones restored next
    // time.
    QTest::newRow("save") << int(QMessageBox::Save) << true << entries
                          << QByteArray("01 36 00 37 A0 \r\nDelay:400\r\n");
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << QStringList{}
                             << QByteArray("<unreadable>");
    // Cancel keeps the window open and keeps the unsaved entries, so they are still saved and
    // restored afterwards.
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << entries
                            << QByteArray("<unreadable>");
}

void TestWindowSettings::closingAsksToSaveChangedList() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QStringList, kept);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    auto window = makeWindow();
    auto* panel = window->findChild<CommandListPanel*>();
    // Returns the temporary path directly, so saving never waits on a file dialog.
    panel->setFileNameAsker(
        [&](CommandListPanel::Dialog, const QString&, const QString&) { return path; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Adding items straight to the list widget marks the list as changed. setEntries in the last
    // test does not, and no prompt appears there.
    window->control<QListWidget>("List1")->addItems({"01 36 00 37 A0 ", "Delay:400"});
    // Answers every message box with this row's button and records each box's text.
    MessageBoxWatcher watcher{QMessageBox::StandardButton(answer)};
    QCOMPARE(window->close(), closed);
    // Exactly one prompt, with this text, is expected whatever the answer.
    QCOMPARE(watcher.texts, QStringList{"命令列表已修改，尚未保存。是否保存？"});
    QCOMPARE(window->isVisible(), !closed);
    QCOMPARE(readAll(path), file);
    // Settings are saved even after a close, and even after a cancelled one, to check which
    // entries survive each answer.
    saveWindowSettings(*window);
    auto next = makeWindow();
    restoreWindowSettings(*next);
    QCOMPARE(next->findChild<CommandListPanel*>()->entries(), kept);
}

// A list set through setEntries is unchanged, so the close succeeds without any message box.
void TestWindowSettings::unchangedListClosesWithoutAsking() {
    auto window = makeWindow();
    window->findChild<CommandListPanel*>()->setEntries({QStringLiteral("01 02 ")});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    MessageBoxWatcher watcher;
    QVERIFY(window->close());
    QCOMPARE(watcher.texts, QStringList{});
}

// Runs initTestCase once, then init before every test function and every data row.
QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
