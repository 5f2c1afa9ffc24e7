// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceChecksums.h"
#include "link/CaptureFile.h"
#include "link/ReplyDecoder.h"
#include "link/SessionClock.h"
#include "link/TransmitQueue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <csignal>
#include <ctime>
#include <sys/resource.h>

using namespace torvane;

namespace {

// One whole row: time, direction, port, framing, hex, checksum, line (quoted when it must be).
const QRegularExpression kRow(QStringLiteral(
    R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d,(TX|RX),[^,]*,(RTU|ASC|PLC),)"
    R"([0-9A-F ]*,(ok|bad|none),("([^"]|"")*"|[^",]*)$)"));

// A well-formed RTU reply with its CRC, so rows built from it read ok; the flood, CSV, full-disk
// and rotation tests all share it.
const QByteArray kFloodReply = withReferenceCrc(QByteArray::fromHex("01260400002710"));

// The child side of the crash test: writes rows as fast as it can until it is killed.
[[noreturn]] void floodForever(const QString& path) {
    // Runs in the child before any QCoreApplication exists; a start that returns a message exits
    // with code 3 through _Exit, which skips destructors and exit handlers.
    CaptureFile capture;
    if (!capture.start(path).isEmpty()) {
        std::_Exit(3);
    }
    for (;;) {
        // The line holds a comma and quotes, so every row goes through CSV quoting; the loop ends
        // only when the parent kills the process.
        capture.record(replyCaptureEntry(readReply(kFloodReply),
                                         QStringLiteral("读取位置, \"当前\" 10000"), false,
                                         QStringLiteral("/dev/pts/9"), SessionClock::now()));
    }
}

// Stands in for the English translation: every text comes out different from its source.
class EveryTextTranslated : public QTranslator {
public:
    // Every context and source maps to a new text, so any label that passes through Qt's
    // translation carries the prefix.
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("translated ") + QString::fromUtf8(source);
    }
    // A QTranslator with nothing loaded reports itself empty; this one reports otherwise though it
    // holds no file.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestCaptureFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void framingAndChecksum_data();
    void framingAndChecksum();
    void rowsAreCsvWithLocalTime();
    void linesAreInOneLanguage_data();
    void linesAreInOneLanguage();
    void fullDiskStopsCaptureNamingFileAndCause();
    void fullDiskLeavesTheLastWholeRow_data();
    void fullDiskLeavesTheLastWholeRow();
    void vanishedFolderStopsCapture();
    void killedWriterLeavesWholeRows();
    void rotationKeepsTheNewestRowsInOrder_data();
    void rotationKeepsTheNewestRowsInOrder();
    void rotationThatCannotShiftStopsAndSaysWhy();
};

void TestCaptureFile::initTestCase() {
    // A zone with a known offset, so local times can be checked against fixed texts.
    qputenv("TZ", "Asia/Shanghai");
    // tzset makes the C library reread TZ, so local-time conversions from here on use +08:00.
    tzset();
}

void TestCaptureFile::framingAndChecksum_data() {
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plc");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QString>("checksum");
    const QByteArray rtu = withReferenceCrc(QByteArray::fromHex("01260400002710"));
    QByteArray rtuBroken = rtu;
    // A changed data byte leaves the CRC wrong for the new content, so the row reads bad while the
    // framing stays RTU.
    rtuBroken[3] = 0x7F;
    const QByteArray asc = asReferenceAsc(QByteArray::fromHex("0126040000"));
    QByteArray ascBroken = asc;
    // Index 5 is a hex digit inside the ASC text; changing it leaves the final LRC no longer
    // matching the sum.
    ascBroken[5] = 'F';
    QTest::newRow("RTU request") << true << rtu << false << "RTU"
                                 << "ok";
    QTest::newRow("RTU reply with wrong CRC") << false << rtuBroken << false << "RTU"
                                              << "bad";
    QTest::newRow("ASC request") << true << asc << false << "ASC"
                                 << "ok";
    QTest::newRow("ASC reply") << false << asc << false << "ASC"
                               << "ok";
    QTest::newRow("ASC reply with wrong LRC") << false << ascBroken << false << "ASC"
                                              << "bad";
    // The plc flag names the framing PLC whichever way the bytes are framed, for replies and
    // requests alike.
    QTest::newRow("PLC reply") << false << rtu << true << "PLC"
                               << "ok";
    QTest::newRow("PLC request") << true << rtu << true << "PLC"
                                 << "ok";
    // Two bytes cannot hold a checksum of either kind, so none is checked and the framing stays
    // RTU.
    QTest::newRow("two bytes of noise") << false << QByteArray("\x01\x02", 2) << false << "RTU"
                                        << "none";
}

void TestCaptureFile::framingAndChecksum() {
    QFETCH(bool, sent);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plc);
    QFETCH(QString, framing);
    QFETCH(QString, checksum);
    // Requests get the expected ASC or RTU mode through readFrame; replies go through readReply,
    // which takes none. A timestamp of 5 suffices since only derived fields are compared.
    const CaptureEntry entry =
        sent ? sentCaptureEntry(Transmission{readFrame(bytes, framing == "ASC" ? ProtocolMode::Asc
                                                                               : ProtocolMode::Rtu),
                                             bytes, plc},
                                QStringLiteral("/dev/ttyUSB0"), 5)
             : replyCaptureEntry(readReply(bytes), QStringLiteral("line\n\r"), plc,
                                 QStringLiteral("/dev/ttyUSB0"), 5);
    QCOMPARE(entry.sent, sent);
    QCOMPARE(entry.framing, framing);
    QCOMPARE(entry.checksum, checksum);
    QCOMPARE(entry.bytes, bytes);
}

void TestCaptureFile::rowsAreCsvWithLocalTime() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.csv"));
    CaptureFile capture;
    QCOMPARE(capture.start(path), QString());
    const QByteArray request = withReferenceCrc(QByteArray::fromHex("0126"));
    // 2023-11-14T22:13:20Z, then a row in the next second to see the time text move on.
    const qint64 at = 1700000000123456;
    // at counts microseconds since the epoch; with the +08:00 offset the first row reads
    // 2023-11-15T06:13:20.123456.
    capture.record(
        sentCaptureEntry(Transmission{readFrame(request, ProtocolMode::Rtu), request, false},
                         QStringLiteral("/dev/ttyUSB0"), at));
    // at + 1000001 is one second and one microsecond later, so this row reads 06:13:21.123457.
    capture.record(replyCaptureEntry(readReply(kFloodReply), QStringLiteral("位置, \"当前\"\n\r"),
                                     false, QStringLiteral("/dev/ttyUSB0"), at + 1000001));
    capture.stop();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // size() must count exactly the bytes that reached the file.
    QCOMPARE(capture.size(), content.size());
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    // Header, two rows and the empty text after the final line feed make four parts.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("time,direction,port,framing,bytes,checksum,line"));
    // Only the first six fields are compared; the request's two CRC bytes are taken from the frame
    // itself.
    QCOMPARE(lines[1].section(u',', 0, 5),
             QStringLiteral("2023-11-15T06:13:20.123456+08:00,TX,/dev/ttyUSB0,RTU,01 26 %1 %2,ok")
                 .arg(request.mid(2, 1).toHex().toUpper(), request.mid(3, 1).toHex().toUpper()));
    // The line holds a comma and quotes, so it is wrapped in quotes with each inner quote doubled,
    // and its trailing \n\r is not written.
    QCOMPARE(lines[2], QStringLiteral("2023-11-15T06:13:21.123457+08:00,RX,/dev/ttyUSB0,RTU,"
                                      "01 26 04 00 00 27 10 %1,ok,\"位置, \"\"当前\"\"\"")
                           .arg(QString::fromLatin1(kFloodReply.right(2).toHex(' ').toUpper())));
    QCOMPARE(lines[3], QString());
    QCOMPARE(SessionClock::isoLocal(at), QStringLiteral("2023-11-15T06:13:20.123456+08:00"));
    // timeOfDay keeps only milliseconds: .123456 becomes .123.
    QCOMPARE(SessionClock::timeOfDay(at), QStringLiteral("06:13:20.123"));
}

void TestCaptureFile::linesAreInOneLanguage_data() {
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("handshake request")
        << true << withReferenceCrc(QByteArray::fromHex("012000")) << "请求握手命令:";
    // The send log has no line for the closed-loop queries; the capture names them all the same.
    QTest::newRow("closed-loop absolute query")
        << true << withReferenceCrc(QByteArray::fromHex("015800")) << "查询闭环绝对位置:";
    QTest::newRow("closed-loop relative query")
        << true << withReferenceCrc(QByteArray::fromHex("015A00")) << "查询闭环相对位置:";
    QTest::newRow("closed-loop absolute reply")
        << false << withReferenceCrc(QByteArray::fromHex("015804000003E8")) << "查询闭环绝对位置:";
    // The address in the line is written in hex, so 0x0A shows as A.
    QTest::newRow("address reply")
        << false << withReferenceCrc(QByteArray::fromHex("0A2100")) << "查询设备地址:当前地址为A";
    // The CRC bytes 00 00 do not match the frame, so the reply is not decoded.
    QTest::newRow("reply with a wrong CRC")
        << false << QByteArray::fromHex("015804000003E80000") << "接收数据校验错误(CRC)，未解码:";
}

void TestCaptureFile::linesAreInOneLanguage() {
    QFETCH(bool, sent);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    // Whatever language the window speaks, the file reads the same.
    EveryTextTranslated translator;
    QCoreApplication::installTranslator(&translator);
    // Labels are forgotten before decoding so they are rebuilt through the translator, and again
    // after its removal so later code does not get the translated ones.
    forgetTranslatedReplyLabels();
    const ReplyDecoding decoding = decodeReply(readReply(bytes));
    const CaptureEntry entry =
        sent ? sentCaptureEntry(Transmission{readFrame(bytes, ProtocolMode::Rtu), bytes, false},
                                QStringLiteral("/dev/ttyUSB0"), 5)
             : replyCaptureEntry(readReply(bytes), decoding.captureLine, false,
                                 QStringLiteral("/dev/ttyUSB0"), 5);
    QCoreApplication::removeTranslator(&translator);
    forgetTranslatedReplyLabels();
    // The capture line must stay untranslated while a reply's log line, from the same decoding,
    // comes out translated.
    QCOMPARE(entry.line, line);
    if (!sent) {
        QVERIFY2(decoding.logLine.startsWith(QStringLiteral("translated ")),
                 qPrintable(decoding.logLine));
    }
}

void TestCaptureFile::fullDiskStopsCaptureNamingFileAndCause() {
    CaptureFile capture;
    // Writes to /dev/full fail, so start refuses with a message naming the path and leaves the
    // capture inactive.
    const QString refused = capture.start(QStringLiteral("/dev/full"));
    QVERIFY2(refused.contains(QStringLiteral("/dev/full")), qPrintable(refused));
    QVERIFY(!capture.isActive());

    // A file that hits its size limit mid-capture, as a disk that fills up.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.csv"));
    QCOMPARE(capture.start(path), QString());
    QSignalSpy failed(&capture, &CaptureFile::failed);
    // With SIGXFSZ ignored, going past the size limit makes the write fail with EFBIG, whose text
    // contains "large", instead of killing the test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The loop stops at the first row that no longer fits under the 4096-byte limit.
    for (int i = 0; i < 100 && capture.isActive(); ++i) {
        capture.record(replyCaptureEntry(readReply(kFloodReply), QString(), false, QString(), 1));
    }
    // The limit is restored before any check, so later writes of the test process are not cut
    // short.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!capture.isActive());
    QCOMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(path) && message.contains(QStringLiteral("large")),
             qPrintable(message));
    // Rows after the stop go nowhere and say nothing more.
    capture.record(replyCaptureEntry(readReply(kFloodReply), QString(), false, QString(), 1));
    QCOMPARE(failed.size(), 1);
}

void TestCaptureFile::fullDiskLeavesTheLastWholeRow_data() {
    QTest::addColumn<QByteArray>("cutBefore"); // the fourth row's bytes from here find no room
    // Every row's time opens with 2023, found at offset 0, so no byte of the fourth row fits.
    QTest::newRow("no room for the row") << QByteArray("2023");
    // Only E5 of the three bytes of 度 fits.
    QTest::newRow("half a character") << QByteArray("\xBA\xA6");
    // The row fits up to its last byte, the line feed.
    QTest::newRow("all but its line end") << QByteArray("\n");
}

void TestCaptureFile::fullDiskLeavesTheLastWholeRow() {
    QFETCH(QByteArray, cutBefore);
    // Every row alike: the line ends in 度 (E5 BA A6), so a cut can fall inside it.
    const CaptureEntry entry =
        replyCaptureEntry(readReply(kFloodReply), QStringLiteral("查询运动速度:"), false,
                          QStringLiteral("/dev/ttyUSB0"), 1700000000123456);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.csv"));
    CaptureFile capture;
    QCOMPARE(capture.start(path), QString());
    // start writes the header, so its size is known before the first row.
    const qint64 headerSize = capture.size();
    capture.record(entry);
    const qint64 rowSize = capture.size() - headerSize;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray row = file.readAll().mid(headerSize);
    QCOMPARE(row.size(), rowSize);
    // indexOf gives the first place of cutBefore in the row, which is how many of that row's bytes
    // will fit.
    const qsizetype fits = row.indexOf(cutBefore);
    QVERIFY(fits >= 0);

    QSignalSpy failed(&capture, &CaptureFile::failed);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Room for the header, three rows and fits bytes: the row written earlier and two more fit,
    // the next is cut at fits and must be taken back, and the last is dropped since capture has
    // stopped.
    limit.rlim_cur = rlim_t(headerSize + 3 * rowSize + fits);
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int i = 0; i < 4; ++i) {
        capture.record(entry);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!capture.isActive());
    QCOMPARE(failed.size(), 1);
    QVERIFY(file.seek(0));
    const QByteArray content = file.readAll();
    // Exactly the header and three rows remain, with nothing of the fourth, and size() agrees with
    // the file.
    QCOMPARE(content.size(), headerSize + 3 * rowSize);
    QVERIFY(content.endsWith(row.repeated(3)));
    QCOMPARE(capture.size(), content.size());
}

void TestCaptureFile::vanishedFolderStopsCapture() {
    auto dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("capture.csv"));
    CaptureFile capture;
    QCOMPARE(capture.start(path), QString());
    QSignalSpy failed(&capture, &CaptureFile::failed);
    // Deleting the QTemporaryDir removes the folder with the open file; no row is recorded after
    // this, so the capture has to notice within three seconds by itself.
    dir.reset();
    QVERIFY(failed.wait(3000));
    QVERIFY(!capture.isActive());
    QVERIFY(failed.first().first().toString().contains(path));
}

void TestCaptureFile::killedWriterLeavesWholeRows() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.csv"));
    QProcess child;
    // The child is this same test binary; main sends --flood to floodForever before any test runs.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--flood"), path});
    QVERIFY(child.waitForStarted());
    // Waits up to 20 s for over 300000 bytes, then kills the writer mid-flow.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 300000, 20000);
    // On Unix kill sends SIGKILL, so the child gets no chance to finish a row.
    child.kill();
    QVERIFY(child.waitForFinished());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Only what follows the last line feed may be cut short.
    lines.removeLast();
    QVERIFY(lines.size() > 1000);
    QString previous;
    // Starts at 1 to skip the header. Fixed-width ISO times with one offset compare as text in
    // time order, so each must be at least the one before.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QVERIFY2(kRow.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        const QString time = lines[i].section(u',', 0, 0);
        QVERIFY2(time >= previous, qPrintable(time));
        previous = time;
    }
}

void TestCaptureFile::rotationKeepsTheNewestRowsInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("older");
    // The number goes before the last suffix, is appended when there is none, and only the last
    // dot counts.
    QTest::newRow("csv") << "flood.csv" << QStringList{"flood.1.csv", "flood.2.csv"};
    QTest::newRow("no suffix") << "flood" << QStringList{"flood.1", "flood.2"};
    QTest::newRow("dots in the name")
        << "bench.a.csv" << QStringList{"bench.a.1.csv", "bench.a.2.csv"};
}

void TestCaptureFile::rotationKeepsTheNewestRowsInOrder() {
    QFETCH(QString, name);
    QFETCH(QStringList, older);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    CaptureFile capture;
    constexpr qint64 kLimit = 1000;
    // Files are held to 1000 bytes, and 3 names are kept: the path itself and its numbered 1 and 2
    // forms.
    capture.setRotation(kLimit, 3);
    QCOMPARE(capture.start(path), QString());
    for (int i = 0; i < 200; ++i) {
        capture.record(replyCaptureEntry(readReply(kFloodReply), QStringLiteral("row %1").arg(i),
                                         false, QStringLiteral("COM1"), SessionClock::now()));
    }
    QVERIFY(capture.isActive());
    // More than three rotations means older files have been dropped, and numbered name 3 must not
    // exist.
    QVERIFY(capture.rotations() > 3);
    QVERIFY(!QFileInfo::exists(CaptureFile::numberedName(path, 3)));
    // Oldest first: the rows of the kept files follow each other without a gap, up to the last.
    QList<int> rows;
    // older[1] is the number-2 file and holds the oldest rows, so files are read oldest first.
    for (const QString& file : {dir.filePath(older[1]), dir.filePath(older[0]), path}) {
        QFile in(file);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(file));
        const QByteArray content = in.readAll();
        QVERIFY(content.size() <= kLimit);
        QVERIFY(content.startsWith("time,direction,port,framing,bytes,checksum,line\n"));
        for (const QByteArray& line : content.split('\n').mid(1)) {
            if (!line.isEmpty()) {
                // Each line ends in "row N", so the last space-separated part is the row number.
                rows.append(line.split(' ').constLast().toInt());
            }
        }
    }
    // The newest row, 199, must be kept, with no row missing or repeated across the files.
    QCOMPARE(rows.constLast(), 199);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows[i], rows[i - 1] + 1);
    }
}

void TestCaptureFile::rotationThatCannotShiftStopsAndSaysWhy() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.csv"));
    // What stands in the way of the oldest name cannot be removed as a file.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("flood.2.csv/inside")));
    CaptureFile capture;
    // A 500-byte limit makes a rotation due within the 20 rows, and it must reach the number-2
    // name where the folder stands.
    capture.setRotation(500, 3);
    QCOMPARE(capture.start(path), QString());
    QSignalSpy failed(&capture, &CaptureFile::failed);
    for (int i = 0; i < 20 && capture.isActive(); ++i) {
        capture.record(replyCaptureEntry(readReply(kFloodReply), QStringLiteral("row %1").arg(i),
                                         false, QStringLiteral("COM1"), SessionClock::now()));
    }
    QVERIFY(!capture.isActive());
    // The capture stops at that rotation and says so once, naming what it could not clear.
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("flood.2.csv")));
}

int main(int argc, char* argv[]) {
    // Checked before QCoreApplication is built, so the child never runs the tests; floodForever
    // does not return.
    if (argc == 3 && QByteArray(argv[1]) == "--flood") {
        floodForever(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestCaptureFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capturefile.moc"
