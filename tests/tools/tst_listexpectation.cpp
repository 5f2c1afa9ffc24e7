// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ListExpectation.h"

#include <QTest>

using namespace torvane;

namespace {

// "-" for no reply, else the reply's bytes in hex without its checksum.
std::optional<QByteArray> replyOf(const QString& hex) {
    // The dash stands for silence, so a table cell can tell a missing reply apart from an empty
    // one. Any other text goes through fromHex, so "012000" becomes three bytes.
    if (hex == u"-") {
        return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

// "" for an entry without an expectation line.
std::optional<ReadExpectation> expectationOf(const QString& line) {
    // An empty cell means the entry has no expectation at all. Any other text is parsed, and a
    // line that fails to parse still yields a result with no expectation and a problem text. The
    // "unreadable expectation fails" row relies on that.
    return line.isEmpty() ? std::nullopt : readExpectation(line);
}

} // namespace

// Data-driven cases for three things: reading Expect lines, judging a reply against one, and
// finding the Expect line that belongs to a request entry in a list.
class TestListExpectation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readLines_data();
    void readLines();
    void verdicts_data();
    void verdicts();
    void attachedToTheEntryBefore();
};

// Each row gives a list line, whether it counts as an expectation entry, and how it is written
// back. Unreadable Expect lines still count as entries, so they are never taken for hex lines.
void TestListExpectation::readLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isExpectation");
    // The line as written back, or "!" for an unreadable one.
    QTest::addColumn<QString>("written");

    QTest::newRow("any reply") << "Expect:ok" << true << "Expect:ok";
    QTest::newRow("no reply") << "Expect:timeout" << true << "Expect:timeout";
    QTest::newRow("value") << "Expect:query_start_speed=1000" << true
                           << "Expect:query_start_speed=1000";
    QTest::newRow("range with negatives") << "Expect:query_absolute_position in -10..-2" << true
                                          << "Expect:query_absolute_position in -10..-2";
    // Blanks around the name, the sign and the value are dropped, and dashes in the name become
    // underscores. The written form is therefore query_max_speed=7.
    QTest::newRow("blanks and dashes")
        << "Expect: query-max-speed = 7 " << true << "Expect:query_max_speed=7";
    QTest::newRow("status is the moving flag")
        << "Expect:query_status=0" << true << "Expect:query_status=0";
    QTest::newRow("unknown name") << "Expect:query_nothing=1" << true << "!";
    QTest::newRow("reply without a number") << "Expect:query_inputs=1" << true << "!";
    QTest::newRow("value not whole") << "Expect:query_speed=1.5" << true << "!";
    QTest::newRow("range upside down") << "Expect:query_speed in 5..1" << true << "!";
    QTest::newRow("range without dots") << "Expect:query_speed in 5" << true << "!";
    QTest::newRow("neither form") << "Expect:query_speed" << true << "!";
    // Only the exact tag with its colon marks an expectation. These two rows and the Delay line
    // fall through, and readExpectation returns no value for them.
    QTest::newRow("lower-case tag is a hex line") << "expect:ok" << false << "";
    QTest::newRow("tag without colon is a hex line") << "Expect ok" << false << "";
    QTest::newRow("delay") << "Delay:300" << false << "";
}

void TestListExpectation::readLines() {
    QFETCH(QString, line);
    QFETCH(bool, isExpectation);
    QFETCH(QString, written);
    QCOMPARE(isExpectationEntry(line), isExpectation);
    const std::optional<ReadExpectation> read = readExpectation(line);
    // readExpectation returns a value for exactly the lines isExpectationEntry accepts, so the two
    // must agree on every row.
    QCOMPARE(read.has_value(), isExpectation);
    if (!read) {
        return;
    }
    // An unreadable line gives a result without an expectation, and its problem text quotes the
    // whole line so the user can find it in the list.
    if (written == u"!") {
        QVERIFY(!read->expectation);
        QVERIFY2(read->problem.contains(line), qPrintable(read->problem));
        return;
    }
    QVERIFY2(read->expectation, qPrintable(read->problem));
    // Writing back gives the normalised text, and reading that text again must give an equal
    // expectation. This keeps writing and reading inverse to each other.
    QCOMPARE(expectationEntry(*read->expectation), written);
    QCOMPARE(readExpectation(written)->expectation, read->expectation);
}

// Each row gives the expectation text, the command code the request used, whether a reply was
// awaited, the reply hex, the outcome, a fragment the reason must contain and the value shown as
// text.
void TestListExpectation::verdicts_data() {
    QTest::addColumn<QString>("expectation");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("replyExpected");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("reasonHas");
    QTest::addColumn<QString>("value");

    // Start speed 1000 = 0x3E8; absolute position -5 = FFFFFFFB.
    const QString speed1000 = QStringLiteral("0126040000"
                                             "03E8");
    const QString positionMinus5 = QStringLiteral("013704FFFFFFFB");
    // In speed1000, 01 is the address, 26 the code (matching the row's 0x26), 04 the data length,
    // then 000003E8.
    QTest::newRow("value matches")
        << "Expect:query_start_speed=1000" << 0x26 << true << speed1000 << true << ""
        << "1000";
    QTest::newRow("value differs")
        << "Expect:query_start_speed=1005" << 0x26 << true << speed1000 << false << "1005"
        << "1000";
    QTest::newRow("signed value in range")
        << "Expect:query_absolute_position in -5..5" << 0x37 << true << positionMinus5 << true << ""
        << "-5";
    // The range -4..5 excludes -5, so the row fails and its reason quotes the range. The value
    // column still shows -5 because the reply itself was read.
    QTest::newRow("signed value below range") << "Expect:query_absolute_position in -4..5" << 0x37
                                              << true << positionMinus5 << false << "-4..5"
                                              << "-5";
    // Ranges are inclusive at both ends, so 1000..1000 accepts exactly 1000.
    QTest::newRow("both ends of a range belong to it")
        << "Expect:query_start_speed in 1000..1000" << 0x26 << true << speed1000 << true << ""
        << "1000";
    QTest::newRow("value expected, none came")
        << "Expect:query_start_speed=1000" << 0x26 << true << "-" << false << "超时"
        << "";
    QTest::newRow("refusal is no value")
        << "Expect:query_start_speed=1000" << 0x26 << true << "01A60101" << false << "拒绝"
        << "";
    // The reply answers code 0x26, so an expectation naming query_max_speed fails, and the reason
    // names query_start_speed. The reply's value is still decoded as 1000.
    QTest::newRow("expectation for another command")
        << "Expect:query_max_speed=1000" << 0x26 << true << speed1000 << false
        << "query_start_speed"
        << "1000";
    // Length byte 02 leaves two data bytes, fewer than the four that speed1000 carries, so the
    // reply is refused and no value is shown.
    QTest::newRow("short reply") << "Expect:query_start_speed=1000" << 0x26 << true << "0126020003"
                                 << false << "太短"
                                 << "";
    QTest::newRow("ok takes any reply") << "Expect:ok" << 0x20 << true << "012000" << true << ""
                                        << "";
    QTest::newRow("ok refuses a refusal")
        << "Expect:ok" << 0x20 << true << "01A00101" << false << "拒绝"
        << "";
    // Expect:timeout reverses the usual rule: silence passes, and any reply, here 013C00, fails.
    QTest::newRow("timeout passes on silence")
        << "Expect:timeout" << 0x3C << true << "-" << true << ""
        << "";
    QTest::newRow("timeout fails on a reply")
        << "Expect:timeout" << 0x3C << true << "013C00" << false << "收到了应答"
        << "";
    QTest::newRow("unreadable expectation fails")
        << "Expect:query_start_speed=fast" << 0x26 << true << speed1000 << false << "fast"
        << "";
    // Without an expectation line, the verdict rests on the reply alone. A plain reply passes and
    // its value is still decoded, while silence or a refusal fails.
    QTest::newRow("no expectation: a reply passes") << "" << 0x26 << true << speed1000 << true << ""
                                                    << "1000";
    QTest::newRow("no expectation: silence fails") << "" << 0x26 << true << "-" << false << "超时"
                                                   << "";
    QTest::newRow("no expectation: a refusal fails")
        << "" << 0x26 << true << "01A60101" << false << "拒绝"
        << "";
    // With replyExpected false, silence is the normal outcome and passes.
    QTest::newRow("no expectation: silence of a broadcast passes")
        << "" << 0x3C << false << "-" << true << ""
        << "";
}

void TestListExpectation::verdicts() {
    QFETCH(QString, expectation);
    QFETCH(int, code);
    QFETCH(bool, replyExpected);
    QFETCH(QString, reply);
    QFETCH(bool, passed);
    QFETCH(QString, reasonHas);
    QFETCH(QString, value);
    const Verdict verdict =
        judgeReply(expectationOf(expectation), quint8(code), replyExpected, replyOf(reply));
    QCOMPARE(verdict.passed, passed);
    // A pass always goes with an empty reason, so every failure explains itself. Passing rows give
    // an empty reasonHas, which every string contains.
    QCOMPARE(verdict.reason.isEmpty(), passed);
    QVERIFY2(verdict.reason.contains(reasonHas), qPrintable(verdict.reason));
    QCOMPARE(verdict.value, value);
}

void TestListExpectation::attachedToTheEntryBefore() {
    // The entries are a request, its expectation, a second request, a delay, another expectation
    // and a final request.
    const QStringList entries{"01 26 00 ", "Expect:query_start_speed=5",
                              "01 28 00 ", "Delay:300",
                              "Expect:ok", "01 20 00 "};
    const auto at = [&](qsizetype row) { return entries.at(row); };
    // Looking after row 0 finds the Expect line at row 1, and that line is written back unchanged.
    const auto expectation = expectationAfter(entries.size(), at, 0);
    QVERIFY(expectation && expectation->expectation);
    QCOMPARE(expectationEntry(*expectation->expectation), entries.at(1));
    // A delay between the request and the line breaks the tie, and the last entry has none.
    QVERIFY(!expectationAfter(entries.size(), at, 2));
    QVERIFY(!expectationAfter(entries.size(), at, 5));
}

QTEST_GUILESS_MAIN(TestListExpectation)
#include "tst_listexpectation.moc"
