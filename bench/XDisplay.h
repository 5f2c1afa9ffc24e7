// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A real X display for a benchmark: the one in DISPLAY, or an Xvfb of our own started for
// the run and stopped with it. Painting and input then go through an X server, as on a desk.
class XDisplay {
public:
    XDisplay() {
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            m_ok = true;
            return;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        m_server = ::fork();
        if (m_server == 0) {
            // The server goes with the benchmark, however the benchmark ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes its display number, then a line feed, once it accepts clients; it
        // gives up if the pipe closes before the line feed.
        QByteArray number;
        char c = 0;
        while (m_server > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ready[0]);
        if (c != '\n' || number.isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start (is the xvfb package installed?)\n");
            return;
        }
        qputenv("DISPLAY", ":" + number);
        m_ok = true;
    }
    ~XDisplay() {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isValid() const { return m_ok; }

private:
    pid_t m_server = -1;
    bool m_ok = false;
};
