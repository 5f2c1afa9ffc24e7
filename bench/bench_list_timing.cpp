// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a command list with "Delay:N" entries (N = 10 and 50 ms) through the window against
// a pseudo-terminal and measures, on the far side, how far the gaps between frames stray from
// N. Beside it, in the same run, a bare process that does nothing but sleep on a timerfd to
// the same deadlines and write the same frame to a second pty: the same far-side reader
// timestamps both, so the bare loop is the yardstick for what this machine allows right now.
//
//   bench_list_timing [--seconds N]   (default 30 per gap)
#include "BenchArgs.h"
#include "PtyPair.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/timerfd.h>
#include <sys/wait.h>

using namespace torvane;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrameSize = 5;
const char kFrame[kFrameSize] = {0x01, 0x36, 0x00, 0x37, char(0xA0)};

// The yardstick: sleeps to absolute deadlines `gapMs` apart and writes one frame at each.
int bareLoop(const char* device, int gapMs, int seconds) {
    const int fd = ::open(device, O_RDWR | O_NOCTTY);
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, 0);
    if (fd < 0 || timer < 0) {
        return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    qint64 deadline = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    for (int i = 0; i < seconds * 1000 / gapMs; ++i) {
        deadline += qint64(gapMs) * 1'000'000;
        itimerspec when{};
        when.it_value = {time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
        ::timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
        std::uint64_t expiries = 0;
        if (::read(timer, &expiries, sizeof expiries) < 0 ||
            ::write(fd, kFrame, kFrameSize) != kFrameSize) {
            return 1;
        }
    }
    return 0;
}

// Reads both far sides on its own thread, so arrival times do not depend on either writer.
void readFarSides(const int (&fds)[2], const std::atomic<bool>& stop,
                  std::vector<Clock::time_point> (&frames)[2]) {
    int pending[2] = {0, 0};
    while (!stop.load()) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (::poll(p, 2, 100) <= 0) {
            continue;
        }
        const auto now = Clock::now();
        for (int side = 0; side < 2; ++side) {
            if (!(p[side].revents & POLLIN)) {
                continue;
            }
            char buffer[512];
            const ssize_t n = ::read(fds[side], buffer, sizeof buffer);
            for (pending[side] += int(std::max<ssize_t>(n, 0)); pending[side] >= kFrameSize;
                 pending[side] -= kFrameSize) {
                frames[side].push_back(now);
            }
        }
    }
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::lround(p * double(values.size() - 1)));
    return values[index];
}

bool report(const char* who, const std::vector<Clock::time_point>& frames, int gapMs) {
    if (frames.size() < 3) {
        std::printf("  %-9s only %zu frames arrived\n", who, frames.size());
        return false;
    }
    std::vector<double> errors;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        errors.push_back(
            std::chrono::duration<double, std::milli>(frames[i] - frames[i - 1]).count() - gapMs);
    }
    std::printf("  %-9s %5zu gaps, error (ms): median %+.3f, p1 %+.3f, p99 %+.3f, max %+.3f\n", who,
                errors.size(), percentile(errors, 0.5), percentile(errors, 0.01),
                percentile(errors, 0.99), *std::max_element(errors.begin(), errors.end()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 5 && std::string_view(argv[1]) == "--bare") {
        return bareLoop(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    const std::optional<int> chosen = benchSeconds(argc, argv, 30);
    if (!chosen) {
        return 2;
    }
    const int seconds = *chosen;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    FrmMain window;
    window.show();
    bool ok = true;
    for (const int gapMs : {10, 50}) {
        PtyPair workbenchLine;
        PtyPair bareLine;
        if (!workbenchLine.isValid() || !bareLine.isValid()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        qputenv("TORVANE_COM1", workbenchLine.slavePath().toLocal8Bit());
        window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
        window.control<QAbstractButton>("Command32")->click();
        if (!window.port().isOpen()) {
            std::fprintf(stderr, "port did not open\n");
            return 1;
        }
        const QString delay = QStringLiteral("Delay:%1").arg(gapMs);
        auto* list = window.control<QListWidget>("List1");
        list->clear();
        list->addItems({"01 36 00 37 A0 ", delay, "01 3B 00 33 30 ", delay});
        window.control<QLineEdit>("Text22")->setText(QStringLiteral("1000"));

        std::atomic<bool> stop{false};
        std::vector<Clock::time_point> frames[2];
        const int fds[2] = {workbenchLine.masterFd(), bareLine.masterFd()};
        std::thread reader(readFarSides, std::cref(fds), std::cref(stop), std::ref(frames));

        const std::string device = bareLine.slavePath().toStdString();
        const std::string gapText = std::to_string(gapMs);
        const std::string secondsText = std::to_string(seconds);
        const pid_t bare = ::fork();
        if (bare == 0) {
            ::execl("/proc/self/exe", argv[0], "--bare", device.c_str(), gapText.c_str(),
                    secondsText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        window.control<QCheckBox>("Check1")->setChecked(true);
        QTimer::singleShot(seconds * 1000, &app, [&] {
            window.control<QCheckBox>("Check1")->setChecked(false);
            QCoreApplication::exit(
                0); // quit() would close the window, which asks to save the edited list
        });
        QApplication::exec();
        int status = 0;
        ::waitpid(bare, &status, 0);
        stop = true;
        reader.join();
        window.control<QAbstractButton>("Command33")->click();

        std::printf("bench_list_timing: Delay:%d, %d s, gaps timestamped on the far side\n", gapMs,
                    seconds);
        ok = report("workbench", frames[0], gapMs) && ok;
        ok = report("bare loop", frames[1], gapMs) && ok;
    }
    return ok ? 0 : 1;
}
