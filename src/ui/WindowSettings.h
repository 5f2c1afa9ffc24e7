#pragma once

class FrmMain;

// What the window remembers between runs, kept with QSettings in the platform's usual place:
// port, speed, address, framing, PLC register base and read/write choice, the list's delay and
// interval, the command-file folder, the time stamp box and the window geometry. A stored
// value that no longer fits (a speed not offered, a port without a device) is left out: the
// control keeps its default.
void restoreWindowSettings(FrmMain& window);
void saveWindowSettings(const FrmMain& window);
