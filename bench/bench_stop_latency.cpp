// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a command list with "Delay:1" entries through the window against a pseudo-terminal
// whose far side reads at the pace of a 9600 baud line (960 bytes a second), then measures:
//   - after the run is unticked, how long frames it queued keep reaching the far side;
//   - with the run going, the time from a click on "立即停止" to its bytes on the far side,
//     against the target of 50 ms plus the line time of what the driver already held;
//   - for each of the two drops (the untick, the stop), the list frames the send log shows as
//     sent, the frames the drop note counts and, of them, those already handed to the driver
//     (M), against the whole frames that reached the far side: it must lie between the logged
//     frames less M and the logged frames.
//
//   bench_stop_latency [--seconds N] [--via tcp|rfc2217]   (default 20: the replay before each
//   measurement; --via puts ser2net between the window and the line)

#include "BenchArgs.h"
#include "PtyPair.h"
#include "ReferenceChecksums.h"
#include "RunUntil.h"
#include "Ser2net.h"
#include "link/LinkSession.h"
#include "link/TransmitQueue.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

using namespace torvane;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLineBytesPerSecond = 960.0;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The far side: reads no faster than the line would deliver, and notes when each byte came.
class PacedReader {
public:
    explicit PacedReader(int fd) : m_fd(fd), m_thread([this] { run(); }) {}
    ~PacedReader() {
        m_stop = true;
        m_thread.join();
    }
    // Arrival time of the first occurrence of `pattern` at or after byte `from`.
    std::optional<Clock::time_point> arrivalOf(const QByteArray& pattern, qsizetype from) {
        const std::lock_guard lock(m_mutex);
        const qsizetype at = m_bytes.indexOf(pattern, from);
        if (at < 0) {
            return std::nullopt;
        }
        return m_times[std::size_t(at + pattern.size() - 1)];
    }
    qsizetype received() {
        const std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }
    QByteArray bytes(qsizetype from, qsizetype to) {
        const std::lock_guard lock(m_mutex);
        return m_bytes.mid(from, to - from);
    }
    Clock::time_point lastArrival() {
        const std::lock_guard lock(m_mutex);
        return m_times.empty() ? Clock::time_point() : m_times.back();
    }

private:
    void run() {
        const auto start = Clock::now();
        double consumed = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto now = Clock::now();
            const double allowed = kLineBytesPerSecond * msBetween(start, now) / 1000.0 - consumed;
            if (allowed < 1) {
                continue;
            }
            char buffer[512];
            const ssize_t n =
                ::read(m_fd, buffer, std::min<std::size_t>(sizeof buffer, std::size_t(allowed)));
            if (n <= 0) {
                // An idle line carries nothing: the pace restarts from here.
                consumed = kLineBytesPerSecond * msBetween(start, now) / 1000.0;
                continue;
            }
            consumed += double(n);
            const std::lock_guard lock(m_mutex);
            m_bytes.append(buffer, n);
            m_times.insert(m_times.end(), std::size_t(n), now);
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QByteArray m_bytes;
    std::vector<Clock::time_point> m_times;
    std::thread m_thread;
};

// One drop and the frames around it.
struct DropTally {
    const char* what;
    int logged = 0;  // list frames the send log shows as sent
    int dropped = 0; // frames the drop note counts
    int handed = 0;  // of them: handed to the driver, perhaps never sent
    qsizetype farFrom = 0;
    qsizetype farTo = 0;
};

// Whole frames of `frames` in `bytes`; a frame cut short is not one.
int wholeFrames(QByteArrayView bytes, const QList<QByteArray>& frames) {
    int count = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto whole = std::find_if(frames.begin(), frames.end(), [&](const QByteArray& f) {
            return bytes.sliced(at).startsWith(f);
        });
        if (whole == frames.end()) {
            ++at;
            continue;
        }
        ++count;
        at += whole->size();
    }
    return count;
}

int unreadOnFarSide(int fd) {
    int count = 0;
    ::ioctl(fd, FIONREAD, &count);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    // --via tcp|rfc2217: the window reaches the line through ser2net on loopback, as through a
    // serial device server; the stop then also pays the network's round trip.
    QString via;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--via" && i + 1 < argc) {
            via = QString::fromLatin1(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!via.isEmpty() && via != QLatin1String("tcp") && via != QLatin1String("rfc2217")) {
        std::fprintf(stderr, "--via takes tcp or rfc2217\n");
        return 2;
    }
    const std::optional<int> chosen = benchSeconds(int(rest.size()), rest.data(), 20);
    if (!chosen) {
        return 2;
    }
    const int seconds = *chosen;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    std::unique_ptr<Ser2net> server;
    if (via.isEmpty()) {
        qputenv("TORVANE_COM1", pty.slavePath().toLocal8Bit());
    } else {
        server = std::make_unique<Ser2net>(
            via == QLatin1String("rfc2217") ? QStringLiteral("telnet(rfc2217)") : QString(),
            pty.slavePath(), QStringLiteral("9600n81"));
        if (Ser2net::program().isEmpty() || !server->start()) {
            std::fprintf(stderr, "ser2net did not start\n");
            return 1;
        }
        qputenv("TORVANE_COM1", server->url(via).toLocal8Bit());
    }

    QApplication app(argc, argv);
    FrmMain window;
    window.show();
    window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>("Combo2")->setEditText(QStringLiteral("9600"));
    window.control<QAbstractButton>("Command32")->click();
    // A network port stands once its server answered.
    runUntil([&] { return window.port().isOpen(); }, 5000);
    if (!window.port().isOpen()) {
        std::fprintf(stderr, "port did not open\n");
        return 1;
    }
    window.control<QListWidget>("List1")->addItems(
        {"01 36 00 37 A0 ", "Delay:1", "01 3B 00 33 30 ", "Delay:1"});
    const QList<QByteArray> listFrames{QByteArray::fromHex("01360037A0"),
                                       QByteArray::fromHex("013B003330")};
    window.control<QLineEdit>("Text22")->setText(QStringLiteral("1"));
    auto* run = window.control<QCheckBox>("Check1");
    const QByteArray stopFrame = withReferenceCrc(QByteArray::fromHex("013C00"));

    PacedReader farSide(pty.masterFd());
    Clock::time_point unticked;
    Clock::time_point clicked;
    qsizetype receivedAtClick = 0;
    int heldAtClick = 0;
    qint64 queuedAtClick = 0;
    double drainAfterUntick = 0;
    DropTally drops[2]{{"untick"}, {"stop"}};
    DropTally* drop = &drops[0];
    QObject::connect(&window.session(), &LinkSession::frameWritten,
                     [&](const Transmission& transmission) {
                         if (listFrames.contains(transmission.outgoing)) {
                             ++drop->logged;
                         }
                     });
    QObject::connect(&window.session(), &LinkSession::framesDropped, [&](int frames, int handed) {
        drop->dropped += frames;
        drop->handed += handed;
    });

    run->setChecked(true);
    QTimer::singleShot(seconds * 1000, &app, [&] {
        run->setChecked(false);
        unticked = Clock::now();
        // Let what the run left drain, then run again and stop with the button.
        QTimer::singleShot(3000, &app, [&] {
            drainAfterUntick = std::max(0.0, msBetween(unticked, farSide.lastArrival()));
            drops[0].farTo = drops[1].farFrom = farSide.received();
            drop = &drops[1];
            run->setChecked(true);
            QTimer::singleShot(seconds * 1000, &app, [&] {
                heldAtClick = unreadOnFarSide(pty.masterFd());
                queuedAtClick = window.transmitQueue().queuedBytes();
                receivedAtClick = farSide.received();
                clicked = Clock::now();
                window.control<QAbstractButton>("Command23")->click();
                run->setChecked(false);
                // quit() would close the window, which asks to save the edited list.
                QTimer::singleShot(3000, &app, [] { QCoreApplication::exit(0); });
            });
        });
    });
    app.exec();
    drops[1].farTo = farSide.received();

    const auto stopArrived = farSide.arrivalOf(stopFrame, receivedAtClick);
    std::printf(
        "bench_stop_latency: %d s of Delay:1 replay at 9600 baud (far side reads 960 B/s)%s\n",
        seconds,
        via.isEmpty() ? "" : qPrintable(QStringLiteral(", through ser2net (%1)").arg(via)));
    std::printf("  port window: %lld bytes (100 ms of line)\n",
                static_cast<long long>(window.transmitQueue().capacity()));
    std::printf("  frames still reaching the far side after the run was unticked: %.1f ms\n",
                drainAfterUntick);
    if (!stopArrived) {
        std::printf("  the stop never reached the far side\n");
        return 1;
    }
    const double latency = msBetween(clicked, *stopArrived);
    const double heldLineMs = 1000.0 * heldAtClick / kLineBytesPerSecond;
    std::printf("  at the click: driver held %d bytes (%.1f ms of line), queue held %lld bytes\n",
                heldAtClick, heldLineMs, static_cast<long long>(queuedAtClick));
    std::printf("  click to stop on the far side: %.1f ms (target <= 50 ms + %.1f ms = %.1f ms)\n",
                latency, heldLineMs, 50.0 + heldLineMs);
    bool truthful = true;
    for (const DropTally& tally : drops) {
        const int far = wholeFrames(farSide.bytes(tally.farFrom, tally.farTo), listFrames);
        const bool within = far >= tally.logged - tally.handed && far <= tally.logged;
        truthful = truthful && within;
        std::printf("  %s: %d frames logged as sent, %d dropped (M = %d handed to the driver), "
                    "%d whole on the far side: %s\n",
                    tally.what, tally.logged, tally.dropped, tally.handed, far,
                    within ? "within [logged - M, logged]" : "OUTSIDE [logged - M, logged]");
    }
    return truthful ? 0 : 1;
}
