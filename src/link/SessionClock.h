// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace torvane {

// Wall-clock times for log entries and captures, taken from the monotonic clock anchored
// once to the wall clock: entries never go backwards when the system clock is set.
class SessionClock {
public:
    // Microseconds since the epoch. The anchor is taken at the first call (main makes it
    // early, so the times read as wall time from the start of the program).
    static qint64 now();

    // "12:04:31.207": local time of day to the millisecond.
    static QString timeOfDay(qint64 microseconds);
    // "2026-03-01T12:04:31.207123+08:00": local time with microseconds and its offset.
    static QString isoLocal(qint64 microseconds);
};

} // namespace torvane
