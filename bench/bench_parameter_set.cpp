// SPDX-License-Identifier: GPL-3.0-or-later
// A whole parameter set read from a simulated drive, then written to another and read back,
// beside the line time of every request and reply (10 bits a character) at the speed the
// port is set to. A pseudo-terminal carries bytes at no speed, so what is measured is the
// program's and the simulator's own time per exchange; on a real line that time adds to the
// line time. The goal: line time plus that overhead within 1.5x the line time plus the
// drives' reply delay (5 characters per exchange).
//
//   bench_parameter_set [--speeds 9600,115200] [--rounds N]

#include "SimulatorProcess.h"
#include "link/LinkSession.h"
#include "link/TransmitQueue.h"
#include "serial/CommPort.h"
#include "tools/ParameterTransfer.h"
#include "tools/SessionPollLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

using namespace torvane;

namespace {

// Counted once per written frame in report, so the allowance grows with the number of exchanges
// rather than with bytes.
constexpr int kReplyDelayChars = 5;

// Figures of one transfer run: ok stays false when the start callable fails, the transfer is
// cancelled or any drive write reports failure; on a failed start the other fields stay zero.
struct Measured {
    double wallMs = 0;
    qint64 lineBytes = 0;
    int exchanges = 0;
    bool ok = false;
};

// Members are built in declaration order, each from the one above it, so m_path must come before
// port and the chain port, session, link, transfer must keep this order.
class Line {
public:
    // Call once per Line before run: the connections made here are never removed, so a second call
    // would count every byte and frame twice.
    bool open(const QString& path, qint32 baud) {
        m_path = path;
        qint16 number = 1;
        QString settings = QStringLiteral("%1,n,8,1").arg(baud);
        // A non-empty returned string is taken as the port's error text.
        if (!port.OpenCommPort(number, settings).isEmpty()) {
            return false;
        }
        session.portOpened();
        QObject::connect(&port, &CommPort::bytesArrived, &session, &LinkSession::receive);
        QObject::connect(&session, &LinkSession::replyDecoded, &transfer,
                         [this](const QByteArray& chunk, const ReplyDecoding&, const Frame& reply) {
                             // Bytes are counted in both directions, decoded reply chunks here and
                             // written frames below, so lineBytes covers request and reply.
                             bytes += chunk.size();
                             transfer.offerReply(reply);
                         });
        QObject::connect(&session, &LinkSession::frameWritten, &transfer,
                         [this](const Transmission& sent) {
                             bytes += sent.outgoing.size();
                             // Each written frame counts as one exchange, whether or not its reply
                             // arrives.
                             ++exchanges;
                         });
        return true;
    }

    // Resets the counters, runs `start` (which must begin a transfer and say whether it did) and
    // spins a local event loop until ParameterTransfer::finished.
    template <typename Start> Measured run(Start start) {
        Measured measured;
        bytes = 0;
        exchanges = 0;
        QEventLoop loop;
        bool failed = false;
        const auto done =
            QObject::connect(&transfer, &ParameterTransfer::finished, &loop, [&](bool cancelled) {
                // One failed driveWritten result marks the whole run failed, even when the
                // transfer finishes uncancelled.
                measured.ok = !cancelled && !failed;
                loop.quit();
            });
        const auto drive = QObject::connect(
            &transfer, &ParameterTransfer::driveWritten, &loop,
            [&](const DriveWriteResult& result) { failed = failed || !result.ok(); });
        QElapsedTimer wall;
        wall.start();
        if (!start()) {
            return measured;
        }
        loop.exec();
        measured.wallMs = double(wall.nsecsElapsed()) / 1e6;
        measured.lineBytes = bytes;
        measured.exchanges = exchanges;
        // Removing both connections keeps later runs on the same Line from stacking handlers on a
        // dead loop.
        QObject::disconnect(done);
        QObject::disconnect(drive);
        return measured;
    }

    QString m_path;
    CommPort port{[this](int) { return m_path; }};
    LinkSession session{port};
    SessionPollLink link{session};
    ParameterTransfer transfer{link};
    qint64 bytes = 0;
    int exchanges = 0;
};

// Example: 200 line bytes over 20 exchanges give lineMs = 200 character times and delayMs = 100,
// so the goal is 400 character times and realMs must stay within it.
bool report(const char* what, qint32 baud, const Measured& measured) {
    const double charMs = 1000.0 * TransmitQueue::kBitsPerByte / double(baud);
    const double lineMs = double(measured.lineBytes) * charMs;
    const double delayMs = measured.exchanges * kReplyDelayChars * charMs;
    const double realMs = lineMs + measured.wallMs;
    const double goalMs = 1.5 * lineMs + delayMs;
    std::printf("%-22s %7d %9d %10.1f %10.1f %11.1f %10.1f %6.2f  %s\n", what, baud,
                measured.exchanges, measured.wallMs, lineMs, realMs, goalMs, realMs / lineMs,
                measured.ok && realMs <= goalMs ? "ok" : "MISSED");
    return measured.ok && realMs <= goalMs;
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QList<qint32> speeds{9600, 115200};
    int rounds = 3;
    // An unknown argument, or a flag without a value, prints usage and ends with 1; rounds are
    // clamped to at least 1.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--speeds" && i + 1 < argc) {
            speeds.clear();
            for (const QByteArray& rate : QByteArray(argv[++i]).split(',')) {
                speeds << rate.toInt();
            }
        } else if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        } else {
            std::fprintf(stderr, "usage: %s [--speeds 9600,115200] [--rounds N]\n", argv[0]);
            return 1;
        }
    }
    std::printf("parameter set over a pseudo-terminal and the simulator, RTU; times in ms\n");
    std::printf("%-22s %7s %9s %10s %10s %11s %10s %6s\n", "", "speed", "frames", "measured",
                "line", "line+meas.", "goal", "ratio");
    bool ok = true;
    for (const qint32 baud : speeds) {
        // A fresh simulator for each speed answers at addresses 1 and 2: the set is read from
        // drive 1 and written to drive 2.
        SimulatorProcess sim;
        if (!sim.start({QStringLiteral("--addresses"), QStringLiteral("1,2")}, false)) {
            std::fprintf(stderr, "could not start the simulator\n");
            return 1;
        }
        Line line;
        if (!line.open(sim.path, baud)) {
            std::fprintf(stderr, "could not open the simulator's line\n");
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            ParameterSet read;
            // Disconnected before the write, so only the read run fills `read`, which the write
            // then sends.
            auto connection = QObject::connect(&line.transfer, &ParameterTransfer::readFinished,
                                               [&read](const ParameterSet& set) { read = set; });
            // report is called before `&& ok`, so every row is printed even after an earlier miss.
            ok = report("read", baud, line.run([&] { return line.transfer.read(1); })) && ok;
            QObject::disconnect(connection);
            ok = report("write + verify", baud,
                        line.run([&] { return line.transfer.write({2}, read, true); })) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
