// SPDX-License-Identifier: GPL-3.0-or-later
// Floods the workbench's port at the pace of a 115200-baud line with back-to-back 9-byte
// replies and reports the UI thread's CPU time per second of traffic, and whether every byte
// was counted; with --capture every reply also goes to a CSV capture file.
// Usage: bench_receive_flood [--seconds N] [--capture]
#include "CpuTime.h"
#include "OpenWindow.h"
#include "PacedWriter.h"
#include "ReferenceChecksums.h"
#include "ui/SessionTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace torvane;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int seconds = 10;
    bool capture = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--seconds" && i + 1 < argc) {
            // An unparsable value gives 0 from toInt, and 0 seconds asks the writer for no replies
            // at all.
            seconds = QByteArray(argv[i + 1]).toInt();
        } else if (QByteArray(argv[i]) == "--capture") {
            capture = true;
        }
    }
    PtyPair pty;
    FrmMain window;
    window.show();
    if (!openOnPty(window, pty, QStringLiteral("115200"))) {
        std::fprintf(stderr, "could not open the pty\n");
        return 1;
    }
    QTemporaryDir captureDir;
    const QString capturePath = captureDir.filePath(QStringLiteral("flood.csv"));
    if (capture) {
        window.sessionTools().setFileNameAsker(
            [&capturePath](const QString&, const QString&) { return capturePath; });
        QTest::mouseClick(window.control<QPushButton>(QStringLiteral("CaptureButton")),
                          Qt::LeftButton);
        // The click alone has to start the capture, with the asker supplying the path, or the run
        // stops with exit code 1 before any traffic.
        if (!window.sessionTools().capture().isActive()) {
            std::fprintf(stderr, "could not start the capture\n");
            return 1;
        }
    }
    // Label45 resets with its log; sum what the counter gained between resets.
    qint64 counted = 0;
    qint64 last = 0;
    QObject::connect(&window.receiveLog(), &LogModel::byteCountChanged, [&](qint64 count) {
        // A count below the last one means the counter restarted, and everything since the restart
        // is new. For example, with last at 900 and a new count of 40, the sum gains 40, not -860.
        counted += count >= last ? count - last : count;
        last = count;
    });

    const QByteArray reply = withReferenceCrc(QByteArray::fromHex("01260400002710"));
    // Each byte takes ten bit times on the line, so the line carries 11520 bytes a second.
    const double bytesPerSecond = 115200.0 / 10.0;
    // For the 9-byte reply this gives 9 / 11520 s, which is 781250 ns between replies.
    const long periodNs = long(1e9 * reply.size() / bytesPerSecond);
    std::atomic<qint64> written{0};
    std::atomic<bool> done{false};
    const int fd = pty.masterFd();
    // RUSAGE_THREAD measures only the thread that runs the event loop, so the writer thread's own
    // CPU time is not counted.
    const double cpuBefore = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    std::thread writer([&] {
        // With the default 10 seconds this is 12800 replies. `written` grows one reply at a time
        // from the writer thread, which is why it is atomic.
        writePaced(fd, reply, periodNs, qint64(seconds * bytesPerSecond / reply.size()),
                   [&] { written += reply.size(); });
        done = true;
    });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The loop ends once the writer has finished and either every written byte has been
        // counted or the wall clock passes seconds + 3 s (13 s by default). Any shortfall is then
        // reported as lost.
        if (done && (counted >= written || wall.elapsed() > (seconds + 3) * 1000)) {
            app.quit();
        }
    });
    poll.start();
    QApplication::exec();
    writer.join();
    const double cpu = cpuSeconds(RUSAGE_THREAD) - cpuBefore;
    // Traffic time comes from the bytes actually written, not from the requested seconds.
    const double traffic = double(written) / bytesPerSecond;
    std::printf("115200 baud flood of %d-byte replies for %.1f s of traffic%s\n", int(reply.size()),
                traffic, capture ? ", capture on" : "");
    std::printf("  UI thread CPU: %.3f s, %.2f%% of one core per second of traffic\n", cpu,
                100.0 * cpu / traffic);
    if (capture) {
        std::printf("  capture file: %lld bytes\n",
                    (long long)window.sessionTools().capture().size());
    }
    std::printf("  bytes written %lld, bytes counted %lld, lost %lld\n", (long long)written.load(),
                (long long)counted, (long long)(written - counted));
    // Exit code 2 means the counted bytes differ from the written ones.
    return counted == written ? 0 : 2;
}
