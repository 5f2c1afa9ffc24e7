// SPDX-License-Identifier: GPL-3.0-or-later
// The receive flood of bench_receive_flood over the network: back-to-back 9-byte replies at the
// pace of a 115200-baud line, written on a pseudo-terminal's far side, reach the window directly
// and through Debian's ser2net on loopback (raw TCP and with the COM-PORT-OPTION), one after the
// other in one run. Prints the UI thread's CPU time per second of traffic for each, against the
// pty's, and whether every byte was counted.
//
//   bench_network_flood [--seconds N]   (default 10: each line's share of the run)

#include "BenchArgs.h"
#include "CpuTime.h"
#include "OpenWindow.h"
#include "PacedWriter.h"
#include "ReferenceChecksums.h"
#include "RunUntil.h"
#include "Ser2net.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace torvane;

namespace {

struct Figures {
    const char* line;
    double cpuPerSecond = 0; // share of one core per second of traffic
    qint64 written = 0;
    qint64 counted = 0;
};

// protocol: empty for the pty itself, otherwise ser2net's ("" raw) with `scheme`.
bool measure(const QString& scheme, const QString& protocol, int seconds, Figures& figures) {
    PtyPair pty;
    std::unique_ptr<Ser2net> server;
    if (!scheme.isEmpty()) {
        server = std::make_unique<Ser2net>(protocol, pty.slavePath(), QStringLiteral("115200n81"));
        if (!server->start()) {
            std::fprintf(stderr, "%s: ser2net did not start\n", figures.line);
            return false;
        }
    }
    FrmMain window;
    window.show();
    qputenv("TORVANE_COM1", (server ? server->url(scheme) : pty.slavePath()).toLocal8Bit());
    window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>("Combo2")->setEditText(QStringLiteral("115200"));
    QTest::mouseClick(window.control<QPushButton>("Command32"), Qt::LeftButton);
    if (!runUntil([&] { return window.port().isOpen(); }, 10000)) {
        std::fprintf(stderr, "%s: COM1 did not open\n", figures.line);
        return false;
    }
    // Label45 resets with its log; sum what the counter gained between resets.
    qint64 last = 0;
    QObject::connect(&window.receiveLog(), &LogModel::byteCountChanged, [&](qint64 count) {
        figures.counted += count >= last ? count - last : count;
        last = count;
    });
    const QByteArray reply = withReferenceCrc(QByteArray::fromHex("01260400002710"));
    const double bytesPerSecond = 115200.0 / 10.0;
    const long periodNs = long(1e9 * double(reply.size()) / bytesPerSecond);
    std::atomic<qint64> written{0};
    std::atomic<bool> done{false};
    const int fd = pty.masterFd();
    const double cpuBefore = cpuSeconds(RUSAGE_THREAD);
    std::thread writer([&] {
        writePaced(fd, reply, periodNs, qint64(seconds * bytesPerSecond / double(reply.size())),
                   [&] { written += reply.size(); });
        done = true;
    });
    runUntil([&] { return done && figures.counted >= written; }, (seconds + 5) * 1000);
    writer.join();
    const double cpu = cpuSeconds(RUSAGE_THREAD) - cpuBefore;
    figures.written = written;
    figures.cpuPerSecond = cpu / (double(written) / bytesPerSecond);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto seconds = benchSeconds(argc, argv, 10);
    if (!seconds) {
        return 2;
    }
    if (Ser2net::program().isEmpty()) {
        std::fprintf(stderr, "ser2net is not installed (scripts/install-deps.sh installs it)\n");
        return 1;
    }
    Figures lines[] = {{"pseudo-terminal"}, {"tcp:// ser2net"}, {"rfc2217:// ser2net"}};
    const QString schemes[] = {QString(), QStringLiteral("tcp"), QStringLiteral("rfc2217")};
    const QString protocols[] = {QString(), QString(), QStringLiteral("telnet(rfc2217)")};
    for (int i = 0; i < 3; ++i) {
        if (!measure(schemes[i], protocols[i], *seconds, lines[i])) {
            return 1;
        }
    }
    std::printf("bench_network_flood: 115200 baud flood of 9-byte replies, %d s per line\n",
                *seconds);
    bool complete = true;
    for (const Figures& line : lines) {
        std::printf("  %-20s UI thread CPU %6.2f%% of one core per second of traffic (%.2fx the "
                    "pty's); bytes written %lld, counted %lld\n",
                    line.line, 100.0 * line.cpuPerSecond,
                    lines[0].cpuPerSecond > 0 ? line.cpuPerSecond / lines[0].cpuPerSecond : 0.0,
                    (long long)line.written, (long long)line.counted);
        complete = complete && line.counted == line.written;
    }
    return complete ? 0 : 2;
}
