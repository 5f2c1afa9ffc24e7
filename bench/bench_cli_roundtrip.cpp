// SPDX-License-Identifier: GPL-3.0-or-later
// Round trip of the command-line tool against the simulator on its pseudo-terminal, with the
// port set to 115200 baud: request written to reply decoded, through the same link the tool
// uses, against the line time of the two frames at that speed. A pseudo-terminal does not
// pace bytes, so the figure is the software's own share of a round trip; on a real line the
// line time comes on top. Also times whole torvane-cli runs, as a script pays them.
//
//   bench_cli_roundtrip [--count N]   (default 2000 round trips, 50 program runs)

#include "SimulatorProcess.h"
#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "serial/CommPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace torvane;

namespace {

constexpr qint32 kBaud = 115200;
constexpr double kBitsPerByte = 10.0; // start, 8 data, stop

struct Spread {
    double median;
    double p95;
    double worst;
};

Spread spreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double share) {
        return samples[std::min(samples.size() - 1, std::size_t(share * double(samples.size())))];
    };
    return {at(0.5), at(0.95), samples.back()};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int count = 2000;
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--count"));
        at >= 0 && at + 1 < arguments.size()) {
        count = std::max(1, arguments[at + 1].toInt());
    }

    SimulatorProcess sim;
    if (!sim.start({}, false)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    CommPort port([&sim](int) { return sim.path; });
    qint16 number = 1;
    QString settings = QStringLiteral("%1,n,8,1").arg(kBaud);
    if (const QString problem = port.OpenCommPort(number, settings); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    LinkSession link(port);
    QObject::connect(&port, &CommPort::bytesArrived, &link, &LinkSession::receive);
    link.portOpened();

    const QByteArray request = BuildFrame(QByteArray::fromHex("012600"), ProtocolMode::Rtu);
    qsizetype replyBytes = 0;
    QEventLoop loop;
    QObject::connect(&link, &LinkSession::replyDecoded, &loop,
                     [&](const QByteArray& chunk, const ReplyDecoding&) {
                         replyBytes = chunk.size();
                         loop.quit();
                     });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });

    std::vector<double> trips;
    trips.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        link.sendNow(request);
        guard.start(2000);
        if (loop.exec() != 0) {
            std::fprintf(stderr, "no reply to round trip %d\n", i);
            return 1;
        }
        trips.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    port.close();

    const double lineMs =
        double(request.size() + replyBytes) * kBitsPerByte * 1000.0 / double(kBaud);
    const Spread trip = spreadOf(trips);
    std::printf("round trip, request written to reply decoded (%d, query-start-speed):\n", count);
    std::printf("  median %.3f ms, 95%% %.3f ms, worst %.3f ms\n", trip.median, trip.p95,
                trip.worst);
    std::printf("  line time of the two frames (%lld + %lld bytes at %d baud): %.3f ms\n",
                static_cast<long long>(request.size()), static_cast<long long>(replyBytes), kBaud,
                lineMs);
    std::printf("  median software share: %.0f%% of the line time\n", 100.0 * trip.median / lineMs);

    // Whole program runs, as a shell script makes them.
    const int runs = std::max(1, std::min(count, 50));
    std::vector<double> programs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess cli;
        cli.start(QStringLiteral(CLI_PATH),
                  {QStringLiteral("--port"), sim.path, QStringLiteral("--baud"),
                   QString::number(kBaud), QStringLiteral("query-start-speed")});
        if (!cli.waitForFinished(10000) || cli.exitCode() != 0) {
            std::fprintf(stderr, "torvane-cli run %d failed\n", i);
            return 1;
        }
        programs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Spread program = spreadOf(programs);
    std::printf("torvane-cli query-start-speed, start to exit (%d runs):\n", runs);
    std::printf("  median %.1f ms, 95%% %.1f ms, worst %.1f ms\n", program.median, program.p95,
                program.worst);
    return 0;
}
