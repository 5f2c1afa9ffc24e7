// SPDX-License-Identifier: GPL-3.0-or-later
// The live monitor's cost against the simulator, each figure beside its yardstick:
// 1. CPU: the window polling all eight quantities every 10 ms, monitor page shown, span one
//    hour, against a minimal poller (blocking writes and reads, nothing drawn) asking the
//    same requests at the same period. Goal: at most 3 times the minimal poller.
// 2. Memory: RSS every 10 s of that run (every 5 minutes in runs over 10 minutes), and the
//    bytes the sample rings hold against their bound (MonitorCharts::kRingCapacity samples
//    per series). "--seconds 3600" fills the one-hour span.
// 3. Line speed: polls per second at a period of 0 ("as fast as the line allows") at 115200
//    and 9600, against what the line time of request and reply allows (goal: 90 %). The
//    simulator's pseudo-terminal does not pace bytes to the baud rate, so above 100 % means
//    the poller itself adds no wait between a reply and the next query.
// Exits 1 when a goal is missed.
// Usage: bench_monitor [--seconds N] [--span S] (the CPU run, default 20 s, of which the minimal
// poller runs at most a minute; the span shown, default 3600 s)
#include "BenchArgs.h"
#include "CpuTime.h"
#include "OpenWindow.h"
#include "SimulatorProcess.h"

#include "tools/PollRound.h"
#include "ui/monitor/MonitorCharts.h"
#include "ui/monitor/MonitorPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

using namespace torvane;

namespace {

double rssMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

struct MinimalRun {
    double cpuPercent = -1;
    double pollsPerSecond = 0;
};

// Nothing but the requests: write, read the whole reply, next; at a period, sleep to the next
// round (period 0: none).
MinimalRun minimalPoller(int seconds, int periodMs, QList<quint8> codes) {
    SimulatorProcess sim;
    if (!sim.start({})) {
        return {};
    }
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double before = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    qint64 polls = 0;
    while (wall.elapsed() < qint64(seconds) * 1000) {
        for (const quint8 code : codes) {
            QByteArray request;
            request.append(char(1)).append(char(code)).append(char(0));
            const qsizetype size = code == 0x42 ? 10 : 9;
            polls += sim.exchange(BuildFrame(request, ProtocolMode::Rtu), size).size() == size;
        }
        if (periodMs > 0) {
            next.tv_nsec += periodMs * 1'000'000L;
            while (next.tv_nsec >= 1'000'000'000) {
                next.tv_nsec -= 1'000'000'000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    return {(cpuSeconds(RUSAGE_SELF) - before) / elapsed * 100.0, double(polls) / elapsed};
}

bool openAt(FrmMain& window, const QString& path, int baud) {
    qputenv("TORVANE_COM1", path.toLocal8Bit());
    if (window.port().isOpen()) {
        QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command33")), Qt::LeftButton);
    }
    window.control<QComboBox>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>(QStringLiteral("Combo2"))->setEditText(QString::number(baud));
    QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command32")), Qt::LeftButton);
    return window.port().isOpen() && window.port().baudRate() == baud;
}

void choose(MonitorPage& page, const QStringList& boxes) {
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        if (box->objectName() != QStringLiteral("MonitorLogFrames") &&
            box->objectName() != QStringLiteral("MonitorAutoScale")) {
            box->setChecked(boxes.contains(box->objectName()));
        }
    }
}

// Runs the event loop for `ms`. QTest::qWait sleeps 10 ms between its passes, which would
// hold every reply back and make the window look ten times slower than it is.
void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // --span S picks the shown span (seconds, as the page offers them; default one hour): at
    // 60 the view is full after a minute, as a one-hour view is after an hour.
    int spanSeconds = 3600;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--span" && i + 1 < argc) {
            spanSeconds = std::atoi(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    const std::optional<int> seconds = benchSeconds(int(rest.size()), rest.data(), 20);
    if (!seconds) {
        return 2;
    }
    const MinimalRun minimal =
        minimalPoller(std::min(*seconds, 60), 10, {0x36, 0x37, 0x39, 0x58, 0x5A, 0x3B, 0x42});
    const double yardstick = minimal.cpuPercent;
    if (yardstick < 0) {
        std::fprintf(stderr, "could not start the simulator\n");
        return 1;
    }
    std::printf("minimal poller, 7 requests every 10 ms: %.2f %% of one core, %.0f replies/s\n",
                yardstick, minimal.pollsPerSecond);
    const MinimalRun flat = minimalPoller(5, 0, {0x37});
    std::printf("minimal poller, period 0: %.0f replies/s on this machine now\n",
                flat.pollsPerSecond);

    SimulatorProcess sim;
    if (!sim.start({}, false)) {
        std::fprintf(stderr, "could not start the simulator\n");
        return 1;
    }
    FrmMain window;
    window.show();
    if (!openAt(window, sim.path, 115200)) {
        std::fprintf(stderr, "could not open the simulator's line\n");
        return 1;
    }
    auto* page = window.control<MonitorPage>(QStringLiteral("MonitorPage"));
    // The page sits in a tab of its own, inside whatever frames the tab: a hidden page draws
    // nothing and would make the monitor look cheap.
    auto* tabs = window.control<QTabWidget>(QStringLiteral("SSTab1"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(page)) {
            tabs->setCurrentIndex(i);
        }
    }
    if (!page->charts().isVisible()) {
        std::fprintf(stderr, "the monitor's charts are not shown\n");
        return 1;
    }
    choose(*page,
           {QStringLiteral("MonitorSpeed"), QStringLiteral("MonitorAbsolute"),
            QStringLiteral("MonitorRelative"), QStringLiteral("MonitorClosedLoopAbsolute"),
            QStringLiteral("MonitorClosedLoopRelative"), QStringLiteral("MonitorMotionStatus"),
            QStringLiteral("MonitorInputs"), QStringLiteral("MonitorFollowingError")});
    auto* span = page->findChild<QComboBox*>(QStringLiteral("MonitorSpan"));
    span->setCurrentIndex(span->findData(spanSeconds));
    if (span->currentIndex() < 0) {
        std::fprintf(stderr, "the page offers no span of %d s\n", spanSeconds);
        return 2;
    }
    page->findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(10);
    qint64 polls = 0;
    QObject::connect(&page->round(), &PollRound::sampled, [&polls] { ++polls; });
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
    QTimer memory;
    QElapsedTimer wall;
    double cpuAtLast = 0;
    qint64 wallAtLast = 0;
    QObject::connect(&memory, &QTimer::timeout, [&] {
        // CPU since the last line too: a cost that grows with the samples held shows here.
        const double cpuNow = cpuSeconds(RUSAGE_SELF);
        const qint64 wallNow = wall.nsecsElapsed();
        std::printf("  %5.0f s: RSS %.1f MB, samples held %lld (%.1f MB), CPU %.2f %%\n",
                    double(wallNow) / 1e9, rssMegabytes(), qint64(page->charts().sampleCount()),
                    double(page->charts().bytesHeld()) / 1048576.0,
                    (cpuNow - cpuAtLast) / (double(wallNow - wallAtLast) / 1e9) * 100.0);
        cpuAtLast = cpuNow;
        wallAtLast = wallNow;
        std::fflush(stdout);
    });

    runEventLoop(1000);
    const qint64 redrawsBefore = page->charts().redraws();
    const qint64 pollsBefore = polls;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    wall.start();
    cpuAtLast = cpuBefore;
    memory.start(*seconds > 600 ? 300'000 : 10'000);
    runEventLoop(*seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / elapsed * 100.0;
    memory.stop();
    reverse.stop();
    page->stopPolling();
    window.SendComm(BuildFrame(QByteArray::fromHex("013C00"), ProtocolMode::Rtu));
    const int series = 12; // seven quantities, the inputs as five lines, the error
    std::printf("monitor, 8 quantities every 10 ms, span %d s: CPU %.2f %% of one core; minimal "
                "poller, same requests: %.2f %% (%.1fx, goal <= 3x); %.1f redraws/s, %.0f "
                "samples/s, %lld timeouts\n",
                spanSeconds, cpu, yardstick, cpu / yardstick,
                double(page->charts().redraws() - redrawsBefore) / elapsed,
                double(polls - pollsBefore) / elapsed, page->round().timeouts());
    std::printf(
        "memory bound: %lld samples x %zu bytes per series = %.1f MB, %d series = %.1f MB; "
        "held now %.1f MB\n",
        qint64(MonitorCharts::kRingCapacity), sizeof(Sample),
        double(MonitorCharts::kRingCapacity * qsizetype(sizeof(Sample))) / 1048576.0, series,
        double(series * MonitorCharts::kRingCapacity * qsizetype(sizeof(Sample))) / 1048576.0,
        double(page->charts().bytesHeld()) / 1048576.0);
    bool met = cpu <= 3 * yardstick;

    // As fast as the line allows: one quantity, period 0.
    choose(*page, {QStringLiteral("MonitorAbsolute")});
    page->findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(0);
    for (const int baud : {115200, 9600}) {
        if (!openAt(window, sim.path, baud)) {
            std::fprintf(stderr, "could not reopen at %d\n", baud);
            return 1;
        }
        page->startPolling();
        runEventLoop(500);
        const qint64 from = polls;
        QElapsedTimer run;
        run.start();
        runEventLoop(5000);
        const double rate = double(polls - from) / (double(run.nsecsElapsed()) / 1e9);
        page->stopPolling();
        // 5-byte request and 9-byte reply, 10 bits a byte.
        const double lineRate = double(baud) / (10.0 * (5 + 9));
        std::printf("period 0 at %d baud: %.0f polls/s; line time of request + reply allows "
                    "%.0f/s (%.0f %%, goal >= 90 %%); minimal poller %.0f/s\n",
                    baud, rate, lineRate, 100.0 * rate / lineRate, flat.pollsPerSecond);
        met = met && rate >= 0.9 * lineRate;
    }
    return met ? 0 : 1;
}
