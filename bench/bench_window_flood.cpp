// SPDX-License-Identifier: GPL-3.0-or-later
// The receive flood where users see it: the workbench's window on a real X display (Xvfb of
// its own when DISPLAY is unset) takes back-to-back 9-byte replies (19 as ASC) at the pace of a
// 115200-baud line, then at 8 times the bytes, while a minimal receiver (poll and read, nothing
// else) takes the same flood on a pty of its own in the same run. Each runs in a process of its own
// and reports the CPU time of all its threads per second of traffic and the bytes it lost. The
// window also reports the longest an event posted to it waited during the flood: how long a
// click would. With --asc the replies are ASC frames and the window reads Modbus ASC; with
// --stamps-capture the window puts time stamps in its logs and records every reply to a
// capture file (the minimal receiver stays as it is: it is the yardstick).
//
//   bench_window_flood [--seconds N] [--asc] [--stamps-capture]   (default 10 s per speed)
#include "CpuTime.h"
#include "OpenWindow.h"
#include "PacedWriter.h"
#include "ReferenceChecksums.h"
#include "XDisplay.h"

#include "ui/SessionTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace torvane;

namespace {

constexpr double kBaseBytesPerSecond = 115200.0 / 10.0;

struct Options {
    int seconds = 10;
    bool asc = false;
    bool stampsAndCapture = false;
};

// The reply the flood repeats: the same answer as an RTU or an ASC frame.
QByteArray floodReply(bool asc) {
    const QByteArray answer = QByteArray::fromHex("01260400002710");
    return asc ? BuildFrame(answer, ProtocolMode::Asc) : withReferenceCrc(answer);
}

// A receiver's report: its own CPU seconds between "start" and "stop", and the bytes it took.
struct Report {
    double cpu = 0;
    long long bytes = 0;
};

// One line each way between the bench and a receiver process: the bench says "start",
// "stop" and "count N" (the flood wrote N bytes: report once they are in, or after 3 s);
// and "quit"; the receiver says "ready", then "cpu S" after stop and "bytes N" after count.
class Channel {
public:
    Channel() = default;
    Channel(int in, int out) : m_in(in), m_out(out) {}
    void say(const char* line) const {
        const std::string text = std::string(line) + '\n';
        [[maybe_unused]] const ssize_t n = ::write(m_out, text.data(), text.size());
    }
    // The next line, or nothing when the other side is gone.
    std::optional<std::string> hear() {
        for (;;) {
            if (const auto end = m_pending.find('\n'); end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return line;
            }
            char buffer[256];
            const ssize_t n = ::read(m_in, buffer, sizeof buffer);
            if (n <= 0) {
                return std::nullopt;
            }
            m_pending.append(buffer, size_t(n));
        }
    }
    int in() const { return m_in; }
    void close() const {
        ::close(m_in);
        ::close(m_out);
    }

private:
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

struct Child {
    pid_t pid = -1;
    Channel channel;
};

template <typename Body> Child spawn(Body body) {
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::_exit(body(Channel(toChild[0], fromChild[1])));
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    return {pid, Channel(fromChild[0], toChild[1])};
}

// Poll and read, nothing else: what any program receiving the line has to spend.
int minimalReceiver(Channel channel, const std::string& slave) {
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return 1;
    }
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    channel.say("ready");
    long long bytes = 0;
    long long expected = -1;
    double cpuAtStart = 0;
    timespec countAsked{};
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {channel.in(), POLLIN, 0}};
        if (::poll(fds, 2, expected >= 0 ? 10 : -1) < 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes += n;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(channel.in(), buffer, sizeof buffer);
            if (n <= 0) {
                return 0;
            }
            pending.append(buffer, size_t(n));
            for (auto end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "quit") {
                    return 0;
                }
                if (line == "start") {
                    cpuAtStart = cpuSeconds(RUSAGE_SELF);
                } else if (line == "stop") {
                    channel.say(
                        ("cpu " + std::to_string(cpuSeconds(RUSAGE_SELF) - cpuAtStart)).c_str());
                } else if (line.rfind("count ", 0) == 0) {
                    expected = std::stoll(line.substr(6));
                    clock_gettime(CLOCK_MONOTONIC, &countAsked);
                }
            }
        }
        if (expected >= 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (bytes >= expected || now.tv_sec - countAsked.tv_sec > 3) {
                channel.say(("bytes " + std::to_string(bytes)).c_str());
                expected = -1;
            }
        }
    }
}

// The workbench's window, shown on the X display, with COM1 open on `slave` at 115200.
int workbenchReceiver(Channel channel, const std::string& slave, const Options& options, int argc,
                      char** argv) {
    QApplication app(argc, argv);
    FrmMain window;
    window.move(0, 0);
    window.show();
    qputenv("TORVANE_COM1", QByteArray::fromStdString(slave));
    window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    window.control<QComboBox>("Combo2")->setEditText(QStringLiteral("115200"));
    if (options.asc) {
        window.control<QComboBox>("Combo7")->setCurrentText(QStringLiteral("Modbus ASC"));
    }
    QTest::mouseClick(window.control<QPushButton>("Command32"), Qt::LeftButton);
    if (!QTest::qWaitForWindowExposed(&window) || !window.port().isOpen()) {
        return 1;
    }
    QTemporaryDir captureDir;
    if (options.stampsAndCapture) {
        window.control<QCheckBox>("TimestampCheck")->setChecked(true);
        const QString capturePath = captureDir.filePath(QStringLiteral("flood.csv"));
        window.sessionTools().setFileNameAsker(
            [capturePath](const QString&, const QString&) { return capturePath; });
        QTest::mouseClick(window.control<QPushButton>("CaptureButton"), Qt::LeftButton);
        if (!window.sessionTools().capture().isActive()) {
            return 1;
        }
    }
    // Label45 restarts with its log; sum what the count gained between restarts.
    long long counted = 0;
    qint64 last = 0;
    QObject::connect(&window.receiveLog(), &LogModel::byteCountChanged, [&](qint64 count) {
        counted += count >= last ? count - last : count;
        last = count;
    });
    double cpuAtStart = 0;
    long long expected = -1;
    QElapsedTimer countAsked;
    // How long a click would wait for the window: every 50 ms an event is posted, and the
    // longest it waited for the event loop is kept.
    QElapsedTimer sincePosted;
    qint64 longestWaitNs = 0;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        sincePosted.start();
        QMetaObject::invokeMethod(
            &app, [&] { longestWaitNs = std::max(longestWaitNs, sincePosted.nsecsElapsed()); },
            Qt::QueuedConnection);
    });
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (counted >= expected || countAsked.elapsed() > 3000) {
            channel.say(("bytes " + std::to_string(counted)).c_str());
            check.stop();
        }
    });
    QSocketNotifier commands(channel.in(), QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(channel.in(), buffer, sizeof buffer);
        // The bench waits for each answer before it says more: one command per read.
        const std::string line = n > 0 ? std::string(buffer, size_t(n) - 1) : "quit";
        if (line == "quit") {
            QApplication::quit();
            return;
        }
        if (line == "start") {
            cpuAtStart = cpuSeconds(RUSAGE_SELF);
            probe.start();
        } else if (line == "stop") {
            probe.stop();
            channel.say(("cpu " + std::to_string(cpuSeconds(RUSAGE_SELF) - cpuAtStart)).c_str());
        } else if (line == "wait") {
            channel.say(("wait " + std::to_string(double(longestWaitNs) / 1e6)).c_str());
        } else if (line.rfind("count ", 0) == 0) {
            expected = std::stoll(line.substr(6));
            countAsked.start();
            check.start();
        }
    });
    channel.say("ready");
    QApplication::exec();
    return 0;
}

// Writes back-to-back replies to each master at `bytesPerSecond` for `seconds`; returns the
// bytes written to each.
long long flood(const std::vector<int>& masters, const QByteArray& reply, double bytesPerSecond,
                int seconds) {
    const long periodNs = long(1e9 * double(reply.size()) / bytesPerSecond);
    const long long replies = (long long)(seconds * bytesPerSecond / double(reply.size()));
    std::vector<std::thread> writers;
    for (const int fd : masters) {
        writers.emplace_back([&, fd] { writePaced(fd, reply, periodNs, replies, [] {}); });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    return replies * reply.size();
}

double valueAfter(Channel& channel, const char* word) {
    const auto line = channel.hear();
    const std::string prefix = std::string(word) + ' ';
    if (!line || line->rfind(prefix, 0) != 0) {
        return -1;
    }
    return std::stod(line->substr(prefix.size()));
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--seconds" && i + 1 < argc) {
            options.seconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--asc") {
            options.asc = true;
        } else if (arg == "--stamps-capture") {
            options.stampsAndCapture = true;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--asc] [--stamps-capture]\n", argv[0]);
            return 1;
        }
    }
    const QByteArray reply = floodReply(options.asc);
    XDisplay display;
    if (!display.isValid()) {
        return 1;
    }
    bool ok = true;
    for (const int scale : {1, 8}) {
        PtyPair workbenchLine;
        PtyPair minimalLine;
        const std::string workbenchSlave = workbenchLine.slavePath().toStdString();
        const std::string minimalSlave = minimalLine.slavePath().toStdString();
        Child workbench = spawn([&](Channel channel) {
            return workbenchReceiver(channel, workbenchSlave, options, argc, argv);
        });
        Child minimal =
            spawn([&](Channel channel) { return minimalReceiver(channel, minimalSlave); });
        if (workbench.channel.hear() != "ready" || minimal.channel.hear() != "ready") {
            std::fprintf(stderr, "a receiver did not start\n");
            return 1;
        }
        const double bytesPerSecond = kBaseBytesPerSecond * scale;
        for (Child* child : {&workbench, &minimal}) {
            child->channel.say("start");
        }
        const long long written = flood({workbenchLine.masterFd(), minimalLine.masterFd()}, reply,
                                        bytesPerSecond, options.seconds);
        Report reports[2];
        Child* children[2] = {&workbench, &minimal};
        for (int i = 0; i < 2; ++i) {
            children[i]->channel.say("stop");
            reports[i].cpu = valueAfter(children[i]->channel, "cpu");
        }
        workbench.channel.say("wait");
        const double longestWaitMs = valueAfter(workbench.channel, "wait");
        for (int i = 0; i < 2; ++i) {
            children[i]->channel.say(("count " + std::to_string(written)).c_str());
            reports[i].bytes = (long long)valueAfter(children[i]->channel, "bytes");
        }
        // The other receiver holds a copy of each pipe, so end of file cannot tell them.
        for (Child* child : children) {
            child->channel.say("quit");
            child->channel.close();
            ::waitpid(child->pid, nullptr, 0);
        }
        const double traffic = double(written) / bytesPerSecond;
        std::printf("%dx flood (%.0f B/s of %d-byte %s replies%s) for %.1f s, X display %s\n",
                    scale, bytesPerSecond, int(reply.size()), options.asc ? "ASC" : "RTU",
                    options.stampsAndCapture ? ", time stamps and capture on" : "", traffic,
                    qgetenv("DISPLAY").constData());
        const char* names[2] = {"workbench window", "minimal receiver"};
        for (int i = 0; i < 2; ++i) {
            std::printf("  %-17s CPU %.3f s = %5.2f%% of one core per second of traffic, "
                        "lost %lld of %lld bytes\n",
                        names[i], reports[i].cpu, 100.0 * reports[i].cpu / traffic,
                        written - reports[i].bytes, written);
            ok = ok && reports[i].bytes == written;
        }
        std::printf("  workbench / minimal: %.2f\n",
                    reports[1].cpu > 0 ? reports[0].cpu / reports[1].cpu : 0.0);
        std::printf("  window's event loop: longest wait of an event posted every 50 ms %.1f ms\n",
                    longestWaitMs);
    }
    return ok ? 0 : 2;
}
