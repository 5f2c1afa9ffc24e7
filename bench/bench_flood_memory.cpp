// SPDX-License-Identifier: GPL-3.0-or-later
// A long receive flood in the real window: back-to-back 9-byte replies at the pace of a
// 115200-baud line, with "时间戳" ticked and every frame captured to a file, on an X display
// (an Xvfb of its own when DISPLAY is unset). The window's resident memory is printed once a
// sample period (a minute by default); the run fails when, after the settling period (the
// first two samples), it rises more than 3 MB above where it stood then. The yardstick is the
// same figure read before the flood began.
//
//   bench_flood_memory [--seconds N]   (default 1800; samples every N/30 s, at most 60 s)
#include "BenchArgs.h"
#include "OpenWindow.h"
#include "PacedWriter.h"
#include "ReferenceChecksums.h"
#include "XDisplay.h"
#include "ui/SessionTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace torvane;

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<int> seconds = benchSeconds(argc, argv, 1800);
    if (!seconds) {
        return 1;
    }
    XDisplay display;
    if (!display.isValid()) {
        return 1;
    }
    QApplication app(argc, argv);
    PtyPair pty;
    FrmMain window;
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !openOnPty(window, pty, "115200")) {
        std::fprintf(stderr, "could not open the pty\n");
        return 1;
    }
    window.control<QCheckBox>("TimestampCheck")->setChecked(true);
    QTemporaryDir captureDir;
    const QString capturePath = captureDir.filePath(QStringLiteral("flood.csv"));
    window.sessionTools().setFileNameAsker(
        [&capturePath](const QString&, const QString&) { return capturePath; });
    QTest::mouseClick(window.control<QPushButton>("CaptureButton"), Qt::LeftButton);
    if (!window.sessionTools().capture().isActive()) {
        std::fprintf(stderr, "could not start the capture\n");
        return 1;
    }

    const QByteArray reply = withReferenceCrc(QByteArray::fromHex("01260400002710"));
    const double bytesPerSecond = 115200.0 / 10.0;
    const long periodNs = long(1e9 * double(reply.size()) / bytesPerSecond);
    const long long replies = (long long)(*seconds * bytesPerSecond / double(reply.size()));
    std::atomic<bool> done{false};
    const int fd = pty.masterFd();
    const int sampleSeconds = std::clamp(*seconds / 30, 1, 60);
    const double before = residentMegabytes();
    std::printf("flood of 9-byte replies at 115200 for %d s, time stamps and capture on; "
                "resident memory every %d s; before the flood %.1f MB\n",
                *seconds, sampleSeconds, before);
    std::thread writer([&] {
        writePaced(fd, reply, periodNs, replies, [] {});
        done = true;
    });
    std::vector<double> samples;
    QTimer sample;
    sample.setInterval(sampleSeconds * 1000);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        samples.push_back(residentMegabytes());
        std::printf("  %4d s  %.1f MB\n", int(samples.size()) * sampleSeconds, samples.back());
        if (done) {
            QApplication::quit();
        }
    });
    sample.start();
    QApplication::exec();
    writer.join();
    if (samples.size() < 3) {
        std::fprintf(stderr, "too short a run to judge\n");
        return 1;
    }
    const double settled = samples[1];
    const double highest = *std::max_element(samples.begin() + 1, samples.end());
    const bool flat = highest - settled <= 3.0;
    std::printf("after settling %.1f MB, highest %.1f MB (+%.1f MB; limit +3.0); capture %.0f MB; "
                "%s\n",
                settled, highest, highest - settled,
                double(window.sessionTools().capture().size()) / 1e6, flat ? "flat" : "GROWING");
    return flat ? 0 : 1;
}
