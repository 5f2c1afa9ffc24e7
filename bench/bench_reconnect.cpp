// SPDX-License-Identifier: GPL-3.0-or-later
// Pulls the line of an open port and brings it back, again and again, while a command list
// runs: COM1 is a link named by TORVANE_COM1; pulling closes the far side of the pty and
// removes the link, bringing it back makes a new pty under the same link, as an adapter
// comes back under its by-id link. Measures the time from the link's return to the port
// being open again (the goal is within 1 s) and, on the far side, that the list goes on
// with the entry after the last one received: no frame lost, none twice.
//
//   bench_reconnect [--cycles N]   (default 100)

#include "FarSideFrames.h"
#include "PtyPair.h"
#include "RunUntil.h"
#include "link/LogModel.h"
#include "link/TransmitQueue.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

using namespace torvane;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 8;
constexpr int kFrameSize = 5;
constexpr int kFramesPerCycle = 3;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Entry i is "01 0i 00 00 ii": its second byte tells which entry the far side got.
QString entry(int index) {
    return QStringLiteral("01 %1 00 00 %2")
        .arg(index + 1, 2, 10, QChar('0'))
        .arg((index + 1) * 17, 2, 16, QChar('0'));
}

// Counts the frames on the far side and checks that each is the entry after the one before,
// across reconnections too.
struct Tally {
    std::vector<Clock::time_point> arrivals;
    qint64 frames = 0;
    qint64 lost = 0;
    qint64 doubled = 0;
    int last = -1;

    void frame(const QByteArray& bytes) {
        const int index = int(quint8(bytes.at(1))) - 1;
        arrivals.push_back(Clock::now());
        ++frames;
        if (last >= 0) {
            const int expected = (last + 1) % kEntries;
            if (index == last) {
                ++doubled;
            } else if (index != expected) {
                lost += (index - expected + kEntries) % kEntries;
            }
        }
        last = index;
    }
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv) {
    int cycles = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--cycles" && i + 1 < argc) {
            cycles = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--cycles N]\n", argv[0]);
            return 2;
        }
    }

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    qputenv("TORVANE_COM1", link.toLocal8Bit());
    QApplication app(argc, argv);

    Tally tally;
    auto pty = std::make_unique<PtyPair>();
    if (!pty->isValid() || !QFile::link(pty->slavePath(), link)) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    auto far = std::make_unique<FarSideFrames>(
        pty->masterFd(), kFrameSize, [&tally](const QByteArray& frame) { tally.frame(frame); });
    FrmMain window;
    window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>("Combo2")->setEditText(QStringLiteral("115200"));
    window.control<QPushButton>("Command32")->click();
    if (!window.port().isOpen()) {
        std::fprintf(stderr, "COM1 did not open\n");
        return 1;
    }
    for (int i = 0; i < kEntries; ++i) {
        window.control<QListWidget>("List1")->addItem(entry(i));
    }
    window.control<QLineEdit>("Text22")->setText(QStringLiteral("20"));
    window.control<QCheckBox>("Check1")->setChecked(true);

    // The reconnection's log line is written once the port is open again.
    Clock::time_point openedAt;
    QObject::connect(&window.sendLog(), &LogModel::prepended, [&] {
        if (window.port().isOpen() && openedAt == Clock::time_point()) {
            openedAt = Clock::now();
        }
    });
    // Frames the workbench counts as sent (the log pane's own counter restarts when it is full).
    qint64 logged = 0;
    QObject::connect(&window.transmitQueue(), &TransmitQueue::written, [&] { ++logged; });
    std::vector<double> reopenMs;
    std::vector<double> firstFrameMs;
    int failures = 0;
    const auto pull = [&] {
        // The port's own report of bytes written comes an event after the far side has them.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        far.reset();
        pty->releaseSlave();
        pty->closeMaster();
        QFile::remove(link);
    };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const qint64 target = tally.frames + kFramesPerCycle;
        if (!runUntil([&] { return tally.frames >= target; }, 5000)) {
            std::fprintf(stderr, "cycle %d: the list did not go on\n", cycle);
            ++failures;
            break;
        }
        pull();
        if (!runUntil([&] { return !window.port().isOpen(); }, 5000)) {
            std::fprintf(stderr, "cycle %d: the loss went unnoticed\n", cycle);
            ++failures;
            break;
        }
        pty = std::make_unique<PtyPair>();
        far = std::make_unique<FarSideFrames>(
            pty->masterFd(), kFrameSize, [&tally](const QByteArray& frame) { tally.frame(frame); });
        const qint64 before = tally.frames;
        openedAt = {};
        QFile::link(pty->slavePath(), link);
        const auto back = Clock::now();
        if (!runUntil([&] { return window.port().isOpen(); }, 5000)) {
            std::fprintf(stderr, "cycle %d: not reconnected within 5 s\n", cycle);
            ++failures;
            break;
        }
        reopenMs.push_back(msBetween(back, openedAt));
        if (!runUntil([&] { return tally.frames > before; }, 5000)) {
            std::fprintf(stderr, "cycle %d: the list did not resume\n", cycle);
            ++failures;
            break;
        }
        firstFrameMs.push_back(msBetween(back, tally.arrivals.at(std::size_t(before))));
    }
    pull();
    runUntil([&] { return !window.port().isOpen(); }, 5000);

    if (!reopenMs.empty()) {
        std::printf("%zu reconnections: port open again after the link returned: median %.2f ms, "
                    "p90 %.2f ms, max %.2f ms\n",
                    reopenMs.size(), percentile(reopenMs, 0.5), percentile(reopenMs, 0.9),
                    *std::max_element(reopenMs.begin(), reopenMs.end()));
        std::printf(
            "first frame of the resumed list on the far side: median %.2f ms, max %.2f ms\n",
            percentile(firstFrameMs, 0.5),
            *std::max_element(firstFrameMs.begin(), firstFrameMs.end()));
    }
    std::printf("far side: %lld frames, %lld lost, %lld twice; counted as sent: %lld frames\n",
                static_cast<long long>(tally.frames), static_cast<long long>(tally.lost),
                static_cast<long long>(tally.doubled), static_cast<long long>(logged));
    const bool slow =
        !reopenMs.empty() && *std::max_element(reopenMs.begin(), reopenMs.end()) > 1000;
    if (failures > 0 || tally.lost > 0 || tally.doubled > 0 || logged != tally.frames || slow) {
        std::printf("FAILED\n");
        return 1;
    }
    return 0;
}
