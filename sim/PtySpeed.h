// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace torvane {

// The output speed set on a terminal, in baud, also a non-standard one; 0 when unknown.
int terminalSpeed(int fd);

} // namespace torvane
