// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace torvane {

// Standard Modbus RTU register request for a driver request: a read (function 3) or a write
// (function 16) at register base + command code.
struct PlcMapping {
    QByteArray request; // empty when the frame cannot be mapped
    QString problem;    // why not, for the send log
};

// Maps the request `frame` carries (an ASC frame's, an RTU frame's without its CRC, or bare
// bytes as typed). `baseText` is the register base as typed; `read` selects function 3.
// Nothing is guessed: a frame that does not hold what the mapping reads is refused.
PlcMapping MapToPlcRequest(const Frame& frame, const QString& baseText, bool read);

// How a request goes out: its framing and whether, and how, the PLC mapping takes it.
struct SendRules {
    ProtocolMode mode = ProtocolMode::Rtu;
    bool plcMode = false;
    bool plcRead = true;
};

// The chosen rules with the command's own laid over them: RTU always, the mapping off, or a
// register read or write whatever was chosen.
SendRules rulesFor(const DriverCommand& command, SendRules chosen);

// Register number: (base + code) rounded, ties to even, modulo 65536; none for a base that is
// not a finite number.
std::optional<quint16> plcRegisterNumber(double base, quint8 code);

} // namespace torvane
