// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SessionClock.h"

#include <QDateTime>
#include <chrono>
#include <cstdlib>

namespace torvane {

namespace {

// Pairs one wall-clock reading in microseconds with the steady clock taken right after it.
struct Anchor {
    qint64 wallMicroseconds;
    std::chrono::steady_clock::time_point monotonic;
};

const Anchor& anchor() {
    // A function-local static is initialized once, on the first call, and that initialization is
    // thread-safe in C++.
    static const Anchor kAnchor{std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count(),
                                std::chrono::steady_clock::now()};
    return kAnchor;
}

QDateTime localTime(qint64 microseconds) {
    // Integer division drops the sub-millisecond part before Qt converts to local time.
    return QDateTime::fromMSecsSinceEpoch(microseconds / 1000);
}

QString offsetText(int seconds) {
    // Example: 28800 seconds gives 480 minutes and "+08:00"; -12600 gives 210 minutes and
    // "-03:30".
    const QChar sign = seconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

qint64 SessionClock::now() {
    const Anchor& start = anchor();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start.monotonic);
    // Only steady-clock time is added to the anchor, so a change to the system clock after the
    // first call does not move these stamps.
    return start.wallMicroseconds + elapsed.count();
}

QString SessionClock::timeOfDay(qint64 microseconds) {
    if (microseconds < 0) {
        return localTime(microseconds).toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    // Stamps of one second share their clock text: a flood stamps over a thousand a second,
    // and a local time costs more than the rest of a log entry.
    thread_local qint64 second = -1;
    thread_local QString secondText;
    // Cached per thread by whole second: 1700000000207123 microseconds gives second 1700000000 and
    // millis 207, written as three digits after the cached text.
    if (microseconds / 1000000 != second) {
        second = microseconds / 1000000;
        secondText = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("HH:mm:ss."));
    }
    const int millis = int(microseconds / 1000 % 1000);
    QString text = secondText;
    text += QChar(u'0' + millis / 100);
    text += QChar(u'0' + millis / 10 % 10);
    text += QChar(u'0' + millis % 10);
    return text;
}

QString SessionClock::isoLocal(qint64 microseconds) {
    const QDateTime local = localTime(microseconds);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
           QStringLiteral("%1").arg(microseconds % 1000000, 6, 10, QChar(u'0')) +
           offsetText(local.offsetFromUtc());
}

} // namespace torvane
