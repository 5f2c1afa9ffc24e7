// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtySpeed.h"

// The kernel's own termios: the C library's cannot carry speeds outside its B constants.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace torvane {

int terminalSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return 0;
    }
    return int(settings.c_ospeed);
}

} // namespace torvane
