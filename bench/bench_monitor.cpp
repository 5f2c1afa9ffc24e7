// SPDX-License-Identifier: GPL-3.0-or-later
// Polls two quantities every 10 ms at 115200 baud from the simulator while the drive runs,
// with the monitor page shown, and reports the workbench's CPU time per second, the chart
// redraws per second, samples, timeouts, late replies and the timeout the round trips gave.
// Exits 1 above 10 % of one core or 30 redraws/s.
// Usage: bench_monitor [--seconds N] [--screenshot PATH]
#include "OpenWindow.h"
#include "SimulatorProcess.h"

#include "tools/PollRound.h"
#include "ui/monitor/MonitorCharts.h"
#include "ui/monitor/MonitorPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace torvane;

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int seconds = 10;
    QString screenshot;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--seconds") {
            seconds = QByteArray(argv[i + 1]).toInt();
        } else if (QByteArray(argv[i]) == "--screenshot") {
            screenshot = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    SimulatorProcess sim;
    if (!sim.start({}, false)) {
        std::fprintf(stderr, "could not start the simulator\n");
        return 1;
    }
    qputenv("TORVANE_COM1", sim.path.toLocal8Bit());
    FrmMain window;
    window.show();
    window.control<QComboBox>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("115200"));
    QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command32")), Qt::LeftButton);
    if (!window.port().isOpen()) {
        std::fprintf(stderr, "could not open the simulator's line\n");
        return 1;
    }
    auto* page = window.control<MonitorPage>(QStringLiteral("MonitorPage"));
    window.control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentWidget(page);
    page->findChild<QCheckBox*>(QStringLiteral("MonitorSpeed"))->setChecked(true);
    page->findChild<QCheckBox*>(QStringLiteral("MonitorAbsolute"))->setChecked(true);
    page->findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(10);
    qint64 samples = 0;
    QObject::connect(&page->round(), &PollRound::sampled, [&samples] { ++samples; });
    page->startPolling();
    // Runs at 5000 pulses/s, then stops and runs back, so the lines keep changing.
    const QByteArray forward = BuildFrame(QByteArray::fromHex("01330400001388"), ProtocolMode::Rtu);
    const QByteArray backward =
        BuildFrame(QByteArray::fromHex("013304FFFFEC78"), ProtocolMode::Rtu);
    window.SendComm(forward);
    QTimer reverse;
    bool ahead = true;
    QObject::connect(&reverse, &QTimer::timeout, [&] {
        window.SendComm(BuildFrame(QByteArray::fromHex("013D00"), ProtocolMode::Rtu));
        window.SendComm((ahead = !ahead) ? forward : backward);
    });
    reverse.start(3000);

    // Settle, then measure.
    QTest::qWait(1000);
    const qint64 redrawsBefore = page->charts().redraws();
    const qint64 samplesBefore = samples;
    const qint64 timeoutsBefore = page->round().timeouts();
    const qint64 lateBefore = page->round().lateReplies();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = (processCpuSeconds() - cpuBefore) / elapsed * 100.0;
    const double redraws = double(page->charts().redraws() - redrawsBefore) / elapsed;
    if (!screenshot.isEmpty()) {
        window.grab().save(screenshot, "PNG");
    }
    const int timeoutMs = page->round().timeoutMs();
    page->stopPolling();
    std::printf("CPU %.1f %% of one core, %.1f redraws/s, %.0f samples/s, %lld timeouts and %lld "
                "late replies in %.1f s, timeout %d ms\n",
                cpu, redraws, double(samples - samplesBefore) / elapsed,
                page->round().timeouts() - timeoutsBefore, page->round().lateReplies() - lateBefore,
                elapsed, timeoutMs);
    return cpu <= 10.0 && redraws <= 30.0 ? 0 : 1;
}
