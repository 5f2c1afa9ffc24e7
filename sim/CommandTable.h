// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/DriverCommands.h"

namespace torvane {

// The simulator names command codes as the driver table does.
namespace Cmd = DriverCode;

// Failure reply error codes.
namespace DriveError {
constexpr quint8 None = 0x00;
constexpr quint8 DataLength = 0x01;
constexpr quint8 Checksum = 0x02;
constexpr quint8 UnknownCommand = 0x03;
constexpr quint8 OutOfRange = 0x04;
} // namespace DriveError

} // namespace torvane
