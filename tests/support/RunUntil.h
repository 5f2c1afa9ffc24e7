// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace torvane {

// Runs the event loop until `done` holds or `timeoutMs` pass; true when it held. `done` is
// asked after every event (the guard timer wakes the loop when nothing else does), so a
// benchmark waiting on it adds no polling delay of its own.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QTimer guard;
    guard.start(50);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace torvane
