// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace torvane {

class DriveBus;

struct ConsoleResult {
    QString output; // printed on standard output; empty for nothing
    bool quit = false;
    bool dropConnection = false; // the line's network client is to be cut off
};

// One line typed on the simulator's standard input.
ConsoleResult runConsoleLine(DriveBus& bus, const QString& line, qint64 nowMs);

QString consoleHelp();

} // namespace torvane
