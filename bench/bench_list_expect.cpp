// SPDX-License-Identifier: GPL-3.0-or-later
// A command list with an expectation on every entry, run by torvane-cli against the simulator
// with the port at 115200 baud: entries per second beside what the line allows for the
// request and its reply. A pseudo-terminal does not pace bytes, so the line's figure is the
// yardstick a real line would set; the goal is at least 80 % of it. The program's own start
// (a one-entry run) is timed too and taken off.
//
//   bench_list_expect [--entries N] [--runs R]   (default 1000 entries, 3 runs)

#include "ReferenceChecksums.h"
#include "SimulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace torvane;

namespace {

constexpr qint32 kBaud = 115200;
constexpr double kBitsPerByte = 10.0; // start, 8 data, stop
constexpr double kRequestBytes = 5;   // address, code, length, CRC
constexpr double kReplyBytes = 9;     // address, code, length, four data bytes, CRC

int option(const QStringList& arguments, const char* name, int fallback) {
    const qsizetype at = arguments.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < arguments.size() ? std::max(1, arguments[at + 1].toInt()) : fallback;
}

QString frameText(const char* requestHex) {
    return QString::fromLatin1(withReferenceCrc(QByteArray::fromHex(requestHex)).toHex(' '));
}

bool writeList(const QString& path, int entries) {
    QStringList lines;
    for (int i = 0; i < entries; ++i) {
        if (i % 2 == 0) {
            lines << frameText("012600") << QStringLiteral("Expect:query_start_speed=500");
        } else {
            lines << frameText("013700")
                  << QStringLiteral("Expect:query_absolute_position in -10..10");
        }
    }
    QFile file(path);
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Wall time of one run in ms, or -1 when it did not pass.
double timedRun(const QString& port, const QString& list, const QString& report) {
    QElapsedTimer timer;
    timer.start();
    QProcess cli;
    cli.start(QStringLiteral(CLI_PATH),
              {QStringLiteral("--port"), port, QStringLiteral("--baud"), QString::number(kBaud),
               QStringLiteral("--run"), list, QStringLiteral("--gap"), QStringLiteral("1"),
               QStringLiteral("--timeout"), QStringLiteral("2000"), QStringLiteral("--quiet"),
               QStringLiteral("--junit"), report});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "%s", cli.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int entries = option(arguments, "--entries", 1000);
    const int runs = option(arguments, "--runs", 3);

    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    const QString single = dir.filePath(QStringLiteral("single.txt"));
    const QString report = dir.filePath(QStringLiteral("report.xml"));
    if (!dir.isValid() || !writeList(list, entries) || !writeList(single, 1)) {
        std::fprintf(stderr, "cannot write the command files\n");
        return 1;
    }
    SimulatorProcess sim;
    if (!sim.start({}, false)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    const double lineMs = (kRequestBytes + kReplyBytes) * kBitsPerByte * 1000.0 / kBaud;
    const double lineRate = 1000.0 / lineMs;
    std::printf("%d entries with expectations, --gap 1, %d baud\n", entries, kBaud);
    std::printf("line time of request + reply: %.3f ms, so the line allows %.0f entries/s\n",
                lineMs, lineRate);
    for (int run = 1; run <= runs; ++run) {
        const double startMs = timedRun(sim.path, single, report);
        const double totalMs = timedRun(sim.path, list, report);
        if (startMs < 0 || totalMs < 0) {
            std::fprintf(stderr, "a run did not pass\n");
            return 1;
        }
        QFile junit(report);
        const qsizetype cases =
            junit.open(QIODevice::ReadOnly) ? junit.readAll().count("<testcase") : 0;
        const double listMs = std::max(1.0, totalMs - startMs);
        const double rate = entries * 1000.0 / listMs;
        std::printf("run %d: %.0f ms (start %.0f ms), %lld cases passed, %.0f entries/s = %.0f %% "
                    "of the line (goal >= 80 %%)\n",
                    run, totalMs, startMs, static_cast<long long>(cases), rate,
                    100.0 * rate / lineRate);
    }
    return 0;
}
