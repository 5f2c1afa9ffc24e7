// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/DriverCommands.h"
#include "protocol/ModbusCodes.h"

namespace torvane {

// The simulator names command codes as the driver table does.
namespace Cmd = DriverCode;

} // namespace torvane
