// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>
#include <span>

// Standard Modbus function and exception codes as the PLC mapping uses them, and the drivers'
// own failure codes: each written once, read as tables.

namespace torvane {

namespace Modbus {
constexpr quint8 ReadRegisters = 0x03;
constexpr quint8 WriteCoils = 0x0F;
constexpr quint8 WriteRegisters = 0x10;
// Set in a reply's function byte (or a driver reply's command byte) when it reports a failure.
constexpr quint8 FailureBit = 0x80;

constexpr bool isException(quint8 function) {
    return (function & FailureBit) != 0;
}
constexpr quint8 functionOf(quint8 function) {
    return quint8(function & ~FailureBit);
}

constexpr quint8 IllegalFunction = 0x01;
constexpr quint8 IllegalDataAddress = 0x02;
constexpr quint8 IllegalDataValue = 0x03;
constexpr quint8 ServerDeviceFailure = 0x04;
} // namespace Modbus

namespace DriveError {
constexpr quint8 None = 0x00; // no failure
constexpr quint8 DataLength = 0x01;
constexpr quint8 Checksum = 0x02;
constexpr quint8 UnknownCommand = 0x03;
constexpr quint8 OutOfRange = 0x04;
constexpr quint8 NoBroadcast = 0x05;
} // namespace DriveError

// A failure code with its text: `name` is language-free (for JSON and scripts), `text` the
// Chinese source of the person's text, translated in the "Workbench" context.
struct FailureCode {
    quint8 code;
    const char* name;
    const char* text;
};

std::span<const FailureCode> modbusExceptions();
std::span<const FailureCode> driveErrors();
// The row of `code`, or the table's "unknown" row.
const FailureCode& failureCode(std::span<const FailureCode> table, int code);

} // namespace torvane
