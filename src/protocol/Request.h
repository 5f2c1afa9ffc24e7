// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace torvane {

struct DriverCommand;

// One request to a driver, read once from what was typed: framing, the PLC mapping and the
// send log take its fields and its command's rules from here, never from bytes.
struct Request {
    quint8 address = 0;
    const DriverCommand* command = nullptr; // its row of the command table
    QByteArray data;                        // as the command's argument kind lays it out
};

} // namespace torvane
