// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkSession.h"
#include "protocol/DriverCommands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A command of the table with the arguments typed after it, checked and turned into request
// bytes [address][code][data length][data].

namespace torvane {

// "VALUE", "DIRECTION AMOUNT", ... ("" for none).
QString argumentSynopsis(const DriverCommand& command);
// What each argument accepts, with its unit ("" for none).
QString argumentRanges(const DriverCommand& command);

struct BuiltRequest {
    QByteArray request; // empty when refused
    QString problem;    // names the argument and what it accepts
};

BuiltRequest buildRequest(const DriverCommand& command, quint8 address,
                          const QStringList& arguments);

// One command ready for the line: its request bytes and the link settings it goes out with,
// the chosen ones with the command's own rules laid over them (RTU always, PLC mapping off, a
// register read or write), exactly as the window's button sends it.
struct PreparedCommand {
    QByteArray request; // empty when refused
    LinkSettings link;
    QString problem;
};

// `readChosen`: --read (true), --write (false) or neither. A choice against the command's own
// (--write for a query) is refused, as is a request the PLC mapping cannot carry.
PreparedCommand prepareCommand(const DriverCommand& command, quint8 address,
                               const QStringList& arguments, const LinkSettings& chosen,
                               std::optional<bool> readChosen);

// The name as typed on the command line: "set-start-speed".
QString typedName(const DriverCommand& command);

// A device address in hex, 0..FF.
std::optional<quint8> parseAddress(const QString& text);

} // namespace torvane
