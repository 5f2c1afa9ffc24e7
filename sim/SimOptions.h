// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MotionAxis.h"
#include "ReplyFaults.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvane {

// How long each driver takes before it answers: one time for all, or per address.
struct ReplyDelays {
    int others = 0;
    QHash<quint8, int> byAddress;

    int forAddress(quint8 address) const { return byAddress.value(address, others); }
};

// Where the simulator listens as a serial device server, from tcp:// or rfc2217:// URLs.
struct ListenAddress {
    bool comPortOption = false; // rfc2217://: Telnet with the COM-PORT-OPTION
    QString host;
    quint16 port = 0; // 0: any free port
};

struct SimOptions {
    QString linkPath;                    // symlink to the pseudo-terminal, kept while running
    QString devicePath;                  // a real serial device instead of a pseudo-terminal
    std::optional<ListenAddress> listen; // a network line instead of either
    int baudRate = 9600;
    QList<quint8> addresses{1};
    quint8 inputs = 0; // IN1 = bit 0 ... IN5 = bit 4, 1 = active
    SwitchLayout switches;
    bool exitOnStdinEof = false;
    bool verbose = false;
    int frameGapMs = 20;
    FaultOptions faults;
    QList<ValueFault> valueFaults;
    ReplyDelays replyDelays;
    QHash<quint8, int> driveBauds; // drivers that hear only their own speed
    int followLagMs = 20;
};

struct ParsedCommandLine {
    std::optional<SimOptions> options; // unset on an error or when help was asked for
    QString error;
    bool helpRequested = false;
    QString helpText;
};

// arguments include the program name first, as QCoreApplication::arguments() gives them.
ParsedCommandLine parseSimCommandLine(const QStringList& arguments);

// A tcp:// or rfc2217:// URL with a host and a port (0 allowed); nullopt for anything else.
std::optional<ListenAddress> parseListenUrl(const QString& url);

// Five binary digits IN5..IN1 (fewer are read as the low inputs); nullopt for anything else.
std::optional<quint8> parseInputDigits(const QString& text);

} // namespace torvane
