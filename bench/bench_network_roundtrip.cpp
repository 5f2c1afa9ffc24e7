// SPDX-License-Identifier: GPL-3.0-or-later
// Request -> decoded reply round trips through the port and the link session (what the window
// and the CLI use) to the simulator, over a pseudo-terminal and over the simulator's own
// loopback server, raw TCP and with the COM-PORT-OPTION, all in one run. Each round trip is a
// handshake sent the moment the previous reply is decoded. The port is set to 921600 baud, so
// the line time it paces writes by (54 us for the 5 bytes) stays below what is measured. Prints
// the median, the 99th percentile and the mean of each, and each network line's median against
// the pty's.
//
//   bench_network_roundtrip [--seconds N]   (default 5: each line's share of the run)

#include "BenchArgs.h"
#include "ReferenceChecksums.h"
#include "RunUntil.h"
#include "SimulatorProcess.h"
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

struct Figures {
    const char* line;
    std::vector<double> us;
    double medianUs() const { return us.empty() ? 0 : us[us.size() / 2]; }
    double p99Us() const { return us.empty() ? 0 : us[us.size() * 99 / 100]; }
    double meanUs() const {
        double sum = 0;
        for (const double v : us) {
            sum += v;
        }
        return us.empty() ? 0 : sum / double(us.size());
    }
};

bool measure(const QStringList& simArguments, int seconds, Figures& figures) {
    SimulatorProcess sim;
    if (!sim.start(simArguments, false)) {
        std::fprintf(stderr, "%s: the simulator did not start\n", figures.line);
        return false;
    }
    CommPort port([&](int) { return sim.path; });
    LinkSession session(port);
    QObject::connect(&port, &CommPort::bytesArrived, &session, &LinkSession::receive);
    qint16 number = 1;
    QString settings = QStringLiteral("921600,n,8,1");
    if (!port.OpenCommPort(number, settings).isEmpty()) {
        return false;
    }
    session.portOpened();
    if (!runUntil([&] { return port.isOpen(); }, 5000)) {
        std::fprintf(stderr, "%s: %s did not open\n", figures.line, qPrintable(sim.path));
        return false;
    }
    const QByteArray handshake = withReferenceCrc(QByteArray::fromHex("012000"));
    // A first exchange settles the connection (Telnet, the line settings) before timing.
    int replies = 0;
    QObject::connect(&session, &LinkSession::replyDecoded, [&] { ++replies; });
    session.sendNow(handshake);
    if (!runUntil([&] { return replies == 1; }, 3000)) {
        std::fprintf(stderr, "%s: no reply\n", figures.line);
        return false;
    }

    QElapsedTimer run;
    QElapsedTimer exchange;
    QEventLoop loop;
    QObject::connect(&session, &LinkSession::replyDecoded, &loop, [&] {
        figures.us.push_back(double(exchange.nsecsElapsed()) / 1000.0);
        if (run.elapsed() >= seconds * 1000) {
            loop.quit();
            return;
        }
        exchange.start();
        session.sendNow(handshake);
    });
    // A lost reply ends the run rather than hanging it.
    QTimer stall;
    stall.setInterval(2000);
    QObject::connect(&session, &LinkSession::replyDecoded, &stall, qOverload<>(&QTimer::start));
    bool stalled = false;
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        stalled = true;
        loop.quit();
    });
    run.start();
    exchange.start();
    stall.start();
    session.sendNow(handshake);
    loop.exec();
    std::sort(figures.us.begin(), figures.us.end());
    if (stalled) {
        std::fprintf(stderr, "%s: a reply did not come\n", figures.line);
    }
    return !stalled;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto seconds = benchSeconds(argc, argv, 5);
    if (!seconds) {
        return 2;
    }
    const QString device = QStringLiteral("--device");
    std::vector<std::pair<Figures, QStringList>> lines{
        {{"pseudo-terminal", {}}, {}},
        {{"tcp:// loopback", {}}, {device, QStringLiteral("tcp://127.0.0.1:0")}},
        {{"rfc2217:// loopback", {}}, {device, QStringLiteral("rfc2217://127.0.0.1:0")}},
    };
    for (auto& [figures, arguments] : lines) {
        if (!measure(arguments, *seconds, figures)) {
            return 1;
        }
    }
    const double ptyMedian = lines.front().first.medianUs();
    std::printf("bench_network_roundtrip: handshake request -> decoded reply, %d s per line\n",
                *seconds);
    for (const auto& [figures, arguments] : lines) {
        std::printf("  %-20s %6zu round trips: median %7.1f us, p99 %7.1f us, mean %7.1f us, "
                    "median %.2fx the pty's\n",
                    figures.line, figures.us.size(), figures.medianUs(), figures.p99Us(),
                    figures.meanUs(), ptyMedian > 0 ? figures.medianUs() / ptyMedian : 0.0);
    }
    return 0;
}
