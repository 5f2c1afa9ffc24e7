// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWithSimulator.h"

#include "tools/ParameterSet.h"
#include "ui/ParameterSetDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace torvane;

// The parameter set dialog of the window against the real simulator.
namespace {

// Upper bound in ms for a whole read, write or compare run to end. It is far longer than the 500
// ms reply wait set in openDialog, so it only fails when the dialog never returns to idle.
constexpr int kTransferMs = 30000;

// Clicks the window's ParameterSetButton and finds the dialog among the window's children. It
// returns null if no dialog appeared, and only then skips shortening the reply wait. When a dialog
// is found, the code expects it to own a ParameterTransfer child.
ParameterSetDialog* openDialog(BenchWithSimulator& bench) {
    bench.click("ParameterSetButton");
    auto* dialog = bench.window.findChild<ParameterSetDialog*>();
    // A loaded test machine may keep the simulator from answering within a real line's wait;
    // a reply that is not coming is then still given up on soon.
    if (dialog != nullptr) {
        dialog->findChild<ParameterTransfer*>()->setTimeoutMs(500);
    }
    return dialog;
}

// Finds a child of type T by object name. Every caller dereferences the result, so each name used
// in these tests must exist in the dialog.
template <typename T> T* part(ParameterSetDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

// A transfer counts as running while ParamsStop is enabled. The tests check right after a click
// that it is not idle, and then poll until it is.
bool idle(ParameterSetDialog* dialog) {
    return !part<QPushButton>(dialog, "ParamsStop")->isEnabled();
}

// Matches on the key stored as Qt::UserRole data in column 0, because that column's visible text
// is the window's caption and not the key. It returns -1 when no row carries the key.
int rowOf(QTableWidget* table, const QString& key) {
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->data(Qt::UserRole).toString() == key) {
            return row;
        }
    }
    return -1;
}

// Column 0 is the caption, 2 the first set's value and 3 the second set's value. The key must have
// a row, because a result of -1 is passed straight to item().
QString cell(ParameterSetDialog* dialog, const QString& key, int column) {
    auto* table = part<QTableWidget>(dialog, "ParamsTable");
    return table->item(rowOf(table, key), column)->text();
}

// Keys whose rows are painted (different, missing or verified).
QStringList paintedRows(ParameterSetDialog* dialog, const QColor& colour) {
    // Only column 2's background is inspected. The style test keeps an unpainted cell, whose
    // default brush has no fill, from matching a colour.
    auto* table = part<QTableWidget>(dialog, "ParamsTable");
    QStringList keys;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 2)->background().color() == colour &&
            table->item(row, 2)->background().style() != Qt::NoBrush) {
            keys << table->item(row, 0)->data(Qt::UserRole).toString();
        }
    }
    return keys;
}

// True only if the file opens and every byte is written. A short write returns false, and the file
// is closed when the QFile leaves scope.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Background colours as the tests expect them. kDifferent marks a value that differs between the
// two sets, or a drive whose write did not verify. kMissing marks a value that got no reply.
// kVerified marks a value written and read back equal.
const QColor kDifferent(255, 226, 140);
const QColor kMissing(255, 190, 190);
const QColor kVerified(200, 238, 200);

} // namespace

// Each slot starts its own simulator bench, so no drive state carries over from one test to the
// next.
class TestSimParameterSetDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readFromTheWindowsAddressMarksGaps();
    void writeThenCompareTwoDrivesAndTwoFiles();
    void writeToAListReportsEachDrive();
};

void TestSimParameterSetDialog::readFromTheWindowsAddressMarksGaps() {
    BenchWithSimulator bench;
    // Every fourth reply is lost: the fourth query asks for the maximum speed.
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1,3"),
                         QStringLiteral("--drop-every"), QStringLiteral("4")}));
    // The dialog takes its read address from this window box when it opens, as the next comparison
    // shows.
    bench.setText("Text23", QStringLiteral("3"));
    ParameterSetDialog* dialog = openDialog(bench);
    QVERIFY(dialog != nullptr);
    QCOMPARE(part<QLineEdit>(dialog, "ParamsAddress")->text(), QStringLiteral("3"));
    // Rows read as the window's captions; the file's key is only the tool tip.
    QCOMPARE(cell(dialog, QStringLiteral("set_start_speed"), 0), QStringLiteral("设置运动初速度"));
    QCOMPARE(cell(dialog, QStringLiteral("store_io_command.03"), 0).right(4),
             QStringLiteral(" IN3"));

    // With every fourth reply dropped, one query here waits out the 500 ms timeout, so the run
    // lasts long enough for the busy checks that follow.
    bench.click("ParamsRead");
    // The click returns at once; the values come while the window goes on.
    QVERIFY(!idle(dialog));
    QVERIFY(part<QProgressBar>(dialog, "ParamsProgress")->value() <
            part<QProgressBar>(dialog, "ParamsProgress")->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(idle(dialog), kTransferMs);

    // Column 2 of the first set holds what drive 3 answered: its address and its start speed.
    QCOMPARE(cell(dialog, QStringLiteral("set_address"), 2), QStringLiteral("3"));
    QCOMPARE(cell(dialog, QStringLiteral("set_start_speed"), 2), QStringLiteral("500"));
    // A reply that never came leaves a null value. Its cell reads as parameterValueText gives for
    // null, and its row is the first one painted as missing.
    QCOMPARE(cell(dialog, QStringLiteral("set_max_speed"), 2),
             parameterValueText(QJsonValue(QJsonValue::Null)));
    QCOMPARE(paintedRows(dialog, kMissing).value(0), QStringLiteral("set_max_speed"));
    QVERIFY(dialog->firstSet().value(QStringLiteral("set_max_speed")).isNull());
    // The read set keeps the address it was read from.
    QCOMPARE(dialog->firstSet().address, 3);
    // The queries went down the window's one road: the send log shows them.
    QVERIFY(bench.window.sendLog().text().contains(QStringLiteral("03 28 00")));
}

void TestSimParameterSetDialog::writeThenCompareTwoDrivesAndTwoFiles() {
    BenchWithSimulator bench;
    // Two drives and no lost replies, so every transfer in this test should verify.
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1,2")}));
    ParameterSetDialog* dialog = openDialog(bench);
    QTemporaryDir dir;
    const QString fast = dir.filePath(QStringLiteral("fast.json"));
    // Besides schema and values, the file carries a "machine" field, which the status label
    // mentions after opening.
    QVERIFY(writeFile(fast, R"({"schema": 1, "values": {"set_max_speed": 30000},
                                "machine": "line 2"})"));
    QVERIFY(dialog->openFirst(fast));
    QVERIFY(part<QLabel>(dialog, "ParamsStatus")->text().contains(QStringLiteral("machine")));

    // Only drive 2 is written. The result list gets one entry per drive, shown green when its
    // values read back equal.
    part<QLineEdit>(dialog, "ParamsWriteAddresses")->setText(QStringLiteral("2"));
    bench.click("ParamsWrite");
    QTRY_VERIFY_WITH_TIMEOUT(idle(dialog), kTransferMs);
    auto* results = part<QListWidget>(dialog, "ParamsResults");
    QCOMPARE(results->count(), 1);
    QCOMPARE(results->item(0)->background().color(), kVerified);
    // Only the one value in the file is written and marked verified. Column 3 shows the value read
    // back from the drive.
    QCOMPARE(paintedRows(dialog, kVerified), QStringList{QStringLiteral("set_max_speed")});
    QCOMPARE(cell(dialog, QStringLiteral("set_max_speed"), 3), QStringLiteral("30000"));

    // Drive 1 against drive 2: the one value written differs.
    part<QLineEdit>(dialog, "ParamsAddress")->setText(QStringLiteral("1"));
    // Drive 1 is read into the first set and drive 2 into the second. Only the written value
    // differs: drive 1 still has 10000, while drive 2 has 30000.
    bench.click("ParamsRead");
    QTRY_VERIFY_WITH_TIMEOUT(idle(dialog), kTransferMs);
    part<QLineEdit>(dialog, "ParamsCompareAddress")->setText(QStringLiteral("2"));
    bench.click("ParamsCompareRead");
    QTRY_VERIFY_WITH_TIMEOUT(idle(dialog), kTransferMs);
    QCOMPARE(paintedRows(dialog, kDifferent), QStringList{QStringLiteral("set_max_speed")});
    QCOMPARE(cell(dialog, QStringLiteral("set_max_speed"), 2), QStringLiteral("10000"));
    QCOMPARE(cell(dialog, QStringLiteral("set_max_speed"), 3), QStringLiteral("30000"));

    // Drive 1 saved, then compared as a file with a copy holding one other value.
    const QString one = dir.filePath(QStringLiteral("one.json"));
    // The edit below depends on saveFirst writing the pair exactly as "set_max_speed": 10000, with
    // one blank after the colon.
    QVERIFY(dialog->saveFirst(one));
    QFile saved(one);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray text = saved.readAll();
    QVERIFY(text.contains("\"set_max_speed\": 10000"));
    // The copy differs from the saved file in one value only, so exactly one row should be painted
    // as different.
    text.replace("\"set_max_speed\": 10000", "\"set_max_speed\": 30000");
    const QString faster = dir.filePath(QStringLiteral("faster.json"));
    QVERIFY(writeFile(faster, text));
    QVERIFY(dialog->openFirst(one));
    QVERIFY(dialog->openSecond(faster));
    QCOMPARE(paintedRows(dialog, kDifferent), QStringList{QStringLiteral("set_max_speed")});
    // A file compared with itself paints no row as different.
    QVERIFY(dialog->openSecond(one));
    QCOMPARE(paintedRows(dialog, kDifferent), QStringList{});
}

void TestSimParameterSetDialog::writeToAListReportsEachDrive() {
    BenchWithSimulator bench;
    // Drive 2 listens at another speed: it never hears the writes.
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1,2,3"),
                         QStringLiteral("--drive-baud"), QStringLiteral("2:19200")}));
    ParameterSetDialog* dialog = openDialog(bench);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.json"));
    QVERIFY(writeFile(path, R"({"schema": 1, "values": {"set_start_speed": 640,
                                "set_gear_denominator": 7}})"));
    // The file holds two values. keep_accumulated_error is not among them, and editing its cell
    // adds it to what is written.
    QVERIFY(dialog->openFirst(path));
    // A write-only value is written when typed.
    auto* table = part<QTableWidget>(dialog, "ParamsTable");
    table->item(rowOf(table, QStringLiteral("keep_accumulated_error")), 2)
        ->setText(QStringLiteral("1"));
    // "1-3" stands for addresses 1, 2 and 3. Results are listed in that order, each with its
    // address in Qt::UserRole.
    part<QLineEdit>(dialog, "ParamsWriteAddresses")->setText(QStringLiteral("1-3"));
    bench.click("ParamsWrite");
    QTRY_VERIFY_WITH_TIMEOUT(idle(dialog), kTransferMs);

    auto* results = part<QListWidget>(dialog, "ParamsResults");
    QCOMPARE(results->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(results->item(i)->data(Qt::UserRole).toInt(), i + 1);
        // Drive 2 shows kDifferent, and its text names set_start_speed. The other two drives
        // verify.
        QCOMPARE(results->item(i)->background().color(), i == 1 ? kDifferent : kVerified);
    }
    QVERIFY(results->item(1)->text().contains(QStringLiteral("set_start_speed")));
    // The simulator's state dump shows the typed write-only value took effect on a drive that
    // heard it.
    QVERIFY2(bench.state().contains(QStringLiteral("accumulated error on")),
             qPrintable(bench.state()));
}

QTEST_MAIN(TestSimParameterSetDialog)
#include "tst_sim_parametersetdialog.moc"
