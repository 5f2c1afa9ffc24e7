#include "PtySpeed.h"

// The kernel's own termios: the C library's cannot carry speeds outside its B constants.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int terminalSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return 0;
    }
    return int(settings.c_ospeed);
}
