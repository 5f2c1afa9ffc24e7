// SPDX-License-Identifier: GPL-3.0-or-later
// The idle window, its port open on a pty (COM1 named by TORVANE_COM1), while another
// program opens and closes pseudo-terminals 20 times a second, beside the same window
// without that churn: a change to an unrelated device should cost nothing measurable (the
// goal is at most 0.5 % of a core). Also counts how often the window listed the serial
// devices. Runs the pair three times, alternating.
//
//   bench_device_churn [--seconds N]   (default 10 per run)

#include "BenchArgs.h"
#include "CpuTime.h"
#include "PtyPair.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;

namespace {

constexpr int kChurnPerSecond = 20;

// The churning program: '1' on `control` starts, '0' stops, the end of `control` ends it.
// While on, a pseudo-terminal pair is made and closed every 1/20 s.
void churn(int control) {
    bool on = false;
    const auto period = std::chrono::microseconds(1'000'000 / kChurnPerSecond);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        int waitMs = -1;
        if (on) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                next - std::chrono::steady_clock::now());
            waitMs = std::max<int>(0, int(left.count()));
        }
        pollfd fd{control, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) > 0) {
            char command = 0;
            if (::read(control, &command, 1) != 1) {
                return;
            }
            on = command == '1';
            next = std::chrono::steady_clock::now();
            continue;
        }
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            ::close(slave);
            ::close(master);
        }
        next += period;
    }
}

struct Run {
    double cpuPercent;
    int listings;
};

Run idle(int seconds, const int& listings) {
    const int listedBefore = listings;
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return {100.0 * cpu / wall, listings - listedBefore};
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<int> seconds = benchSeconds(argc, argv, 10);
    if (!seconds) {
        return 1;
    }
    // Forked before any thread is started.
    int control[2];
    if (::pipe(control) != 0) {
        return 1;
    }
    const pid_t churner = ::fork();
    if (churner == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(control[1]);
        churn(control[0]);
        ::_exit(0);
    }
    ::close(control[0]);
    const auto command = [&](char c) { return ::write(control[1], &c, 1) == 1; };

    QApplication app(argc, argv);
    PtyPair line;
    if (!line.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    qputenv("TORVANE_COM1", line.slavePath().toLocal8Bit());
    int listings = 0;
    SerialDeviceSource devices = SerialDeviceSource::system();
    devices.listDevices = [&listings, list = devices.listDevices] {
        ++listings;
        return list();
    };
    FrmMain window(std::move(devices));
    window.show();
    window.findChild<QComboBox*>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("COM1"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command32")), Qt::LeftButton);
    if (!window.port().isOpen()) {
        std::fprintf(stderr, "COM1 did not open on %s\n", qPrintable(line.slavePath()));
        return 1;
    }
    std::printf("window started and COM1 opened: %d device listings\n", listings);
    idle(1, listings); // settle

    std::printf("idle window, COM1 open on %s, %d s per run (%% of one core)\n",
                qPrintable(line.slavePath()), *seconds);
    std::printf("%-5s %14s %10s %14s %10s\n", "run", "without churn", "listings", "pty churn 20/s",
                "listings");
    for (int run = 1; run <= 3; ++run) {
        const Run quiet = idle(*seconds, listings);
        if (!command('1')) {
            return 1;
        }
        const Run churning = idle(*seconds, listings);
        if (!command('0')) {
            return 1;
        }
        std::printf("%-5d %13.2f%% %10d %13.2f%% %10d\n", run, quiet.cpuPercent, quiet.listings,
                    churning.cpuPercent, churning.listings);
    }
    ::close(control[1]);
    ::waitpid(churner, nullptr, 0);
    return 0;
}
