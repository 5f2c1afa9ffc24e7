// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/ReplyDecoder.h"
#include "protocol/DriverCommands.h"

// The window's controls that show what a reply decodes to.

namespace torvane {

// Null for Quantity::None.
const char* controlShowing(Quantity quantity);
const char* controlShowing(Indicator indicator);

} // namespace torvane
