// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks "握手" through a real X server (xdotool sends the button press and release to an
// Xvfb of its own when DISPLAY is unset) and measures, per click, from the press event
// reaching the window to the first byte of the request on the far side of the pty. Beside
// it, the in-process part: from the same press to the port handing the bytes to its driver.
//
//   bench_click_to_wire [--clicks N]   (default 200)
#include "OpenWindow.h"
#include "XDisplay.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

using namespace torvane;

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

// Times the button's presses as the window receives them.
class PressClock : public QObject {
public:
    explicit PressClock(QWidget* button) : m_button(button) {}
    std::vector<Clock::time_point> presses;
    std::vector<Clock::time_point> releases;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Presses closer than the double-click interval arrive as double clicks.
        if (watched == m_button && (event->type() == QEvent::MouseButtonPress ||
                                    event->type() == QEvent::MouseButtonDblClick)) {
            presses.push_back(Clock::now());
        }
        if (watched == m_button && event->type() == QEvent::MouseButtonRelease) {
            releases.push_back(Clock::now());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_button;
};

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int clicks = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--clicks") {
            clicks = std::max(1, QByteArray(argv[i + 1]).toInt());
        }
    }
    XDisplay display;
    if (!display.isValid()) {
        return 1;
    }
    QApplication app(argc, argv);
    FrmMain window;
    window.move(0, 0);
    window.show();
    PtyPair pty;
    if (!QTest::qWaitForWindowExposed(&window) || !openOnPty(window, pty)) {
        std::fprintf(stderr, "the window or the port did not open\n");
        return 1;
    }
    QPushButton* handshake = nullptr;
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("握手") && button->isVisible()) {
            handshake = button;
        }
    }
    if (handshake == nullptr) {
        std::fprintf(stderr, "no visible 握手 button\n");
        return 1;
    }
    PressClock pressClock(handshake);
    handshake->installEventFilter(&pressClock);
    std::vector<Clock::time_point> handed;
    QObject::connect(&window.port(), &CommPort::bytesWritten, [&] {
        if (handed.size() < pressClock.presses.size()) {
            handed.push_back(Clock::now());
        }
    });

    // The far side: every read is timestamped; a press's request is the first read after it.
    std::atomic<bool> stop{false};
    std::mutex arrivalsLock;
    std::vector<Clock::time_point> arrivals;
    std::thread reader([&] {
        // The far side stands for a device, which timestamps on arrival: where allowed it runs
        // ahead of everything else on a busy machine.
        const sched_param priority{1};
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) {
            std::fprintf(stderr, "far side runs without real-time priority\n");
        }
        char buffer[512];
        while (!stop) {
            pollfd p{pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const auto now = Clock::now();
            if (::read(pty.masterFd(), buffer, sizeof buffer) > 0) {
                const std::lock_guard lock(arrivalsLock);
                arrivals.push_back(now);
            }
        }
    });

    const QPoint centre = handshake->mapToGlobal(handshake->rect().center());
    std::thread clicker([&] {
        const std::string move =
            "xdotool mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y());
        if (std::system(move.c_str()) != 0) {
            std::fprintf(stderr, "xdotool failed (is the xdotool package installed?)\n");
            return;
        }
        for (int i = 0; i < clicks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (std::system("xdotool click 1") != 0) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    QTimer finish;
    finish.setInterval(100);
    QObject::connect(&finish, &QTimer::timeout, [&] {
        const std::lock_guard lock(arrivalsLock);
        if (handed.size() >= std::size_t(clicks) && !arrivals.empty() &&
            arrivals.back() > pressClock.presses.back()) {
            app.quit();
        }
    });
    finish.start();
    QTimer::singleShot(std::max(10'000, clicks * 500), &app, &QApplication::quit);
    QApplication::exec();
    clicker.join();
    stop = true;
    reader.join();

    const std::size_t n = pressClock.presses.size();
    std::vector<double> toWire;
    std::vector<double> toDriver;
    std::vector<double> toRelease;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto press = pressClock.presses[i];
        const auto next = i + 1 < n ? pressClock.presses[i + 1] : Clock::time_point::max();
        const auto arrival = std::lower_bound(arrivals.begin(), arrivals.end(), press);
        if (arrival != arrivals.end() && *arrival < next) {
            toWire.push_back(ms(*arrival - press));
        }
        if (i < pressClock.releases.size()) {
            toRelease.push_back(ms(pressClock.releases[i] - press));
        }
        if (i < handed.size()) {
            toDriver.push_back(ms(handed[i] - press));
        }
    }
    std::printf("click on 握手 through X display %s: %zu presses, %zu requests on the wire\n",
                qgetenv("DISPLAY").constData(), pressClock.presses.size(), toWire.size());
    std::printf("  press -> first byte on the far side (ms): median %.3f, p90 %.3f, max %.3f\n",
                percentile(toWire, 0.5), percentile(toWire, 0.9),
                toWire.empty() ? 0.0 : *std::max_element(toWire.begin(), toWire.end()));
    std::printf("  press -> bytes handed to the driver, in process (ms): median %.3f, p90 %.3f\n",
                percentile(toDriver, 0.5), percentile(toDriver, 0.9));
    std::printf("  of which press -> release reaching the window (ms): median %.3f, p90 %.3f\n",
                percentile(toRelease, 0.5), percentile(toRelease, 0.9));
    return toWire.size() == std::size_t(clicks) ? 0 : 2;
}
