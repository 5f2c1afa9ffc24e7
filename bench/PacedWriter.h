// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <ctime>
#include <unistd.h>

// Writes `frame` `count` times to `fd`, one every `periodNs` at absolute deadlines (errors do
// not add up), the way a drive answers back to back; `written` is called after each frame.
template <typename Written>
void writePaced(int fd, const QByteArray& frame, long periodNs, long long count, Written written) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long long i = 0; i < count; ++i) {
        next.tv_nsec += periodNs;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        qsizetype off = 0;
        while (off < frame.size()) {
            const ssize_t n = ::write(fd, frame.constData() + off, size_t(frame.size() - off));
            if (n > 0) {
                off += n;
            }
        }
        written();
    }
}
