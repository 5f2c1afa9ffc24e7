// SPDX-License-Identifier: GPL-3.0-or-later
// The bus scan of addresses 1..247 through the window and the simulator, at each line speed
// alone, beside the line minimum: the line time of every handshake request and its reply
// (10 bits a character). The goal is at most 2x the line minimum at every speed, every drive
// found. One simulated drive answers at each speed, at a high address.
//
//   bench_bus_scan [--speeds 9600,57600]   (default every speed the window offers)

#include "SimulatorProcess.h"
#include "link/TransmitQueue.h"
#include "protocol/DriverCommands.h"
#include "serial/CommPort.h"
#include "tools/BusScan.h"
#include "ui/FrmMain.h"
#include "ui/monitor/MonitorPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace torvane;

namespace {

// The handshake request and its reply are 5 characters each in RTU.
constexpr int kRequestChars = 5;
constexpr int kReplyChars = 5;

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QList<qint32> speeds;
    for (const LineSpeed& speed : kLineSpeeds) {
        speeds << speed.rate;
    }
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--speeds" && i + 1 < argc) {
            speeds.clear();
            for (const QByteArray& rate : QByteArray(argv[++i]).split(',')) {
                speeds << rate.toInt();
            }
        } else {
            std::fprintf(stderr, "usage: %s [--speeds 9600,57600]\n", argv[0]);
            return 1;
        }
    }
    // Drive 247 - i answers at the i-th speed.
    QStringList addresses;
    QStringList bauds;
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        const int address = BusScan::kLastAddress - int(i);
        addresses << QString::number(address);
        bauds << QStringLiteral("%1:%2").arg(address).arg(speeds[i]);
    }
    SimulatorProcess sim;
    if (!sim.start({QStringLiteral("--addresses"), addresses.join(u','),
                    QStringLiteral("--drive-baud"), bauds.join(u',')},
                   false)) {
        std::fprintf(stderr, "could not start the simulator\n");
        return 1;
    }
    qputenv("TORVANE_COM1", sim.path.toLocal8Bit());
    FrmMain window;
    window.control<QComboBox>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("9600"));
    QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command32")), Qt::LeftButton);
    if (!window.port().isOpen()) {
        std::fprintf(stderr, "could not open the simulator's line\n");
        return 1;
    }
    BusScan& scan = window.control<MonitorPage>(QStringLiteral("MonitorPage"))->scan();
    const int count = BusScan::kLastAddress - BusScan::kFirstAddress + 1;
    std::printf("bus scan of addresses %d..%d, RTU, through the window and the simulator\n",
                BusScan::kFirstAddress, BusScan::kLastAddress);
    std::printf("%7s %9s %10s %13s %7s   %s\n", "speed", "wait ms", "scan s", "line min s", "ratio",
                "found (one expected)");
    bool ok = true;
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        QList<int> found;
        const auto connection =
            QObject::connect(&scan, &BusScan::found, [&](quint8 address) { found << address; });
        QEventLoop loop;
        QObject::connect(&scan, &BusScan::finished, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        if (!scan.start({speeds[i]}, BusScan::kFirstAddress, BusScan::kLastAddress)) {
            std::fprintf(stderr, "the scan did not start\n");
            return 1;
        }
        const int waitMs = scan.waitMs();
        loop.exec();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        QObject::disconnect(connection);
        const double lineMinimum = double(count) * (kRequestChars + kReplyChars) *
                                   TransmitQueue::kBitsPerByte / double(speeds[i]);
        const bool right = found == QList<int>{BusScan::kLastAddress - int(i)};
        ok = ok && right && seconds <= 2 * lineMinimum;
        QStringList foundText;
        for (const int address : found) {
            foundText << QString::number(address);
        }
        std::printf("%7d %9d %10.2f %13.2f %7.2f   %s\n", speeds[i], waitMs, seconds, lineMinimum,
                    seconds / lineMinimum, qPrintable(foundText.join(u',')));
    }
    return ok ? 0 : 1;
}
