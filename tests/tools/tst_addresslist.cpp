// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AddressList.h"

#include <QTest>

using namespace torvane;

// Address lists as a user types them for polling several drives.
class TestAddressList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAreRead_data();
    void listsAreRead();
    void badListsAreRefusedByTheirPart_data();
    void badListsAreRefusedByTheirPart();
};

using Addresses = QList<quint8>;

void TestAddressList::listsAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Addresses>("addresses");
    // Ranges expand in place, in order.
    QTest::newRow("ranges and single addresses") << "1-4,7" << Addresses{1, 2, 3, 4, 7};
    // The order is kept as written, not sorted, and blanks around parts are ignored.
    QTest::newRow("order as written, blanks ignored") << " 9 , 2-3 " << Addresses{9, 2, 3};
    // A repeated address keeps only its first place: "2,1-3,2" yields 2, then 1 and 3 from the
    // range, and the last 2 is skipped.
    QTest::newRow("each address once") << "2,1-3,2" << Addresses{2, 1, 3};
    QTest::newRow("one-address range") << "5-5" << Addresses{5};
    // 1 and 247 are the accepted bounds; the rows below refuse 0 and 248.
    QTest::newRow("both ends of the bus") << "1,247" << Addresses{1, 247};
}

void TestAddressList::listsAreRead() {
    QFETCH(QString, text);
    QFETCH(Addresses, addresses);
    const AddressList list = parseAddressList(text);
    QCOMPARE(list.problem, QString());
    QCOMPARE(list.addresses, addresses);
}

void TestAddressList::badListsAreRefusedByTheirPart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // the part the message names; empty for an empty list
    QTest::newRow("empty") << "  " << QString();
    QTest::newRow("0 would reach every drive") << "0,1"
                                               << "0";
    QTest::newRow("beyond the bus") << "1,248"
                                    << "248";
    QTest::newRow("range backwards") << "4-1"
                                     << "4-1";
    QTest::newRow("range without an end") << "1-"
                                          << "1-";
    QTest::newRow("negative") << "-3"
                              << "-3";
    // The name column is empty here, so this row checks only that some problem is reported.
    QTest::newRow("empty part") << "1,,2"
                                << "";
    QTest::newRow("hex") << "0x10"
                         << "0x10";
    QTest::newRow("words") << "1,two"
                           << "two";
    // A range is refused as a whole when it reaches 0, and the message names the whole range.
    QTest::newRow("range reaching 0") << "0-3"
                                      << "0-3";
}

void TestAddressList::badListsAreRefusedByTheirPart() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    const AddressList list = parseAddressList(text);
    // A bad list yields no addresses at all, not even the valid parts before the bad one.
    QVERIFY(list.addresses.isEmpty());
    QVERIFY(!list.problem.isEmpty());
    if (!named.isEmpty()) {
        // The message must quote the offending part exactly as typed, inside typographic quotes.
        QVERIFY2(list.problem.contains(QStringLiteral("“%1”").arg(named)),
                 qPrintable(list.problem));
    }
}

QTEST_MAIN(TestAddressList)
#include "tst_addresslist.moc"
