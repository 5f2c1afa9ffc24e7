// SPDX-License-Identifier: GPL-3.0-or-later
#include "DifferenceKeys.h"
#include "SimulatorProcess.h"

#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "tools/ParameterTransfer.h"
#include "tools/SessionPollLink.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// Parameter sets read from, written to and compared with simulated drivers over a
// pseudo-terminal, through the same port and link session the command line uses.
namespace {

// Used as the transfer's reply timeout in Bus.
constexpr int kReplyWaitMs = 500;

// Owns one simulator and the port, session, link and transfer on top of it. The members are built
// in declaration order, each from the one before. The port's lambda ignores its port number and
// returns sim.path, so sim must be started, as the constructor does first, before OpenCommPort
// runs. If the simulator does not start, opened stays false, and every test checks it.
class Bus {
public:
    explicit Bus(const QStringList& arguments) {
        if (!sim.start(arguments, false)) {
            return;
        }
        qint16 number = 1;
        QString settings = QStringLiteral("9600,n,8,1");
        // OpenCommPort gives an empty string on success. 9600 is the speed the drives listen at
        // unless --drive-baud sets another, as for drive 5 below.
        opened = port.OpenCommPort(number, settings).isEmpty();
        session.portOpened();
        // Incoming data takes this path: port bytes go to the session, which decodes them. Each
        // reply frame the session decodes is handed to the transfer's offerReply, which matches it
        // to the query it is waiting on.
        QObject::connect(&port, &CommPort::bytesArrived, &session, &LinkSession::receive);
        // A loaded test machine may keep the simulator from answering within a real line's
        // wait; a reply that is not coming is then still given up on soon.
        transfer.setTimeoutMs(kReplyWaitMs);
        QObject::connect(&session, &LinkSession::replyDecoded, &transfer,
                         [this](const QByteArray&, const ReplyDecoding&, const Frame& reply) {
                             transfer.offerReply(reply);
                         });
    }

    std::optional<ParameterSet> read(quint8 address) {
        // The spy exists before read starts, so a quick finish is not missed. The result is
        // nullopt if read refuses to start or no readFinished comes within 20 s; otherwise it is
        // the first argument of the first readFinished.
        QSignalSpy done(&transfer, &ParameterTransfer::readFinished);
        if (!transfer.read(address) || !done.wait(20000)) {
            return std::nullopt;
        }
        return done.first().first().value<ParameterSet>();
    }

    QList<DriveWriteResult> write(const QList<quint8>& addresses, const ParameterSet& set,
                                  bool verify) {
        // Gives one DriveWriteResult per driveWritten, in the order they came, and only if
        // finished arrives within 60 s. Otherwise the list is empty, which the callers' size
        // checks catch.
        QSignalSpy drives(&transfer, &ParameterTransfer::driveWritten);
        QSignalSpy done(&transfer, &ParameterTransfer::finished);
        QList<DriveWriteResult> results;
        if (transfer.write(addresses, set, verify) && done.wait(60000)) {
            for (const QList<QVariant>& drive : drives) {
                results << drive.first().value<DriveWriteResult>();
            }
        }
        return results;
    }

    SimulatorProcess sim;
    CommPort port{[this](int) { return sim.path; }};
    LinkSession session{port};
    SessionPollLink link{session};
    ParameterTransfer transfer{link};
    bool opened = false;
};

// A set unlike the simulated drives' factory settings in every kind of value.
ParameterSet commissioned() {
    ParameterSet set;
    set.setValue(QStringLiteral("set_start_speed"), 650);
    set.setValue(QStringLiteral("set_max_speed"), 24000);
    set.setValue(QStringLiteral("set_acceleration"), 41000);
    set.setValue(QStringLiteral("set_homing_speed"), 1500);
    set.setValue(QStringLiteral("set_gear_numerator"), 4);
    set.setValue(QStringLiteral("set_gear_denominator"), 3);
    set.setValue(QStringLiteral("store_io_command.05"), QStringLiteral("3C 00"));
    set.setValue(QStringLiteral("store_io_command.31"), QStringLiteral("25 04 00 00 03 E8"));
    set.setValue(QStringLiteral("keep_accumulated_error"), 1);
    return set;
}

} // namespace

Q_DECLARE_METATYPE(ParameterSet)
Q_DECLARE_METATYPE(DriveWriteResult)

class TestSimParameterSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readSaveCloneAndCompare();
    void readMarksUnansweredQueriesAsGaps();
    void writeStopsAtTheFirstFailure_data();
    void writeStopsAtTheFirstFailure();
    void verificationFindsWhatDidNotReadBack();
    void cloneToEightDrivesWithOneFaulty();
};

void TestSimParameterSet::initTestCase() {
    qRegisterMetaType<ParameterSet>();
    qRegisterMetaType<DriveWriteResult>();
}

void TestSimParameterSet::readSaveCloneAndCompare() {
    Bus bus({QStringLiteral("--addresses"), QStringLiteral("1,2")});
    QVERIFY(bus.opened);
    const ParameterSet typed = commissioned();
    // With verify on, the set is read back after writing. Any difference keys become the failure
    // message, and written must be the whole plan from keysToWrite.
    const QList<DriveWriteResult> first = bus.write({1}, typed, true);
    QCOMPARE(first.size(), 1);
    QVERIFY2(first[0].ok(), qPrintable(keysOf(first[0].differences).join(u' ')));
    QCOMPARE(first[0].written, ParameterTransfer::keysToWrite(typed));

    const auto fromOne = bus.read(1);
    QVERIFY(fromOne.has_value());
    // Every readable setting was answered.
    QVERIFY(fromOne->missing().isEmpty());
    QCOMPARE(fromOne->value(QStringLiteral("set_address")).toInteger(), 1);
    QCOMPARE(fromOne->value(QStringLiteral("set_baud_rate")).toInteger(), 9600);
    QCOMPARE(fromOne->value(QStringLiteral("set_max_speed")).toInteger(), 24000);
    // The end speed is not in the commissioned set, so this is drive 1's own value, left untouched
    // by the write.
    QCOMPARE(fromOne->value(QStringLiteral("set_end_speed")).toInteger(), 500);
    QCOMPARE(fromOne->value(QStringLiteral("set_gear_denominator")).toInteger(), 3);
    QCOMPARE(fromOne->value(QStringLiteral("store_io_command.05")).toString(),
             QStringLiteral("3C 00"));
    QCOMPARE(fromOne->value(QStringLiteral("store_io_command.31")).toString(),
             QStringLiteral("25 04 00 00 03 E8"));
    // An IO entry that was never written reads back as an empty string.
    QCOMPARE(fromOne->value(QStringLiteral("store_io_command.06")).toString(), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.json"));
    QString problem;
    // The clone below uses the set loaded from disk, not fromOne, so the JSON save and load are
    // part of what is checked.
    QVERIFY2(fromOne->save(path, &problem), qPrintable(problem));
    const auto file = ParameterSet::load(path, &problem);
    QVERIFY2(file.has_value(), qPrintable(problem));

    // Drive 2 still differs from the file, then takes it over.
    const auto before = bus.read(2);
    QVERIFY(before.has_value());
    // Drive 2 still holds its own settings, so its max speed differs from the 24000 in the file.
    QVERIFY(keysOf(compareParameterSets(*file, *before)).contains(QStringLiteral("set_max_speed")));
    const QList<DriveWriteResult> cloned = bus.write({2}, *file, true);
    QCOMPARE(cloned.size(), 1);
    QVERIFY(cloned[0].ok());
    const auto two = bus.read(2);
    QVERIFY(two.has_value());
    QCOMPARE(keysOf(compareParameterSets(*file, *two)), QStringList{});

    // Changing one value of a set that matches drive 2 makes compareParameterSets report exactly
    // that one key.
    ParameterSet changed = *file;
    changed.setValue(QStringLiteral("set_deceleration"), 12345);
    QCOMPARE(keysOf(compareParameterSets(changed, *two)),
             QStringList{QStringLiteral("set_deceleration")});
}

void TestSimParameterSet::readMarksUnansweredQueriesAsGaps() {
    // Every fourth reply is lost on the line.
    Bus bus({QStringLiteral("--drop-every"), QStringLiteral("4")});
    QVERIFY(bus.opened);
    QSignalSpy values(&bus.transfer, &ParameterTransfer::valueRead);
    const auto set = bus.read(1);
    QVERIFY(set.has_value());
    QStringList expectedGaps;
    QStringList asked;
    // The expected gaps assume that read asks every setting that is not writeOnly, in
    // parameterSettings() order, and nothing else. Every fourth asked key then lands on a lost
    // reply.
    for (const ParameterSetting& setting : parameterSettings()) {
        if (!setting.writeOnly()) {
            asked << setting.key;
            if (asked.size() % 4 == 0) {
                expectedGaps << setting.key;
            }
        }
    }
    QCOMPARE(set->missing(), expectedGaps);
    // valueRead fires for every asked key, the gaps included.
    QCOMPARE(values.size(), asked.size());
    QCOMPARE(set->value(QStringLiteral("set_end_speed")).toInteger(), 500);
    for (const QString& key : expectedGaps) {
        QVERIFY2(set->value(key).isNull(), qPrintable(key));
    }
}

void TestSimParameterSet::writeStopsAtTheFirstFailure_data() {
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QString>("refusedKey"); // set out of the drive's range; empty: none
    QTest::addColumn<int>("acknowledged");   // writes acknowledged before the stop; -1: up to
                                             // the refused one
    QTest::addColumn<bool>("refused");
    // The simulated drive takes no gear numerator of 0.
    QTest::newRow("refused") << QStringList{} << QStringLiteral("set_gear_numerator") << -1 << true;
    // The third reply never comes.
    QTest::newRow("unanswered") << QStringList{QStringLiteral("--drop-every"), QStringLiteral("3")}
                                << QString() << 2 << false;
}

void TestSimParameterSet::writeStopsAtTheFirstFailure() {
    QFETCH(QStringList, simArguments);
    QFETCH(QString, refusedKey);
    QFETCH(int, acknowledged);
    QFETCH(bool, refused);
    Bus bus(simArguments);
    QVERIFY(bus.opened);
    ParameterSet set = commissioned();
    // A value of 0 for the refused key is outside what the simulated drive takes.
    if (!refusedKey.isEmpty()) {
        set.setValue(refusedKey, 0);
    }
    const QStringList planned = ParameterTransfer::keysToWrite(set);
    // For the refused row, -1 becomes the refused key's index in the plan: every write before it
    // is acknowledged.
    if (acknowledged < 0) {
        acknowledged = int(planned.indexOf(refusedKey));
        QVERIFY(acknowledged > 2);
    }
    // Every frame the session writes from here on is counted, so the check below can see whether
    // anything went out after the failure.
    QSignalSpy sent(&bus.session, &LinkSession::frameWritten);
    const QList<DriveWriteResult> results = bus.write({1}, set, true);
    QCOMPARE(results.size(), 1);
    const DriveWriteResult& result = results[0];
    QVERIFY(!result.ok());
    // The acknowledged keys are the leading part of the plan, and stoppedAt names the first key
    // that failed. In the unanswered row, the third reply is lost, so two are acknowledged and
    // planned[2] is the stop, with refused false because no reply came at all.
    QCOMPARE(result.written, planned.first(acknowledged));
    QCOMPARE(result.stoppedAt, planned[acknowledged]);
    QCOMPARE(result.refused, refused);
    if (refused) {
        QCOMPARE(result.stoppedAt, refusedKey);
    }
    // Nothing more went to the drive after the failed write, not even the read-back.
    QTest::qWait(100);
    // The acknowledged writes plus the one that failed; the 100 ms wait gives any later frame time
    // to show up.
    QCOMPARE(sent.size(), acknowledged + 1);
}

void TestSimParameterSet::verificationFindsWhatDidNotReadBack() {
    // Every write is acknowledged; from the third read-back query on, every twelfth reply
    // is lost.
    const ParameterSet set = commissioned();
    const int writes = int(ParameterTransfer::keysToWrite(set).size());
    // The lost replies are those numbered writes+3, 2·(writes+3) and so on, counting from the
    // first write. The first lost one is therefore the third read-back query, and the next comes
    // writes+3 queries later.
    Bus bus({QStringLiteral("--drop-every"), QString::number(writes + 3)});
    QVERIFY(bus.opened);
    const QList<DriveWriteResult> results = bus.write({1}, set, true);
    QCOMPARE(results.size(), 1);
    const DriveWriteResult& result = results[0];
    QCOMPARE(result.written, ParameterTransfer::keysToWrite(set));
    // Every write was acknowledged, so the write did not stop; it fails only because the
    // verification found differences.
    QVERIFY(result.stoppedAt.isEmpty());
    QVERIFY(!result.ok());
    // The 3rd and 39th queries ask for the start speed and IO entry 31: written, but not
    // seen again. The lost replies to settings not written are no difference.
    QCOMPARE(keysOf(result.differences), (QStringList{QStringLiteral("set_start_speed"),
                                                      QStringLiteral("store_io_command.31")}));
    // Each difference pairs a key with a value, and for a lost reply the second value is null. The
    // answered keys still fill readBack.
    QVERIFY(result.differences[0].second.isNull());
    QCOMPARE(result.readBack.value(QStringLiteral("set_max_speed")).toInteger(), 24000);
}

void TestSimParameterSet::cloneToEightDrivesWithOneFaulty() {
    // Drive 5 listens at another speed: it never hears the writes.
    Bus bus({QStringLiteral("--addresses"), QStringLiteral("1,2,3,4,5,6,7,8"),
             QStringLiteral("--drive-baud"), QStringLiteral("5:19200")});
    QVERIFY(bus.opened);
    const QList<quint8> addresses{1, 2, 3, 4, 5, 6, 7, 8};
    const QList<DriveWriteResult> results = bus.write(addresses, commissioned(), true);
    // One result per address, in the order given.
    QCOMPARE(results.size(), 8);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const DriveWriteResult& result = results[i];
        QCOMPARE(result.address, addresses[i]);
        if (result.address == 5) {
            QVERIFY(!result.ok());
            QCOMPARE(result.written, QStringList{});
            // Nothing was written to drive 5, and it stops at set_start_speed, the first key of
            // the plan. The drives after it are still written, so one silent drive does not end
            // the clone.
            QCOMPARE(result.stoppedAt, QStringLiteral("set_start_speed"));
        } else {
            QVERIFY2(result.ok(), qPrintable(QString::number(result.address)));
            QCOMPARE(result.readBack.value(QStringLiteral("set_gear_numerator")).toInteger(), 4);
        }
    }
    // Drive 6 comes after the failed drive 5, and a fresh read confirms it holds the IO entry.
    const auto six = bus.read(6);
    QVERIFY(six.has_value());
    QCOMPARE(six->value(QStringLiteral("store_io_command.05")).toString(), QStringLiteral("3C 00"));
}

// This test has no window; QSignalSpy::wait runs the event loop that the port and transfer need.
QTEST_GUILESS_MAIN(TestSimParameterSet)
#include "tst_sim_parameterset.moc"
